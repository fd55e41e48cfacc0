// The function curve and surface before the run (an antenna surface from a
// stand-in engine, and one the engine wrote no listing for), and the removal
// of the probe-evolution files.
#include <filesystem>

#include "fake_dialogs.h"
#include "frontend/function_plots.h"
#include "optimizer/antenna_problems.h"
#include "plots_fixture.h"
#include "workbench/fake_engine.h"

using FunctionPlots = PlotFixture;

// Any name but "ParrottF4" makes the call a no-op. The empty directory check proves it, since the
// fixture starts in a fresh one: no data, settings or command file may appear.
TEST_F(FunctionPlots, CurveOnlyForParrottF4) {
  Array3<Real> R = NamedPositions(1, 1, 0);
  Array1<Real> lo = Bounds({0}), hi = Bounds({1});
  std::string other = "SCHWEFEL_226";
  PlotParrottF4(other, lo, hi, R);
  EXPECT_TRUE(std::filesystem::is_empty("."));
  EXPECT_TRUE(starts.empty());
}

TEST_F(FunctionPlots, CurveHas32001PointsAndFixedRanges) {
  Array3<Real> R = NamedPositions(1, 1, 0);
  Array1<Real> lo = Bounds({-1}), hi = Bounds({3});
  std::string name = "ParrottF4";
  PlotParrottF4(name, lo, hi, R);
  const std::vector<std::string> lines = FileLines("ParrottF4");
  // Both ends are sampled, so 32001 points make 32000 steps; from -1 to 3 a step is 4 / 32000 =
  // 0.000125.
  ASSERT_EQ(lines.size(), 32001u);
  EXPECT_EQ(lines.front().substr(0, 11), "-1.000000  ");
  EXPECT_EQ(lines.back().substr(0, 10), "3.000000  ");
  // R(1, 1, 0) began as 1.1, so the 3 shows that the plot steps through X in the caller's own
  // array and does not restore it.
  EXPECT_NEAR(static_cast<double>(R(1, 1, 0)), 3, 1e-15);  // the last point stays
  // The window is a fifth of the screen in from the corner and three fifths of its size: 1920 / 5
  // = 384 and 1080 / 5 = 216, then 1152 by 648.
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=384 216");
  EXPECT_EQ(FileLines("wgnuplot.ini")[5], "GraphSize=1152 648");
  // The ranges stay [0:1] although the curve was sampled from -1 to 3; the bounds reach the data
  // file only.
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set xrange [0:1]", "set yrange [0:1]", "set label \"\" at graph 0.7,0.7",
                   "set grid xtics ", "set grid ytics ", "set grid mxtics", "set grid mytics",
                   "show grid", "set title \"Parrott F4 Function\"", "set xlabel \"X\\n\\n.\"",
                   "set ylabel \".\\n\\nParrott F4(X)\"",
                   "plot \"ParrottF4\" notitle with lines linewidth 2"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd2d.gp|go"});
}

TEST_F(FunctionPlots, CurvePeakOfTheUnitInterval) {
  Array3<Real> R = NamedPositions(1, 1, 0);
  Array1<Real> lo = Bounds({0}), hi = Bounds({1});
  std::string name = "ParrottF4";
  PlotParrottF4(name, lo, hi, R);
  const std::vector<std::string> lines = FileLines("ParrottF4");
  EXPECT_EQ(lines.front(), "0.000000  0.123489");
  EXPECT_EQ(lines[16000], "0.500000  0.142700");
  EXPECT_EQ(lines.back(), "1.000000  0.025015");
  // The highest peak, 1 at x^0.75 = 0.15, lies at x = 0.07970.
  size_t top = 0;
  // Comparing text works here because the values are not negative and all have one digit and six
  // decimals. The X column and its two blanks fill the first 10 characters. On equal values the
  // earlier line stays.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].substr(10) > lines[top].substr(10)) top = i;
  // Only the start of X is compared, as neighbours 1 / 32000 apart can also round to 1.000000.
  EXPECT_EQ(lines[top].substr(0, 5), "0.079");
  EXPECT_EQ(lines[top].substr(10), "1.000000");
}

TEST_F(FunctionPlots, SurfaceOfABenchmarkFunctionIs100By100) {
  Array3<Real> R = NamedPositions(1, 2, 0);
  Array1<Real> lo = Bounds({-2, -2}), hi = Bounds({2, 2});
  std::string name = "GP";
  PlotFunctionSurface(name, lo, hi, R);
  const std::vector<std::string> lines = FileLines("TwoDplot.DAT");
  ASSERT_EQ(lines.size(), 10100u);
  // Each of the 100 blocks holds 100 points and an empty line, 101 lines in all, so block b ends
  // at line b * 101 + 100. In gnuplot data the empty line separates the scan lines of a surface.
  for (size_t block = 0; block < 100; ++block) ASSERT_EQ(lines[block * 101 + 100], "") << block;
  // Goldstein-Price at (-2, -2) is 24376, negated by the objective.
  EXPECT_EQ(lines[0], "    -2.000000     -2.000000 -243760.000000E-01");
  EXPECT_EQ(lines[99].substr(0, 27), "    -2.000000      2.000000");
  // x2 runs fastest, so x1 first moves in the second block, to -2 + 4 / 99 = -1.959596.
  EXPECT_EQ(lines[101].substr(0, 27), "    -1.959596     -2.000000");
  EXPECT_EQ(lines[10098].substr(0, 27), "     2.000000      2.000000");
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=192 108");
  EXPECT_EQ(ReadFile("cmd3d.gp"),
            Lines({"set pm3d", "show pm3d", "set hidden3d", "set view 45, 45, 1, 1",
                   "set xrange [:]", "set yrange [:]", "set label \"\" at graph 0.6,0.6,1.2",
                   "show label", "set grid xtics ytics ztics", "show grid",
                   "set title \"Plot of GP Function\"", "set xlabel \"x1\"", "set ylabel \"x2\"",
                   "set zlabel \"z=F(x1,x2)\"",
                   "splot \"TwoDplot.DAT\" notitle with lines"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd3d.gp|wait"});
}

TEST_F(FunctionPlots, AntennaProblemsGetTheCoarseGrid) {
  FakeDialogs dialogs;
  dialogs.Install();
  InstallFakeEngine("0.00");  // every evaluation reads a gain of 0 dB: fitness 1
  WriteFile("INFILE.DAT", "PBM1.ZOR\r\nPBM1.OUT\r\n");
  struct Case {
    std::string key;
    size_t lines;
    std::string title, first;
  };
  // The coarse grid is 25 by 25: 25 blocks of 26 lines give 650. XPBM_9 gets the coarse title but
  // keeps the full grid of 100 * 101 lines, and its first value is 0 where PBM_1 has 100000E-05 =
  // 1.
  const Case cases[] = {
      {"PBM_1", 650, "set title \"Coarse Plot of PBM_1 Function\"",
       "     0.000000      1.000000  100000.000000E-05"},
      {"XPBM_9", 10100, "set title \"Coarse Plot of XPBM_9 Function\"",
       "     0.000000      1.000000  000000.000000E-05"},
  };
  for (const Case& row : cases) {
    Array3<Real> R = NamedPositions(1, 2, 0);
    Array1<Real> lo = Bounds({0, 1}), hi = Bounds({1, 2});
    std::string name = row.key;
    PlotFunctionSurface(name, lo, hi, R);
    const std::vector<std::string> lines = FileLines("TwoDplot.DAT");
    ASSERT_EQ(lines.size(), row.lines) << row.key;
    EXPECT_EQ(lines[0], row.first);
    EXPECT_EQ(FileLines("cmd3d.gp")[10], row.title);
  }
  EXPECT_EQ(EvaluationFailure, "");
}

TEST_F(FunctionPlots, AnAntennaSurfaceWithoutAnyListingIsNotDrawn) {
  FakeDialogs dialogs;
  dialogs.Install();
  InstallFakeEngine("0.00", "exit 1");  // the engine ends without a listing
  WriteFile("INFILE.DAT", "PBM1.ZOR\r\nPBM1.OUT\r\n");
  Array3<Real> R = NamedPositions(1, 2, 0);
  Array1<Real> lo = Bounds({0, 1}), hi = Bounds({1, 2});
  std::string name = "PBM_1";
  PlotFunctionSurface(name, lo, hi, R);
  // The message counts all 25 * 25 points and takes the listing name from the second line of
  // INFILE.DAT.
  EXPECT_EQ(EvaluationFailure,
            "The engine wrote no listing 'PBM1.OUT' for any of the 625 evaluations of the "
            "function plot.");
  EXPECT_FALSE(std::filesystem::exists("TwoDplot.DAT"));
  EXPECT_TRUE(starts.empty());
  // The text is a global that outlives the test, and the antenna test above expects it empty.
  EvaluationFailure.clear();
}

// P1 and P3 to P14 do not exist here, so missing files must be passed over. Keeping "p3" relies on
// a file system that tells upper from lower case.
TEST_F(FunctionPlots, DeleteProbeFilesRemovesOnlyP1ToP15) {
  for (const char* name : {"P2", "P15", "P16", "p3", "P1.DAT", "Probes(0)"}) WriteFile(name, "x");
  DeleteProbeFiles();
  for (const char* gone : {"P2", "P15"}) EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  for (const char* kept : {"P16", "p3", "P1.DAT", "Probes(0)"})
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}
