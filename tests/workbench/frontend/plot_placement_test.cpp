// Small command files, as the plots write them, drawn by the real gnuplot
// from their corrected copies as SVG, where the places of the texts can be
// read: the rotated y label keeps clear of the tic labels, the run's
// settings and the key stand outside the graph, and the z label of a
// surface stands above the z tic labels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>

#include "platform/plotter.h"
#include "platform/process.h"
#include "plots_fixture.h"

namespace {

// One text of an SVG drawing: its anchor point, alignment and size.
struct SvgText {
  double x = 0, y = 0, size = 0;
  bool rotated = false;
  std::string anchor, text;
};

// The texts of the drawing, each line of a multi-line text on its own.
std::vector<SvgText> Texts(const std::string& svg) {
  static const std::regex group(
      "<g transform=\"translate\\(([-0-9.]+),([-0-9.]+)\\)( rotate\\([-0-9]+\\))?\"[^>]*"
      "font-size=\"([0-9.]+)\"[^>]*text-anchor=\"(start|middle|end)\">\\s*<text>([^<]*)</text>");
  std::vector<SvgText> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    texts.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[4]), m[3].matched, m[5], m[6]});
  }
  return texts;
}

// The text whose content is the given line (fails the test when missing).
SvgText Find(const std::vector<SvgText>& texts, const std::string& line) {
  for (const SvgText& t : texts)
    if (t.text == line) return t;
  ADD_FAILURE() << "no text " << line;
  return {};
}

// True for a tic label: a number, blanks around it allowed.
bool Numeric(const std::string& text) {
  static const std::regex number("\\s*-?[0-9.]+(e[-+]?[0-9]+)?\\s*");
  return std::regex_match(text, number);
}

// The graph's border, left, top, right and bottom.
struct Border {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The border rectangle of a two-dimensional plot (its closed path).
Border GraphBorder(const std::string& svg) {
  static const std::regex box(
      "M([0-9.]+),([0-9.]+) L\\1,([0-9.]+) L([0-9.]+),\\3 L\\4,\\2 L\\1,\\2 Z");
  std::smatch m;
  if (!std::regex_search(svg, m, box)) {
    ADD_FAILURE() << "no border";
    return {};
  }
  return {std::stod(m[1]), std::stod(m[2]), std::stod(m[4]), std::stod(m[3])};
}

// Draws the corrected copy of the command text as an SVG of the size and
// returns the drawing (the data files are in the current directory).
std::string Draw(const std::string& command_text, int width, int height) {
  WriteFile("copy.gp", PlotterCopy("set terminal svg size " + std::to_string(width) + "," +
                                       std::to_string(height) + " noenhanced\n"
                                       "set output 'plot.svg'\n",
                                   command_text, false));
  EXPECT_EQ(StartProgram("wgnuplot.exe", {"copy.gp"}, true), 0) << ReadFile("copy.gp");
  return ReadFile("plot.svg");
}

// Skipped without gnuplot, except on CI.
struct PlotPlacement : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    if (!ProgramExists("wgnuplot.exe")) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "gnuplot missing: " << PlotterPath;
      GTEST_SKIP() << "gnuplot missing: " << PlotterPath;
    }
  }
};

// The best-fitness series of a run that climbs from -160000.
const char kFitness[] =
    "     0 -160000.0000000\r\n     1 -100000.0000000\r\n     2  -20000.0000000\r\n"
    "     3    -100.0000000\r\n     4       0.0000000\r\n     5       0.0000000\r\n";

// The distance from the rotated y label line to the right edge of the y tic
// labels.
double YLabelRoom(const std::string& svg, const std::string& line) {
  const std::vector<SvgText> texts = Texts(svg);
  const SvgText label = Find(texts, line);
  EXPECT_TRUE(label.rotated);
  double tics = 0;
  for (const SvgText& t : texts)
    if (t.anchor == "end" && !t.rotated && Numeric(t.text) && t.x < label.x + 200)
      tics = std::max(tics, t.x);
  return tics - label.x;
}

}  // namespace

TEST_F(PlotPlacement, AYLabelOfSeveralLinesKeepsTheRoomOfAOneLineLabel) {
  WriteFile("Fitness", kFitness);
  const auto command = [](const std::string& ylabel) {
    return Lines({"set grid xtics ", "set grid ytics ", "set ylabel \"" + ylabel + "\"",
                  "plot \"Fitness\" notitle with lines linewidth 2"});
  };
  for (const int width : {1152, 640}) {
    SCOPED_TRACE(width);
    const double one_line = YLabelRoom(Draw(command("Best Fitness(X)"), width, 648), "Best Fitness(X)");
    // The label lines nearest the tic labels: "Best Fitness(X)" and "x2".
    EXPECT_GE(YLabelRoom(Draw(command(".\\n\\nBest Fitness(X)"), width, 648), "Best Fitness(X)"),
              one_line - 2);
    EXPECT_GE(YLabelRoom(Draw(command("\\nx2"), width, 648), "x2"),
              YLabelRoom(Draw(command("x2"), width, 648), "x2") - 2);
  }
}

TEST_F(PlotPlacement, TheSettingsAndTheKeyStandRightOfTheGraph) {
  WriteFile("Fitness", kFitness);
  WriteFile("P1", "0 0.5\r\n5 0.2\r\n");
  WriteFile("P2", "0 0.1\r\n5 0.9\r\n");
  const std::string summary = "12-19-2026, 15:40:07\\nSGO Function (2-D) \\nInit Probes UNIFORM "
                              "ON-AXIS\\nBest Fitness = 130.40958362";
  struct Case {
    std::string label, plot;
  };
  const Case cases[] = {
      {"set label \"" + summary + "\" at graph 0.7,0.7", "plot \"Fitness\" notitle with lines"},
      {"", "plot \"P1\" w l lw 3,\"P2\" w l"},
      {"set label \"" + summary + "\" at graph 0.5,0.95", "plot \"P1\" w l lw 2, \"P2\" w l lw 2"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.plot);
    const std::string svg = Draw(
        Lines({row.label, "set grid xtics", "set title \"T\"", "set xlabel \"Time Step\"",
               "set ylabel \"Probe Coordinate\"", row.plot}),
        1152, 648);
    const std::vector<SvgText> texts = Texts(svg);
    const Border border = GraphBorder(svg);
    double label_bottom = border.top;
    if (!row.label.empty()) {
      // Every settings line starts right of the graph, the first level with its top.
      for (const char* line : {"12-19-2026, 15:40:07", "SGO Function (2-D) ",
                               "Init Probes UNIFORM ON-AXIS", "Best Fitness = 130.40958362"}) {
        const SvgText t = Find(texts, line);
        EXPECT_EQ(t.anchor, "start") << line;
        EXPECT_GT(t.x, border.right) << line;
        label_bottom = std::max(label_bottom, t.y);
      }
      const SvgText first = Find(texts, "12-19-2026, 15:40:07");
      EXPECT_LT(first.y, border.top + 2 * first.size);
    }
    // The key's titles stand right of the graph, below the settings.
    for (const SvgText& t : texts) {
      if (t.text != "\"P1\"" && t.text != "\"P2\"") continue;
      EXPECT_GT(t.x - 0.6 * t.size * static_cast<double>(t.text.size()), border.right) << t.text;
      EXPECT_GT(t.y - t.size, label_bottom) << t.text;
    }
  }
}

TEST_F(PlotPlacement, TheZLabelOfASurfaceStandsAboveItsTicLabels) {
  // A surface from -150000 to 150000, in blocks of constant x1.
  std::string surface;
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 5; ++k)
      surface += std::to_string(i) + " " + std::to_string(k) + " " +
                 std::to_string(150000 * (i - 2) * (k - 2) / 4) + "\r\n";
    surface += "\r\n";
  }
  WriteFile("TwoDplot.DAT", surface);
  const std::string command =
      Lines({"set pm3d", "show pm3d", "set hidden3d", "set view 45, 45, 1, 1", "set xrange [:]",
             "set yrange [:]", "set label \"\" at graph 0.6,0.6,1.2", "show label",
             "set grid xtics ytics ztics", "show grid", "set title \"Plot of SGO Function\"",
             "set xlabel \"x1\"", "set ylabel \"x2\"", "set zlabel \"z=F(x1,x2)\"",
             "splot \"TwoDplot.DAT\" notitle with lines"});
  for (const auto& [width, height] : {std::pair{1152, 648}, std::pair{756, 756}, std::pair{640, 480}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<SvgText> texts = Texts(Draw(command, width, height));
    const SvgText label = Find(texts, "z=F(x1,x2)");
    // The z tic labels: the column of right-aligned numbers that holds most.
    std::map<double, std::vector<double>> columns;
    for (const SvgText& t : texts)
      if (t.anchor == "end" && Numeric(t.text)) columns[t.x].push_back(t.y);
    std::vector<double> ztics;
    for (const auto& [x, ys] : columns)
      if (ys.size() > ztics.size()) ztics = ys;
    ASSERT_GE(ztics.size(), 3u);
    const double top = *std::min_element(ztics.begin(), ztics.end());
    EXPECT_GT(top - label.y, label.size);
    EXPECT_GT(label.y - label.size, 0.0);
  }
}
