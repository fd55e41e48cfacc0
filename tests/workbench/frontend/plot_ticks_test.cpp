// The plots of a short scripted PBM_1 run (a stand-in engine whose gain
// grows with the dipole's length) drawn by the real gnuplot: every
// two-dimensional plot has at least three labelled tics on each axis. The
// plotter is started through a wrapper that draws each plot's copy a second
// time as SVG, where the tic labels can be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/process.h"
#include "temp_dir.h"
#include "workbench/fake_engine.h"

namespace {

// The largest number of numeric tic labels on one x row and on one y column.
struct TicCounts {
  int x = 0, y = 0;
};

// Tic labels are numeric texts: centred on a common baseline below the x
// axis, right-aligned on a common edge left of the y axis.
TicCounts CountTicLabels(const std::string& svg) {
  static const std::regex label(
      "<g transform=\"translate\\(([-0-9.]+),([-0-9.]+)\\)\"[^>]*text-anchor=\"(end|middle)\">"
      "\\s*<text>\\s*(-?[0-9.]+(e[-+]?[0-9]+)?)</text>");
  std::map<std::string, int> rows, columns;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[3] == "middle") ++rows[m[2]];
    if (m[3] == "end") ++columns[m[1]];
  }
  TicCounts counts;
  for (const auto& [y, n] : rows) counts.x = std::max(counts.x, n);
  for (const auto& [x, n] : columns) counts.y = std::max(counts.y, n);
  return counts;
}

}  // namespace

TEST(PlotTics, EveryTwoDimensionalPlotOfAPbm1RunHasThreeLabelledTicsPerAxis) {
  const std::string gnuplot = PlotterPath;
  if (access(gnuplot.c_str(), X_OK) != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "gnuplot missing: " << gnuplot;
    GTEST_SKIP() << "gnuplot missing: " << gnuplot;
  }
  TempDir dir;
  const std::string svg_dir = dir.path + "/svg";
  std::filesystem::create_directory(svg_dir);
  // The gain in dB is a hundredth of the segment count (0.45 to 3.3).
  InstallFakeEngine("$((seg / 100)).$((seg % 100 / 10))$((seg % 10))");
  WriteFile("plotter.sh",
            "#!/bin/sh\n"
            "copy=$(mktemp -p '" + svg_dir + "' plot.XXXXXX)\n"
            "cat > \"$copy\"\n"
            "'" + gnuplot + "' \"$copy\"; status=$?\n"
            "if ! grep -q '^splot' \"$copy\"; then\n"
            "  sed -e 's/^set terminal pngcairo.*/set terminal svg size 800,600 noenhanced/' \\\n"
            "      -e \"s|^set output .*|set output '$copy.svg'|\" \"$copy\" | '" + gnuplot + "'\n"
            "fi\n"
            "exit $status\n");
  ::chmod("plotter.sh", 0755);
  ASSERT_EQ(StartProgram(PROBEBENCH_PATH,
                         {"--answers", std::string(TEST_DATA_DIR) + "/workbench/antenna/pbm1_run.answers",
                          "--gnuplot", dir.path + "/plotter.sh"},
                         true),
            0);
  // 44 initial-probe pictures, the best re-run's, three series, two trajectory plots.
  std::vector<std::string> svgs;
  for (const auto& entry : std::filesystem::directory_iterator(svg_dir))
    if (entry.path().extension() == ".svg") svgs.push_back(entry.path().string());
  EXPECT_EQ(svgs.size(), 50u);
  for (const std::string& svg : svgs) {
    const TicCounts tics = CountTicLabels(ReadFile(svg));
    const std::string copy = ReadFile(svg.substr(0, svg.size() - 4));
    EXPECT_GE(tics.x, 3) << copy;
    EXPECT_GE(tics.y, 3) << copy;
  }
  EXPECT_TRUE(std::filesystem::exists("plots/051-cmd2d.png"));
}
