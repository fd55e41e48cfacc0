// The spare command writers, byte for byte, and how they start the plotter.
#include <filesystem>

#include "frontend/spare_writers.h"
#include "plots_fixture.h"

namespace {

// The setting lines every two-dimensional spare writer writes for these
// texts: log x only, both ranges, label, grid, separate tics, titles.
const std::vector<std::string> kSettings2D = {
    "set logscale x", "set xrange [0:2]",  "set yrange [.5:3]", "set label \"L\" at graph 0.1,0.9",
    "set grid xtics", "set grid ytics",    "set xtics .5",      "set ytics 1",
    "set grid mxtics", "set grid mytics",  "set title \"T\"",   "set xlabel \"x\"",
    "set ylabel \"y\""};

// Plot2DCurves with the settings above and the given count.
void Curves(int16_t count) {
  // The arguments must stay in step with kSettings2D: "YES" and "NO" switch the log scale of x and
  // y, then come the x range, the y range and the two tic distances. They are texts, so ".5"
  // reaches the file without a leading zero.
  Plot2DCurves(count, "c1", "c2", "c3", "T", "L", "0.1", "0.9", "x", "y", "YES", "NO", "0", "2",
               ".5", "3", ".5", "1", "wgnuplot.exe");
}

// The settings followed by the plot line, when there is one.
std::vector<std::string> With(const std::string& plot_line) {
  // The lines are a copy, so adding a plot line leaves the shared settings unchanged for the next
  // case.
  std::vector<std::string> lines = kSettings2D;
  if (!plot_line.empty()) lines.push_back(plot_line);
  return lines;
}

}  // namespace

using SpareWriters = PlotFixture;

TEST_F(SpareWriters, CurvesOfOneToThreeFiles) {
  // Counts outside 1 to 3 are no error: the settings are still written and the plotter is still
  // started, but the file has no plot line.
  const struct {
    int16_t count;
    std::string plot;
  } cases[] = {
      {0, ""},
      {1, "plot \"c1\" with lines linewidth 2"},
      {2, "plot \"c1\" with lines linewidth 2, \"c2\" with lines linewidth 2"},
      {3, "plot \"c1\" with lines linewidth 2, \"c2\" with lines linewidth 2, "
          "\"c3\" with lines linewidth 2"},
      {4, ""},
  };
  for (const auto& row : cases) {
    Curves(row.count);
    // Each call replaces cmd2d.gp, so the file has to be compared inside the loop before the next
    // count overwrites it.
    EXPECT_EQ(FileLines("cmd2d.gp"), With(row.plot)) << row.count;
  }
  // Five starts for five counts, 0 and 4 included. They are recorded as "wait", whereas the line
  // and axes writers below are recorded as "go".
  EXPECT_EQ(starts, std::vector<std::string>(5, "wgnuplot.exe|cmd2d.gp|wait"));
  // Unlike the series plots, this writer leaves no window settings file behind.
  EXPECT_FALSE(std::filesystem::exists("wgnuplot.ini"));
}

TEST_F(SpareWriters, LineAndAxesCommandFiles) {
  WriteLineCommandFile("c1", "c2", "T", "L", "0.1", "0.9", "x", "y", "YES", "NO", "0", "2", ".5",
                       "3", ".5", "1", "wgnuplot.exe", 1.5L);
  EXPECT_EQ(FileLines("cmd2d.gp"),
            With("plot \"c1\" with lines linewidth 1.5,\"c2\" with points pointsize 0.05"));
  // The first argument is a complete plot command and becomes the last line unchanged; no file
  // name or line style is added to it.
  WriteAxesCommandFile("plot sin(x) lw 3", "T", "L", "0.1", "0.9", "x", "y", "YES", "NO", "0", "2",
                       ".5", "3", ".5", "1", "wgnuplot.exe");
  EXPECT_EQ(FileLines("cmd2d.gp"), With("plot sin(x) lw 3"));
  EXPECT_EQ(starts, std::vector<std::string>(2, "wgnuplot.exe|cmd2d.gp|go"));
}

TEST_F(SpareWriters, SurfaceCommandFiles) {
  // The empty lower z limit suppresses the zrange line even though an upper limit of 9 is given.
  // The empty last argument leaves the splot line ending right after the file name.
  WriteSurfaceCommandFile("f", "T", "L", "0.1", "0.2", "0.3", "x", "y", "z", "", "9",
                          "wgnuplot.exe", "");
  EXPECT_EQ(ReadFile("cmd3d.gp"),
            Lines({"show surface", "set hidden3d", "set label \"L\" at graph 0.1,0.2,0.3",
                   "show label", "set grid xtics ytics ztics", "show grid", "set title \"T\"",
                   "set xlabel \"x\"", "set ylabel \"y\"", "set zlabel \"z\"", "splot \"f\""}));
  // With both limits present the range is written as [-1:9]. The style text brings its own leading
  // blank, since it is joined directly to the quoted file name, and "notitle" follows it.
  WritePm3dCommandFile("f", "T", "L", "0.1", "0.2", "0.3", "x", "y", "z", "-1", "9",
                       "wgnuplot.exe", " with pm3d");
  EXPECT_EQ(ReadFile("cmd3d.gp"),
            Lines({"set pm3d", "show pm3d", "set zrange [-1:9]",
                   "set label \"L\" at graph 0.1,0.2,0.3", "show label",
                   "set grid xtics ytics ztics", "show grid", "set title \"T\"",
                   "set xlabel \"x\"", "set ylabel \"y\"", "set zlabel \"z\"",
                   "splot \"f\" with pm3d notitle"}));
  EXPECT_EQ(starts, std::vector<std::string>(2, "wgnuplot.exe|cmd3d.gp|wait"));
}
