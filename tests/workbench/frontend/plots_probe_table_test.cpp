// The probe coordinate table and the probe evolution plot of a
// one-dimensional re-run.
#include <filesystem>

#include "frontend/probe_table.h"
#include "plots_fixture.h"

namespace {

// The arguments of the table and the plot for Np probes and steps 0..last.
struct OneDRun {
  int16_t maxnp = 15, nd = 1, np;
  int32_t last;
  Real g = 2, delt = 1, alpha = 2, beta = 2, frep = 0.5, gamma = 0.3;
  std::string probes = "UNIFORM ON-AXIS", accel = "ZERO", mode = "VARIABLE", name = "ParrottF4";
  Array3<Real> R;
  Array2<Real> M;
  OneDRun(int16_t probes_, int32_t last_) : np(probes_), last(last_) {
    // Both arrays reach one step past the last one used. M is given its size but no values, as
    // neither the table nor the plot prints a fitness.
    R = NamedPositions(np, 1, last + 1);
    M.Resize(1, np, 0, last + 1);
  }
  void Table() {
    WriteProbeCoordinates(maxnp, nd, np, last, g, delt, alpha, beta, frep, R, M, probes, accel,
                          mode, name, gamma);
  }
  void Evolution() {
    PlotProbeEvolution(maxnp, nd, np, last, g, delt, alpha, beta, frep, R, M, probes, accel, mode,
                       name, gamma);
  }
};

// It begins with the RunID set by the fixture, so the two must change together. The plot label
// below has the same fields, parted by line breaks instead of commas.
const std::string kOneLine =
    "12-19-2026, 15:40:07, ParrottF4 Function (1-D) , 2 probes, G = 2, Alpha = 2, Beta = 2, "
    "DelT = 1, Gamma = 0.3, Init Probes UNIFORM ON-AXIS, Init Accel ZERO, Frep = 0.5 (VARIABLE)";

}  // namespace

using ProbeTable = PlotFixture;

TEST_F(ProbeTable, TableOfTwoProbes) {
  OneDRun run(2, 1);
  run.Table();
  // The heading is parted by bare CRs and ends in one CR LF, so FileLines() sees it as a single
  // line. Probe 2 at step 1 is 2 + 0.1 + 0.01 = 2.110.
  EXPECT_EQ(ReadFile("ProbeCoordinates.DAT"),
            Lines({"PROBE COORDINATES\r-----------------\r" + kOneLine + "\r",
                   "   Step #     P1            P2            ",
                   "   ------     --            --            ",
                   "     0        1.100         2.100    ",
                   "     1        1.110         2.110    "}));
  EXPECT_TRUE(starts.empty());
}

TEST_F(ProbeTable, ColumnsWidenWithTheProbeNumber) {
  OneDRun run(12, 0);
  run.Table();
  const std::vector<std::string> lines = FileLines("ProbeCoordinates.DAT");
  ASSERT_EQ(lines.size(), 4u);  // heading, titles, rule, one step
  const std::string blanks12(12, ' '), blanks11(11, ' ');
  // The step column and each probe column are 14 wide, so P9 starts at 14 + 8 * 14 = 126. A longer
  // name takes its extra character from the blanks after it, which keeps the columns in line.
  EXPECT_EQ(lines[1].substr(14 + 8 * 14, 3 * 14),
            "P9" + blanks12 + "P10" + blanks11 + "P11" + blanks11);
  EXPECT_EQ(lines[2].substr(14 + 8 * 14, 3 * 14),
            "--" + blanks12 + "---" + blanks11 + "---" + blanks11);
  EXPECT_EQ(lines[1].size(), 14u + 12 * 14);
  EXPECT_EQ(lines[3].size(), 9u + 12 * 14);
  // Step lines have only 9 characters before the first probe field, so that of probe 12 starts at
  // 9 + 11 * 14 = 163.
  EXPECT_EQ(lines[3].substr(9 + 11 * 14), "    12.100    ");
}

TEST_F(ProbeTable, EvolutionOfTwoProbes) {
  // Files left by a run with more probes must go, though this one writes only P1 and P2.
  for (const char* old : {"P3", "P9"}) WriteFile(old, "old\r\n");
  OneDRun run(2, 1);
  run.Evolution();
  EXPECT_EQ(ReadFile("P1"), Lines({"     0       1.10000000", "     1       1.11000000"}));
  EXPECT_EQ(ReadFile("P2"), Lines({"     0       2.10000000", "     1       2.11000000"}));
  EXPECT_FALSE(std::filesystem::exists("P3"));
  EXPECT_FALSE(std::filesystem::exists("P9"));
  // The doubled backslash puts the two characters \n into the command file, which gnuplot turns
  // into a line break inside double quotes.
  const std::string summary = "12-19-2026, 15:40:07\\nParrottF4 Function (1-D) \\n2 probes\\n"
                              "G = 2\\nAlpha = 2\\nBeta = 2\\nDelT = 1\\nGamma = 0.3\\n"
                              "Init Probes UNIFORM ON-AXIS\\nInit Accel ZERO\\n"
                              "Frep = 0.5 (VARIABLE)\\n";
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set label \"" + summary + "\" at graph 0.5,0.95", "set grid xtics",
                   "set grid ytics",
                   "set title \"Evolution of ParrottF4 Probe Positions\\n12-19-2026, 15:40:07\"",
                   "set xlabel \"Time Step\"", "set ylabel \"Probe Coordinate\"",
                   "plot \"P1\" w l lw 2, \"P2\" w l lw 2"}));
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=384 216");
  EXPECT_EQ(FileLines("wgnuplot.ini")[5], "GraphSize=1152 648");
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd2d.gp|go"});
}

// 16 probes exceed maxnp = 15, and the plot gives up before it touches any file: even the old P3
// stays, so the limit is tested ahead of the removal.
TEST_F(ProbeTable, TooManyProbesForTheEvolutionPlot) {
  WriteFile("P3", "old\r\n");
  OneDRun run(16, 1);
  run.Evolution();
  EXPECT_EQ(ReadFile("P3"), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists("P1"));
  EXPECT_FALSE(std::filesystem::exists("cmd2d.gp"));
  EXPECT_TRUE(starts.empty());
  run.Table();  // the table covers all 16 probes all the same
  EXPECT_EQ(FileLines("ProbeCoordinates.DAT")[1].size(), 14u + 16 * 14);
}
