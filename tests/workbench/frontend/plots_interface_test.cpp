// The plotter settings file, the generic command files and the probe picture
// of one step, byte for byte.
#include <filesystem>

#include "frontend/plot_interface.h"
#include "plots_fixture.h"

namespace {

using PlotInterface = PlotFixture;

// Plot2D with the given log-scale and range texts, other texts fixed.
void Plot2DWith(const std::string& logx, const std::string& logy, const std::string& xmin,
                const std::string& xmax, const std::string& ymin, const std::string& ymax) {
  // The two empty texts after the ranges are the grid spacings and the last text is the label, so
  // the fixed part of the file comes out the same for every caller.
  Plot2D("data", "T", "0.7", "0.7", "X", "Y", logx, logy, xmin, xmax, ymin, ymax, "", "",
         "wgnuplot.exe", "", "L");
}

}  // namespace

// The whole file is compared, so the order of its lines counts too. The negative x shows that the
// sign is kept: -5 and 10 become "GraphOrigin=-5 10", the form ReadPlotterWindow reads back.
TEST_F(PlotInterface, SettingsFileHoldsTheWindowGeometry) {
  int16_t x = -5, y = 10, w = 600, h = 480;
  WriteGnuplotIni(x, y, w, h);
  EXPECT_EQ(ReadFile("wgnuplot.ini"),
            Lines({"[WGNUPLOT]", "TextOrigin=0 0", "TextSize=640 150", "TextFont=Terminal,9",
                   "GraphOrigin=-5 10", "GraphSize=600 480", "GraphFont=Arial,10", "GraphColor=1",
                   "GraphToTop=1", "GraphBackground=255 255 255", "Border=0 0 0 0 0",
                   "Axis=192 192 192 2 2", "Line1=0 0 255 0 0", "Line2=0 255 0 0 1",
                   "Line3=255 0 0 0 2", "Line4=255 0 255 0 3", "Line5=0 0 128 0 4"}));
}

TEST_F(PlotInterface, Plot2DWritesOnlyTheLinesItsTextsAskFor) {
  struct Case {
    std::string logx, logy, xmin, xmax, ymin, ymax;
    std::vector<std::string> head;  // lines before the label line
  };
  // Only the exact text "YES" turns a log scale on; "yes" counts as no. A range line needs both of
  // its ends: with xmin "-1" and ymax "2" alone, neither axis gets one.
  const Case cases[] = {
      {"YES", "NO", "", "", "", "", {"set logscale x"}},
      {"NO", "YES", "", "", "", "", {"set logscale y"}},
      {"YES", "YES", "", "", "", "", {"set logscale xy"}},
      {"NO", "NO", "", "", "", "", {}},
      {"", "", "", "", "", "", {}},
      {"yes", "NO", "", "", "", "", {}},
      {"NO", "NO", "-1", "", "", "2", {}},
      {"NO", "NO", "-1", "1", "0", "2", {"set xrange [-1:1]", "set yrange [0:2]"}},
      {"YES", "YES", "", "", "0", "2", {"set logscale xy", "set yrange [0:2]"}},
  };
  for (const Case& row : cases) {
    Plot2DWith(row.logx, row.logy, row.xmin, row.xmax, row.ymin, row.ymax);
    const std::vector<std::string> lines = FileLines("cmd2d.gp");
    // Ten lines are fixed and the head comes before them: log scales on both axes and a y range
    // give 2 + 10 = 12 lines, with the label at index 2. The check is fatal because the lines
    // below index into the file, which a shorter one would not allow.
    ASSERT_EQ(lines.size(), row.head.size() + 10) << row.logx << "/" << row.logy;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + row.head.size()), row.head);
    EXPECT_EQ(lines[row.head.size()], "set label \"L\" at graph 0.7,0.7");
  }
  // The recorded starts add up over the rows, one per call, as the fixture is set up once for the
  // whole test.
  EXPECT_EQ(starts.size(), std::size(cases));
  EXPECT_EQ(starts.front(), "wgnuplot.exe|cmd2d.gp|go");
}

TEST_F(PlotInterface, Plot3DKeepsEmptyXYRangesAndWaits) {
  // The lone "-1" leaves no trace in the file, since a z range with one end is not written. The x
  // and y ranges differ from those of Plot2D: with no ends given they still appear, as "[:]".
  Plot3D("surf", "T", "L", "0.6", "0.6", "1.2", "x1", "x2", "z", "-1", "", "wgnuplot.exe",
         " using 1:2:3", "", "", "", "");
  EXPECT_EQ(ReadFile("cmd3d.gp"),
            Lines({"set pm3d", "show pm3d", "set hidden3d", "set view 45, 45, 1, 1",
                   "set xrange [:]", "set yrange [:]", "set label \"L\" at graph 0.6,0.6,1.2",
                   "show label", "set grid xtics ytics ztics", "show grid", "set title \"T\"",
                   "set xlabel \"x1\"", "set ylabel \"x2\"", "set zlabel \"z\"",
                   "splot \"surf\" using 1:2:3 notitle with lines"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd3d.gp|wait"});
}

TEST_F(PlotInterface, InitialProbePictureWidensTheRangesAndDeletesItsData) {
  std::string data;
  // The data file is gone once PlotProbes2D returns, so the replaced hook reads it at the moment
  // the plotter would start. It goes on recording the start as the fixture's hook does.
  PlotterStartHook = [&](const std::string& program, const std::string& file, bool wait) {
    starts.push_back(program + "|" + file + "|" + (wait ? "wait" : "go"));
    data = ReadFile("Probes(0)");
  };
  Array3<Real> R = NamedPositions(3, 2, 1);
  Array1<Real> lo = Bounds({-50, 0.5}), hi = Bounds({50, 3});
  int16_t np = 3, probe = 1;
  int32_t nt = 1, j = 0, step = 0;
  Real frep = 0.5, fitness = 0, gamma = 0.5;
  std::string name = "GP", mode = "VARIABLE";
  PlotProbes2D(R, np, nt, j, lo, hi, frep, fitness, probe, step, name, mode, gamma);

  // Each bound moves outward by a tenth of its own size, not of the span: 0.5 becomes 0.5 - 0.05 =
  // .45 and 3 becomes 3.3.
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set xrange [-55:55]", "set yrange [.45:3.3]",
                   "set label \"\" at graph 0.6,0.7", "set grid xtics 5", "set grid ytics 5",
                   "set grid mxtics", "set grid mytics", "show grid",
                   "set title \"\\nLOCATIONS OF 3 INITIAL PROBES FOR GP FUNCTION\\n"
                   "[gamma =  .5]\\n\"",
                   "set xlabel \"x1\\n\\n\"", "set ylabel \"\\nx2\"",
                   "plot \"Probes(0)\" notitle pointsize 1 linewidth 2"}));
  // By NamedPositions, probe 1 at step 0 stands at 1 + 1/10 and 1 + 2/10, hence 1.10000 and
  // 1.20000; a mixed-up index would show in the digits.
  EXPECT_EQ(data, Lines({"     1.10000         1.20000", "     2.10000         2.20000",
                         "     3.10000         3.20000"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd2d.gp|go"});
  EXPECT_FALSE(std::filesystem::exists("Probes(0)"));
  EXPECT_FALSE(std::filesystem::exists("wgnuplot.ini"));  // the caller writes it
}

TEST_F(PlotInterface, ProbePictureOfALaterStepNamesTheBestProbe) {
  Array3<Real> R = NamedPositions(2, 2, 3);
  Array1<Real> lo = Bounds({-100, 0}), hi = Bounds({-10, 0.5});
  int16_t np = 2, probe = 2;
  int32_t nt = 3, j = 2, step = 1;
  Real frep = 0.123456, fitness = 12.34567, gamma = 0;
  std::string name = "GP", mode = "RANDOM";
  PlotProbes2D(R, np, nt, j, lo, hi, frep, fitness, probe, step, name, mode, gamma);
  const std::vector<std::string> lines = FileLines("cmd2d.gp");
  ASSERT_EQ(lines.size(), 12u);
  // Outward means towards zero for a negative upper bound: -10 becomes -10 + 1 = -9, while -100
  // becomes -110, written -1.1E+2. A bound of 0 stays where it is.
  EXPECT_EQ(lines[0], "set xrange [-1.1E+2:-9]");
  EXPECT_EQ(lines[1], "set yrange [0:.55]");
  // The fitness is rounded, 12.34567 to 12.346, but Frep is cut off: 0.123456 gives .1234, where
  // rounding would give .1235. The probe and step named as best are the ones passed in,
  // independent of the drawn step j.
  EXPECT_EQ(lines[8],
            "set title \"\\nLOCATIONS OF 2 PROBES AT TIME STEP 2 / 3\\nFitness = 12.346, "
            "Probe #2 at Step #1  [Frep = .1234 RANDOM]\\n\"");
  EXPECT_EQ(lines[11], "plot \"Probes(2)\" notitle pointsize 1 linewidth 2");
}

TEST_F(PlotInterface, AFileThatCannotBeWrittenStopsEveryPlotAfterIt) {
  struct Case {
    const char* blocked;  // made a directory, or a link to the full device
    bool full;
    const char* failure;
  };
  // The two rows fail at different moments: a directory cannot be opened for writing at all, while
  // the full device opens and then refuses the bytes.
  const Case cases[] = {
      {"cmd2d.gp", false, "The plot file 'cmd2d.gp' could not be written (Is a directory)."},
      {"data", true, "The plot file 'data' could not be written (No space left on device)."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.blocked);
    // Each row needs a directory of its own: the first one leaves a written "data" behind, and
    // creating the link of that name in the second would fail on it.
    TempDir here;
    starts.clear();
    PlotFileFailure.clear();
    if (row.full)
      std::filesystem::create_symlink("/dev/full", row.blocked);
    else
      std::filesystem::create_directory(row.blocked);
    // This write succeeds in the first row, where Plot2D then fails on its own command file. In
    // the second row it is the failing write, and Plot2D must start nothing because of it.
    WritePlotFile("data", {"1 2", "3 4"});
    Plot2DWith("NO", "NO", "", "", "", "");
    EXPECT_EQ(PlotFileFailure, row.failure);
    EXPECT_TRUE(starts.empty());
    // The first failure is kept, and nothing more is written or started.
    Plot3D("surf", "T", "", "0.6", "0.6", "1.2", "x1", "x2", "z", "", "", "wgnuplot.exe", "", "",
           "", "", "");
    EXPECT_EQ(PlotFileFailure, row.failure);
    EXPECT_FALSE(std::filesystem::exists("cmd3d.gp"));
    EXPECT_TRUE(starts.empty());
  }
}

TEST_F(PlotInterface, APlotFileIsWrittenWholeOverALongerOne) {
  // If the old file were not cut off, the rest of the 5000 characters would follow the new text,
  // giving an eleventh line and a last character other than the line feed.
  WriteFile("cmd2d.gp", std::string(5000, 'x'));
  Plot2DWith("NO", "NO", "", "", "", "");
  EXPECT_EQ(ReadFile("cmd2d.gp").substr(0, 4), "set ");
  EXPECT_EQ(FileLines("cmd2d.gp").size(), 10u);
  EXPECT_EQ(ReadFile("cmd2d.gp").back(), '\n');
  EXPECT_EQ(PlotFileFailure, "");
}
