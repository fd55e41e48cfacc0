// The plotter layer: the window read from the settings file, the corrected
// copy handed to gnuplot, and every command file drawn by the real gnuplot
// into a PNG.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "frontend/function_plots.h"
#include "frontend/plot_interface.h"
#include "frontend/probe_table.h"
#include "frontend/series_plots.h"
#include "frontend/spare_writers.h"
#include "frontend/trajectory_plots.h"
#include "platform/process.h"
#include "plots_fixture.h"

TEST(PlotterLayer, WindowComesFromTheSettingsFile) {
  TempDir dir;
  struct Case {
    std::string origin, size;
    int x, y, w, h;
  };
  // A size of 0 is unusable and brings the default 640, whereas a small or huge one is moved to
  // the nearest limit: 3 becomes 16 and 99999 becomes 8192. Origins may be negative.
  const Case cases[] = {
      {"GraphOrigin=192 270", "GraphSize=648 648", 192, 270, 648, 648},
      {"GraphOrigin=-5 10", "GraphSize=600 480", -5, 10, 600, 480},
      {"GraphOrigin=x", "GraphSize=0 480", 0, 0, 640, 480},      // unusable: defaults
      {"GraphOrigin=1 2", "GraphSize=3 99999", 1, 2, 16, 8192},  // kept within range
  };
  for (const Case& row : cases) {
    WriteFile("wgnuplot.ini", Lines({"[WGNUPLOT]", row.origin, row.size, "GraphFont=Arial,10"}));
    const PlotterWindow w = ReadPlotterWindow("wgnuplot.ini");
    EXPECT_EQ(std::vector<int>({w.x, w.y, w.w, w.h}), std::vector<int>({row.x, row.y, row.w, row.h}))
        << row.origin << " " << row.size;
  }
  const PlotterWindow none = ReadPlotterWindow("missing.ini");
  EXPECT_EQ(std::vector<int>({none.x, none.y, none.w, none.h}), std::vector<int>({0, 0, 640, 480}));
}

// After "set grid xtics" gnuplot takes a number as a line style, not as a spacing, so the copy
// leaves it out. A lone trailing blank stays, and so does the same text inside the quotes of a
// plot line. The copy also puts the terminal lines first, ends lines with LF alone and adds the
// key line just before the plot.
TEST(PlotterLayer, CopyDropsTheLineStyleAfterGridTics) {
  const std::string text = Lines({"set grid xtics 10", "set grid ytics .5", "set grid xtics ",
                                  "set grid xtics", "set grid mxtics", "set grid xtics ytics ztics",
                                  "plot \"set grid xtics 5\""});
  EXPECT_EQ(PlotterCopy("set terminal dumb\n", text, false),
            "set terminal dumb\n"
            "set grid xtics\n"
            "set grid ytics\n"
            "set grid xtics \n"
            "set grid xtics\n"
            "set grid mxtics\n"
            "set grid xtics ytics ztics\n"
            "set key outside right\n"
            "plot \"set grid xtics 5\"\n");
  // A waited plot gets the pause as its last line, and "splot" gets no key line. In a
  // single-quoted gnuplot string a quote is written twice, which the file name below needs.
  EXPECT_EQ(PlotterCopy("", Lines({"splot \"t1\""}), true), "splot \"t1\"\npause mouse close\n");
  EXPECT_EQ(GnuplotSingleQuoted("it's/a.png"), "'it''s/a.png'");
}

TEST(PlotterLayer, CopyPlacesLabelsAndTheKeyWhereTheyReadRight) {
  struct Case {
    const char* what;
    std::vector<std::string> lines, corrected;
  };
  // The "\\n" here is a backslash and an n in the command text, as gnuplot expects it, so the
  // label's lines must be told apart by that pair and not by a real line break.
  const std::string summary = "12-19-2026, 15:40:07\\nSGO Function (2-D) \\nG = 2";
  // The y label moves one character less than it has lines, so three lines give offset -2. The
  // right margin is the longest label line plus 4: the date line has 20 characters, hence 24, and
  // the label "G" gives 5. The key line appears only when some entry lacks "notitle", and says
  // "bottom" when a label has taken the top right.
  const Case cases[] = {
      {"a y label of three lines moves two characters left, one of two lines one",
       {"set ylabel \".\\n\\nBest Fitness(X)\"", "plot \"Fitness\" notitle"},
       {"set ylabel \".\\n\\nBest Fitness(X)\" offset -2,0", "plot \"Fitness\" notitle"}},
      {"", {"set ylabel \"\\nx2\"", "plot \"d\" notitle"},
       {"set ylabel \"\\nx2\" offset -1,0", "plot \"d\" notitle"}},
      {"a one-line y label, and one with options, stay",
       {"set ylabel \"Probe Coordinate\"", "set ylabel \"a\\nb\" offset 1,0", "plot \"d\" notitle"},
       {"set ylabel \"Probe Coordinate\"", "set ylabel \"a\\nb\" offset 1,0", "plot \"d\" notitle"}},
      {"a label with text goes right of the graph with room for its longest line",
       {"set label \"" + summary + "\" at graph 0.7,0.7", "plot \"Fitness\" notitle with lines"},
       {"set label \"" + summary + "\" at graph 1,1 left offset 2,-1", "set rmargin 24",
        "plot \"Fitness\" notitle with lines"}},
      {"an empty label stays",
       {"set label \"\" at graph 0.6,0.7", "plot \"Probes(0)\" notitle pointsize 1"},
       {"set label \"\" at graph 0.6,0.7", "plot \"Probes(0)\" notitle pointsize 1"}},
      {"a key goes outside right, below a label that took the top right",
       {"plot \"t1\" w l lw 3,\"t2\" w l"},
       {"set key outside right", "plot \"t1\" w l lw 3,\"t2\" w l"}},
      {"", {"set label \"G\" at graph 0.5,0.95", "plot \"P1\" w l lw 2, \"P2\" w l lw 2"},
       {"set label \"G\" at graph 1,1 left offset 2,-1", "set rmargin 5",
        "set key outside right bottom", "plot \"P1\" w l lw 2, \"P2\" w l lw 2"}},
      {"one titled entry is enough; commas in quotes and parentheses part no entries",
       {"plot \"a,b\" notitle, 'c' using (f($1,$2)) notitle"},
       {"plot \"a,b\" notitle, 'c' using (f($1,$2)) notitle"}},
      {"", {"plot \"c1\" notitle,\"c2\" with points"},
       {"set key outside right", "plot \"c1\" notitle,\"c2\" with points"}},
      {"a three-dimensional plot: the z label goes above its axis, nothing else moves",
       {"set label \"L\" at graph 0.6,0.6,1.2", "set ylabel \"\\nx2\"", "set zlabel \"z=F(x1,x2)\"",
        "splot \"t1\" lw 2,\"t2\""},
       {"set label \"L\" at graph 0.6,0.6,1.2", "set ylabel \"\\nx2\"",
        "set zlabel \"z=F(x1,x2)\" offset graph 0,0,0.75", "splot \"t1\" lw 2,\"t2\""}},
      {"the grid correction still holds",
       {"set grid xtics 10", "set zlabel \"z\"", "plot \"d\" notitle"},
       {"set grid xtics", "set zlabel \"z\"", "plot \"d\" notitle"}},
  };
  for (const Case& row : cases) {
    // Several rows have no description, so the first command line is printed as well to tell which
    // one failed.
    EXPECT_EQ(CorrectedCommandLines(row.lines), row.corrected) << row.what << row.lines.front();
  }
}

namespace {

// Under a file size limit above the command file and below its copy, which
// adds the terminal lines, hands "cmd2d.gp" to the plotter in files mode;
// ends the process with 3 when that failure was told, else with 4 (the
// limit also holds for what the process prints).
void StartPlotUnderASizeLimit() {
  // By default this signal would end the process at the first write beyond the limit. Ignored, it
  // lets the write fail with "File too large", the error text expected below.
  std::signal(SIGXFSZ, SIG_IGN);
  PlotDirectory = "png";
  PlotFileFailure.clear();
  // The command file is only a few bytes long and is written before the limit is set, so just the
  // copy can run into the 64 bytes.
  WritePlotFile("cmd2d.gp", {"plot x"});
  const rlimit limit{64, 64};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  StartPlotCommand("wgnuplot.exe", "cmd2d.gp", false);
  // Both must hold: the message names the command file and the reason, and the status -1 stands
  // for a plotter that gave no exit status of its own.
  const bool told = PlotFileFailure ==
                        "The copy of the plot file 'cmd2d.gp' for the plotter could not be made "
                        "(File too large)." &&
                    LastPlotterStatus == -1;
  std::exit(told ? 3 : 4);
}

}  // namespace

TEST(PlotterLayer, ACopyThatCannotBeWrittenIsAPlotFileFailure) {
  TempDir dir;
  // The function runs in a child process, so the lowered limit, the ignored signal and the changed
  // globals end with it and do not reach the tests that follow. The empty pattern accepts whatever
  // the child prints.
  EXPECT_EXIT(StartPlotUnderASizeLimit(), ::testing::ExitedWithCode(3), "");
}

namespace {

// Every writer run through the real gnuplot in files mode.
struct PlotterSmoke : PlotFixture {
  void SetUp() override {
    PlotFixture::SetUp();
    // The base class has just installed the recording hook, which would keep gnuplot from being
    // started; it must be cleared after that call, not before. A non-empty PlotDirectory selects
    // files mode.
    PlotterStartHook = nullptr;
    PlotDirectory = "png";
    const char* ci = std::getenv("CI");
    if (!ProgramExists("wgnuplot.exe")) {
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "gnuplot missing: " << PlotterPath;
      GTEST_SKIP() << "gnuplot missing: " << PlotterPath;
    }
    int16_t x = 10, y = 20, w = 320, h = 240;
    WriteGnuplotIni(x, y, w, h);
  }
  // GoogleTest calls this after a skipped or failed SetUp too, so the directory is cleared in
  // either case and later tests do not find files mode switched on.
  void TearDown() override {
    PlotDirectory.clear();
    PlotFixture::TearDown();
  }

  // The writer's plot was drawn: gnuplot ended with 0 and left a PNG.
  void ExpectDrawn(const std::string& command_file) {
    // The status and the image name describe the latest start only, so this has to be called after
    // each plot, before the next one replaces them. On failure the plotter's log is printed.
    EXPECT_EQ(LastPlotterStatus, 0) << ReadFile("png/gnuplot.log");
    ASSERT_FALSE(LastPlotImage.empty());
    EXPECT_EQ(std::filesystem::path(LastPlotImage).parent_path(), "png");
    const std::string name = std::filesystem::path(LastPlotImage).filename().string();
    // The first three characters are the picture's number, as in "051-cmd2d.png". They are not
    // compared, so one test can check several plots in turn.
    EXPECT_EQ(name.substr(3), "-" + command_file + ".png");
    // This check is fatal because file_size throws for a file that does not exist.
    ASSERT_TRUE(std::filesystem::exists(LastPlotImage));
    EXPECT_GT(std::filesystem::file_size(LastPlotImage), 0u);
  }
};

// A small two-dimensional re-run: 4 probes, 3 steps.
struct SmallRun {
  int16_t nd = 2, np = 4, maxnp = 15;
  int32_t last = 2;
  Real g = 2, delt = 1, alpha = 2, beta = 2, frep = 0.5, gamma = 0.3, ldiag = 10;
  std::string probes = "UNIFORM ON-AXIS", accel = "ZERO", mode = "VARIABLE", name = "GP";
  // One row per probe, one column per step 0 to 2. The best values are 4 by probe 2, 5 by probe 3,
  // and at the last step 3, shared by probes 1 and 4, so a tie is drawn as well.
  Array2<Real> M = Fitness({{1, 2, 3}, {4, 1, 2}, {2, 5, 1}, {3, 3, 3}});
  // There are three coordinates although nd is 2, and the largest value, 4 + 0.3 + 0.02 = 4.32,
  // lies within the bounds of 5.
  Array3<Real> R = NamedPositions(4, 3, 2);
  Array1<Real> lo = Bounds({-5, -5, -5}), hi = Bounds({5, 5, 5});
};

}  // namespace

TEST_F(PlotterSmoke, ProbePictureDraws) {
  SmallRun run;
  int16_t probe = 1;
  int32_t j = 0, step = 0;
  Real fitness = 0;
  // PlotProbes2D deletes its data file, so a drawn picture also shows that gnuplot had read the
  // file before it went.
  PlotProbes2D(run.R, run.np, run.last, j, run.lo, run.hi, run.frep, fitness, probe, step,
               run.name, run.mode, run.gamma);
  ExpectDrawn("cmd2d");
}

TEST_F(PlotterSmoke, FunctionCurveAndSurfaceDraw) {
  SmallRun run;
  std::string f4 = "ParrottF4", gp = "GP";
  Array1<Real> lo = Bounds({0}), hi = Bounds({1});
  PlotParrottF4(f4, lo, hi, run.R);
  ExpectDrawn("cmd2d");
  Array1<Real> lo2 = Bounds({-2, -2}), hi2 = Bounds({2, 2});
  PlotFunctionSurface(gp, lo2, hi2, run.R);
  ExpectDrawn("cmd3d");
}

TEST_F(PlotterSmoke, SeriesPlotsDraw) {
  SmallRun r;
  PlotBestFitness(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                  r.accel, r.mode, r.name, r.gamma);
  ExpectDrawn("cmd2d");
  PlotAverageDistance(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.R, r.ldiag, r.gamma);
  ExpectDrawn("cmd2d");
  PlotBestProbeNumber(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.gamma);
  ExpectDrawn("cmd2d");
}

TEST_F(PlotterSmoke, ProbeEvolutionDraws) {
  SmallRun r;
  // The run is cut to one dimension and named after a one-dimensional function; R keeps its three
  // coordinates, so no array has to be built anew.
  r.nd = 1;
  r.name = "ParrottF4";
  PlotProbeEvolution(r.maxnp, r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.R, r.M,
                     r.probes, r.accel, r.mode, r.name, r.gamma);
  ExpectDrawn("cmd2d");
}

TEST_F(PlotterSmoke, TrajectoryPlotsDraw) {
  SmallRun r;
  // Ten and sixteen are more than the run's four probes, so these two writers have to cope with a
  // first argument above np.
  int16_t ten = 10, sixteen = 16, four = 4;
  PlotBestTrajectories2D(ten, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  ExpectDrawn("cmd2d");
  PlotProbeTrajectories2D(sixteen, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  ExpectDrawn("cmd2d");
  PlotBestTrajectories3D(four, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  ExpectDrawn("cmd3d");
}

TEST_F(PlotterSmoke, SpareWritersDraw) {
  SmallRun r;
  Array1<Real> lo2 = Bounds({-2, -2}), hi2 = Bounds({2, 2});
  PlotFunctionSurface(r.name, lo2, hi2, r.R);  // leaves "TwoDplot.DAT" to draw again
  WritePlotFile("c1", {"0 1", "1 2", "2 1"});
  WritePlotFile("c2", {"0 2", "1 1", "2 2"});
  const int16_t two = 2;
  // The third file name is empty because the count is 2. The y axis is logarithmic, which needs a
  // range above zero, here .5 to 3, and the data lie between 1 and 2.
  Plot2DCurves(two, "c1", "c2", "", "T", "L", "0.1", "0.9", "x", "y", "NO", "YES", "0", "2",
               ".5", "3", ".5", "1", "wgnuplot.exe");
  ExpectDrawn("cmd2d");
  WriteLineCommandFile("c1", "c2", "T", "L", "0.1", "0.9", "x", "y", "NO", "NO", "", "", "", "",
                       "1", "1", "wgnuplot.exe", 1.5L);
  ExpectDrawn("cmd2d");
  // Unlike the other writers here, this one is given the complete plot line instead of file names.
  WriteAxesCommandFile("plot \"c1\" with steps", "T", "L", "0.1", "0.9", "x", "y", "", "", "", "",
                       "", "", "", "", "wgnuplot.exe");
  ExpectDrawn("cmd2d");
  WriteSurfaceCommandFile("TwoDplot.DAT", "T", "L", "0.1", "0.1", "1", "x", "y", "z", "", "",
                          "wgnuplot.exe", " with lines");
  ExpectDrawn("cmd3d");
  WritePm3dCommandFile("TwoDplot.DAT", "T", "L", "0.1", "0.1", "1", "x", "y", "z", "-1E7", "10",
                       "wgnuplot.exe", "");
  ExpectDrawn("cmd3d");
}

namespace {

// Windows mode with a stand-in plotter: a script that records its arguments
// and the copy it reads, and a display name in the environment.
struct WindowsMode : PlotFixture {
  std::string saved_path;
  void SetUp() override {
    PlotFixture::SetUp();
    PlotterStartHook = nullptr;
    PlotDirectory.clear();
    // The script appends, so the calls of a test collect in one file in their order. "END" is
    // written after the whole copy has been read, and Calls counts these marks to know which calls
    // are complete.
    WriteFile("fake-gnuplot", "#!/bin/sh\n{ echo \"ARGS $*\"; cat; echo END; } >> calls.txt\n");
    std::filesystem::permissions("fake-gnuplot", std::filesystem::perms::owner_all);
    saved_path = PlotterPath;
    PlotterPath = std::filesystem::absolute("fake-gnuplot").string();
    // The script opens no window, so the name needs no display behind it.
    setenv("DISPLAY", ":99", 1);
    int16_t x = 192, y = 270, w = 648, h = 648;
    WriteGnuplotIni(x, y, w, h);
  }
  void TearDown() override {
    unsetenv("DISPLAY");
    // The script lies in the test's temporary directory, so a path left pointing at it would break
    // later tests that start the plotter.
    PlotterPath = saved_path;
    PlotFixture::TearDown();
  }
  // The recorded calls once the given number of them have ended (a plot
  // started without waiting may still be writing; bounded wait).
  std::string Calls(size_t count) {
    std::string text;
    // At most 500 tries of 10 ms, about 5 seconds. After that the text so far is returned, and the
    // caller's comparison fails and shows it instead of the test hanging.
    for (int tries = 0; tries < 500; ++tries) {
      text = ReadFile("calls.txt");
      size_t ends = 0;
      for (size_t at = text.find("END\n"); at != std::string::npos; at = text.find("END\n", at + 1))
        ++ends;
      if (ends >= count) break;
      usleep(10000);
    }
    return text;
  }
};

}  // namespace

TEST_F(WindowsMode, WindowsStayOpenAndWaitedPlotsPause) {
  Plot3D("surf", "T", "", "0.6", "0.6", "1.2", "x1", "x2", "z", "", "", "wgnuplot.exe", "", "", "",
         "", "");
  // The first call asked whether the qt terminal exists.
  const std::string probe = "ARGS \nset terminal qt\nEND\n";
  const std::string window = "ARGS -persist\nset terminal qt size 648,648 position 192,270 noenhanced\n";
  // Two calls are expected for one plot, the question and the window. The size and position come
  // from the settings file written in SetUp, and the waited plot's copy ends with the pause.
  EXPECT_EQ(Calls(2), probe + window + PlotterCopy("", ReadFile("cmd3d.gp"), true) + "END\n");
  EXPECT_TRUE(LastPlotImage.empty());
  EXPECT_FALSE(std::filesystem::exists("plots"));

  Plot2D("d", "T", "0.7", "0.7", "X", "Y", "", "", "", "", "", "", "5", "", "wgnuplot.exe", "", "");
  // This plot is not waited for, so its call may still be running. The count is 3 and not 4
  // because the terminal is asked for only once; a second question would take the third place and
  // the comparison would fail.
  const std::string calls = Calls(3);
  const std::string last = calls.substr(calls.rfind("ARGS -persist"));
  EXPECT_EQ(last, window + PlotterCopy("", ReadFile("cmd2d.gp"), false) + "END\n");
  // The spacing "5" for x is dropped as a line style, while the empty one for y leaves just its
  // trailing blank.
  EXPECT_NE(last.find("\nset grid xtics\nset grid ytics \n"), std::string::npos);
}
