// The ranking of the trajectory plots and their data and command files.
#include <filesystem>
#include <limits>

#include "frontend/trajectory_plots.h"
#include "plots_fixture.h"

namespace {

const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

// The arguments of the trajectory plots: 4 probes, steps 0..1 of 0..2.
struct TrajectoryRun {
  // The fitness order of the four probes reverses from step 0 to step 1, so a file that follows a
  // rank has to change probes between its two lines. Step 2 lies after the last step and is not
  // read.
  int16_t np = 4, nd = 2;
  int32_t last = 1;
  std::string name = "GP";
  Array2<Real> M = Fitness({{1, 4, 0}, {2, 3, 0}, {3, 2, 0}, {4, 1, 0}});
  // Positions and bounds cover three dimensions although nd is 2, so the 3D test only has to raise
  // nd.
  Array3<Real> R = NamedPositions(4, 3, 2);
  Array1<Real> lo = Bounds({-5, 0.5, -3}), hi = Bounds({5, 10, 3});
};

}  // namespace

TEST(TrajectoryRanking, RulesOfTheRanks) {
  struct Case {
    const char* what;
    Array2<Real> M;
    int32_t last;
    int16_t n;
    std::vector<std::vector<int16_t>> ranks;  // rank k: probe at steps 0..last
  };
  // The floor is the lowest fitness of steps 0..last. In "floor of the whole run" it is -9 from
  // step 1, so at step 0 probe 2 with fitness 3 is still above it and takes rank 3. In "steps
  // after the last ignored" the floor is 1; had -100 counted, rank 3 would be probe 2 and not
  // probe Np.
  const Case cases[] = {
      // Ranked probes drop to the floor 1, so rank 3 finds all at the floor.
      {"distinct", Fitness({{1, 3}, {2, 1}, {3, 2}}), 1, 3, {{3, 1}, {2, 3}, {3, 3}}},
      {"tie: higher probe first", Fitness({{5}, {5}, {1}}), 0, 3, {{2}, {1}, {3}}},
      {"constant fitness: probe Np", Fitness({{7, 7}, {7, 7}, {7, 7}}), 1, 3,
       {{3, 3}, {3, 3}, {3, 3}}},
      {"all at the floor: probe Np again", Fitness({{4}, {0}, {0}, {2}}), 0, 4,
       {{1}, {4}, {4}, {4}}},
      {"floor of the whole run", Fitness({{5, 0}, {3, 0}, {4, -9}}), 1, 3,
       {{1, 2}, {3, 1}, {2, 3}}},
      {"steps after the last ignored", Fitness({{2, -100}, {1, -100}, {1.5, -100}}), 0, 3,
       {{1}, {3}, {3}}},
      {"NaN never chosen", Fitness({{1}, {kNaN}, {2}}), 0, 3, {{3}, {3}, {3}}},
      {"probe 1 NaN: probe 1 stands in", Fitness({{kNaN}, {1}, {2}}), 0, 2, {{1}, {1}}},
  };
  for (const Case& row : cases) {
    Array2<Real> M = row.M;
    // The array is handed over without a size; RankTrajectoryProbes has to give it ranks 1..n and
    // steps 0..last before the loops below read it.
    Array2<int16_t> rank;
    // The upper bound of the first index of M is the number of probes, so the cases need no
    // separate count.
    RankTrajectoryProbes(M, static_cast<int16_t>(M.hi1), row.last, row.n, rank);
    std::vector<std::vector<int16_t>> got;
    for (int16_t k = 1; k <= row.n; ++k) {
      got.emplace_back();
      for (int32_t j = 0; j <= row.last; ++j) got.back().push_back(rank(k, j));
    }
    EXPECT_EQ(got, row.ranks) << row.what;
  }
}

using TrajectoryPlots = PlotFixture;

TEST_F(TrajectoryPlots, BestTrajectories2D) {
  // A file left from before: only four probes exist, so t5 must stay untouched although ten
  // trajectories are asked for.
  WriteFile("t5", "old\r\n");
  TrajectoryRun r;
  r.R(4, 1, 0) = 1234567.5;  // wider than its field: the field widens
  int16_t count = 10;
  PlotBestTrajectories2D(count, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  // A file follows a rank, not a probe. Rank 1 is probe 4 at step 0 (fitness 4) and probe 1 at
  // step 1 (fitness 4), hence the jump from 4.20 to 1.21 in the second column.
  EXPECT_EQ(ReadFile("t1"),
            Lines({"1234567.50000000      4.20000000", "     1.11000000      1.21000000"}));
  EXPECT_EQ(ReadFile("t2"),
            Lines({"     3.10000000      3.20000000", "     2.11000000      2.21000000"}));
  // Rank 4 at step 0 finds every probe at the floor and takes probe 4 again.
  EXPECT_EQ(ReadFile("t4"),
            Lines({"1234567.50000000      4.20000000", "     4.11000000      4.21000000"}));
  EXPECT_EQ(ReadFile("t5"), "old\r\n");
  // The window is square, 756 being 0.7 of the screen height 1080, while the series plots use a
  // share of both width and height.
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=250 194");
  EXPECT_EQ(FileLines("wgnuplot.ini")[5], "GraphSize=756 756");
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set xrange [-5:5]", "set yrange [.5:10]", "set grid xtics 10",
                   "set grid ytics 10", "set grid mxtics", "set grid mytics", "show grid",
                   "set title \"2D GP TRAJECTORIES OF PROBES WITH BEST\\nFITNESSES (ORDERED BY "
                   "FITNESS)\\n12-19-2026, 15:40:07\"",
                   "set xlabel \"x1\\n\\n\"", "set ylabel \"\\nx2\"",
                   "plot \"t1\" w l lw 3,\"t2\" w l,\"t3\" w l,\"t4\" w l"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd2d.gp|go"});
}

TEST_F(TrajectoryPlots, ProbeTrajectories2D) {
  TrajectoryRun r;
  int16_t count = 3;  // fewer than the probes: p1..p3
  PlotProbeTrajectories2D(count, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  // Here a file keeps to one probe for the whole run: p2 holds probe 2 at step 0 (2.10, 2.20) and
  // at step 1 (2.11, 2.21), whatever its fitness.
  EXPECT_EQ(ReadFile("p2"),
            Lines({"     2.10000000      2.20000000", "     2.11000000      2.21000000"}));
  EXPECT_FALSE(std::filesystem::exists("p4"));
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=326 238");
  const std::vector<std::string> lines = FileLines("cmd2d.gp");
  // ASSERT ends the test on a wrong line count, because the lines are then read by index up to 10.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7],
            "set title \"2D GP INDIVIDUAL PROBE TRAJECTORIES\\n(ORDERED BY PROBE #)\\n"
            "12-19-2026, 15:40:07\"");
  EXPECT_EQ(lines[10], "plot \"p1\" w l lw 1,\"p2\" w l,\"p3\" w l");
}

TEST_F(TrajectoryPlots, BestTrajectories3DKeepsTheSettingsFile) {
  // The 3D plot writes no window settings, so this earlier content must survive the call.
  WriteFile("wgnuplot.ini", "previous\r\n");
  TrajectoryRun r;
  r.nd = 3;
  int16_t count = 4;
  PlotBestTrajectories3D(count, r.M, r.R, r.lo, r.hi, r.np, r.nd, r.last, r.name);
  // The expected text is spelled out because these records end in two carriage returns and a line
  // feed. The ranks are those of the 2D plot, with the third coordinate added: probe 4 at step 0,
  // then probe 1.
  EXPECT_EQ(ReadFile("t1"), "     4.10000000      4.20000000      4.30000000\r\r\n"
                            "     1.11000000      1.21000000      1.31000000\r\r\n");
  EXPECT_EQ(ReadFile("wgnuplot.ini"), "previous\r\n");
  EXPECT_EQ(ReadFile("cmd3d.gp"),
            Lines({"set pm3d", "show pm3d", "set hidden3d", "set view 45, 45, 1, 1",
                   "unset colorbox", "set xrange [-5:5]", "set yrange [.5:10]",
                   "set zrange [-3:3]", "set grid xtics ytics ztics", "show grid",
                   "set title \"3D GP PROBE TRAJECTORIES\\n12-19-2026, 15:40:07\"",
                   "set xlabel \"x1\"", "set ylabel \"x2\"", "set zlabel \"x3\"",
                   "splot \"t1\" lw 2,\"t2\" ,\"t3\" ,\"t4\""}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd3d.gp|go"});
}
