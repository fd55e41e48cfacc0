// The best-fitness box, the three run series plots and the run summary of
// a small re-run: 3 probes, 2 dimensions, steps 0..2 read of 0..3.
#include <cmath>
#include <limits>

#include "fake_dialogs.h"
#include "frontend/series_plots.h"
#include "plots_fixture.h"

namespace {

// The arguments of the series plots for a small run.
struct SeriesRun {
  // Probes per axis come from these two: 3 / 2 = 1.5, the "(1.5/axis)" in kSummary, so changing
  // either one changes the expected texts below.
  int16_t nd = 2, np = 3;
  int32_t last = 2;
  Real g = 2, delt = 1, alpha = 2, beta = 2, frep = 0.5, gamma = 0.3, ldiag = std::sqrt(2.0L);
  std::string probes = "UNIFORM ON-AXIS", accel = "ZERO", mode = "VARIABLE", name = "GP";
  // Ties: step 0 probes 2 and 3, step 1 probes 1 and 2, steps 1 and 2 share
  // the overall best; step 3 lies after the last step and is never read.
  Array2<Real> M = Fitness({{1, 5, 5, 9}, {3, 5, 2, 9}, {3, 4, 1, 9}});
  // A coordinate encodes its own indices as probe + dimension / 10 + step / 100, so 1.22 is probe
  // 1, coordinate 2, step 2. A mixed-up index shows directly in the expected text.
  Array3<Real> R = NamedPositions(3, 2, 3);
};

// The values repeat the defaults of SeriesRun and must change with them. Each "\\n" is a backslash
// and an n in the command file, not a real line break, and the text ends with one so that a label
// can append its own last line.
const std::string kSummary =
    "12-19-2026, 15:40:07\\nGP Function (2-D) \\n3 probes (1.5/axis)\\nG = 2\\nAlpha = 2\\n"
    "Beta = 2\\nDelT = 1\\nGamma = 0.3\\nInit Probes UNIFORM ON-AXIS\\nInit Accel ZERO\\n"
    "Frep = 0.5 (VARIABLE)\\n";

// The text shown by ShowBestFitness, and the probe and step it returns.
std::string BoxText(SeriesRun& r, int16_t& probe, int32_t& step) {
  // The fake has to be installed before ShowBestFitness runs, because the box is captured rather
  // than shown.
  FakeDialogs dialogs;
  dialogs.Install();
  ShowBestFitness(r.np, r.nd, r.last, r.M, r.R, probe, step, r.name);
  // Anything but exactly one dialog gives an empty text, so a missing box or a second one fails
  // the comparison in the caller.
  return dialogs.calls.size() == 1 ? dialogs.calls[0] : "";
}

}  // namespace

using SeriesPlots = PlotFixture;

// The value 5 occurs at step 1 (probes 1 and 2) and at step 2 (probe 1). The later step wins
// first, which gives probe 1 at step 2; the higher probe number only decides within a step.
TEST_F(SeriesPlots, BoxNamesTheLatestStepThenTheHighestProbe) {
  SeriesRun r;
  int16_t probe = 0;
  int32_t step = 0;
  EXPECT_EQ(BoxText(r, probe, step),
            "INFO||GP\rBest Fitness = 5 returned by\rProbe # 1 at Time Step 2\r\r"
            "P1 coordinates:\r 1    1.12\r 2    1.22\r|");
  EXPECT_EQ(probe, 1);
  EXPECT_EQ(step, 2);

  // Here the best value 2 occurs at step 1 alone, for probes 1 and 2, so the tie goes to probe 2.
  // With one dimension the heading is the singular "coordinate:" and a single line follows.
  SeriesRun one;
  one.nd = 1;
  one.M = Fitness({{1, 2, 0, 0}, {0, 2, 1, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(BoxText(one, probe, step),
            "INFO||GP\rBest Fitness = 2 returned by\rProbe # 2 at Time Step 1\r\r"
            "P2 coordinate:\r 1    2.11\r|");
}

TEST_F(SeriesPlots, BoxRoundsTheBestFitnessToEightDecimals) {
  const Real two27 = std::ldexp(1.0L, -27);  // 7.45E-9: rounds up to 1E-8
  // The texts have no zero before the point and no trailing zeros. 1E-9 lies below half of the
  // eighth decimal and becomes "0", while 2^-27 lies above half of it and becomes ".00000001",
  // with the sign kept for the negative.
  const struct {
    Real fitness;
    std::string text;
  } cases[] = {
      {0.5L, ".5"},           {-0.25L, "-.25"},
      {1.0L / 3, ".33333333"}, {2.0L / 3, ".66666667"},
      {two27, ".00000001"},   {-two27, "-.00000001"},
      {1e-9L, "0"},           {123456789.125L, "123456789.125"},
      {1e20L, "1E+20"},       {std::numeric_limits<Real>::quiet_NaN(), "NaN"},
  };
  for (const auto& row : cases) {
    SeriesRun r;
    r.np = 1;
    r.nd = 1;
    // With one probe and only step 0, the single fitness is the best by necessity, so the row
    // tests the number format alone.
    r.last = 0;
    r.M = Fitness({{row.fitness}});
    int16_t probe = 0;
    int32_t step = 0;
    const std::string text = BoxText(r, probe, step);
    // The text is cut before " returned", which keeps the probe, step and coordinates out of the
    // comparison.
    EXPECT_EQ(text.substr(0, text.find(" returned")), "INFO||GP\rBest Fitness = " + row.text);
  }
}

TEST_F(SeriesPlots, BestFitnessPlot) {
  SeriesRun r;
  // The highest fitness per step is max(1, 3, 3) = 3, max(5, 5, 4) = 5 and max(5, 2, 1) = 5. The
  // 9s of step 3 would show up as a fourth line or as the best fitness in the label if the plot
  // read past the last step.
  PlotBestFitness(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                  r.accel, r.mode, r.name, r.gamma);
  EXPECT_EQ(ReadFile("Fitness"), Lines({"     0       3.0000000", "     1       5.0000000",
                                        "     2       5.0000000"}));
  // The origin is 0.1 and the size 0.6 of a 1920 by 1080 screen: 192 and 108, 1152 and 648. The
  // other two series plots use the same size with origins at 0.2 and 0.15.
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=192 108");
  EXPECT_EQ(FileLines("wgnuplot.ini")[5], "GraphSize=1152 648");
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set label \"" + kSummary + "Best Fitness = 5\" at graph 0.7,0.7",
                   "set grid xtics ", "set grid ytics ", "set grid mxtics", "set grid mytics",
                   "show grid", "set title \"Best Fitness vs Time Step\\n[3 probes, 2 time steps]\"",
                   "set xlabel \"Time Step\\n\\n.\"", "set ylabel \".\\n\\nBest Fitness(X)\"",
                   "plot \"Fitness\" notitle with lines linewidth 2"}));
  EXPECT_EQ(starts, std::vector<std::string>{"wgnuplot.exe|cmd2d.gp|go"});
}

TEST_F(SeriesPlots, AverageDistancePlot) {
  SeriesRun r;
  // The mean runs over the Np - 1 = 2 other probes. Step 0 has probe 3 as its best, so (2 + 1) / 2
  // = 1.5; step 1 has probe 2, so (1 + 1) / 2 = 1; step 2 has probe 1, so 1.5 again. Taking the
  // lower probe of a tie would swap the first two values.
  PlotAverageDistance(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.R, r.ldiag, r.gamma);
  // Probes p and b lie |p - b| * sqrt(2) apart; Ldiag is sqrt(2).
  EXPECT_EQ(ReadFile("Davg"), Lines({"     0       1.5000000", "     1       1.0000000",
                                     "     2       1.5000000"}));
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=384 216");
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set label \"" + kSummary + "\" at graph 0.7,0.9", "set grid xtics ",
                   "set grid ytics ", "set grid mxtics", "set grid mytics", "show grid",
                   "set title \"Average Distance of 2 Probes to Best Probe\\nNormalized to Size "
                   "of Decision Space\\n[3 probes, 2 time steps]\"",
                   "set xlabel \"Time Step\\n\\n.\"", "set ylabel \".\\n\\n<D>/Ldiag\"",
                   "plot \"Davg\" notitle with lines linewidth 2"}));
}

TEST_F(SeriesPlots, BestProbePlot) {
  SeriesRun r;
  PlotBestProbeNumber(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.gamma);
  // Ties go to the higher probe number: probe 3 over 2 at step 0 and probe 2 over 1 at step 1. The
  // y range 0 to 4 leaves a margin of one on both sides of the probe numbers 1 to 3.
  EXPECT_EQ(ReadFile("Best Probe"), Lines({"     0     3", "     1     2", "     2     1"}));
  EXPECT_EQ(FileLines("wgnuplot.ini")[4], "GraphOrigin=288 162");
  EXPECT_EQ(ReadFile("cmd2d.gp"),
            Lines({"set yrange [0:4]", "set label \"" + kSummary + "\" at graph 0.7,0.7",
                   "set grid xtics ", "set grid ytics ", "set grid mxtics", "set grid mytics",
                   "show grid",
                   "set title \"Best Probe Number vs Time Step\\n[3 probes, 2 time steps]\"",
                   "set xlabel \"Time Step\\n\\n.\"", "set ylabel \".\\n\\nBest Probe #\"",
                   "plot \"Best Probe\" notitle pt 8 ps .5 lw 1"}));
}

TEST_F(SeriesPlots, WindowsRoundHalvesToEven) {
  // 0.1 * 1925 = 192.5 goes down to 192, 0.15 * 1050 = 157.5 up to 158.
  ScreenWidth = 1925;
  ScreenHeight = 1050;
  // Only the two halves depend on the tie rule. The rest is ordinary rounding, such as 0.15 * 1925
  // = 288.75 to 289, or exact, such as 0.6 * 1925 = 1155.
  const struct {
    int plot;
    std::string origin, size;
  } cases[] = {
      {0, "GraphOrigin=192 105", "GraphSize=1155 630"},
      {1, "GraphOrigin=385 210", "GraphSize=1155 630"},
      {2, "GraphOrigin=289 158", "GraphSize=1155 630"},
  };
  for (const auto& row : cases) {
    SeriesRun r;
    if (row.plot == 0)
      PlotBestFitness(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.gamma);
    if (row.plot == 1)
      PlotAverageDistance(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M,
                          r.probes, r.accel, r.mode, r.name, r.R, r.ldiag, r.gamma);
    if (row.plot == 2)
      PlotBestProbeNumber(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M,
                          r.probes, r.accel, r.mode, r.name, r.gamma);
    EXPECT_EQ(FileLines("wgnuplot.ini")[4], row.origin) << row.plot;
    EXPECT_EQ(FileLines("wgnuplot.ini")[5], row.size) << row.plot;
  }
}

TEST_F(SeriesPlots, StepsWithoutANumberForProbe1) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  SeriesRun r;
  r.last = 1;
  // Probe 1 is NaN at both steps read, while probe 2 has numbers at both and probe 3 at step 1.
  // Those numbers must not replace the NaN of probe 1: the data file falls back to 0 and the label
  // says NaN.
  r.M = Fitness({{nan, nan, 0, 0}, {1, 2, 0, 0}, {nan, 3, 0, 0}});
  PlotBestFitness(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                  r.accel, r.mode, r.name, r.gamma);
  EXPECT_EQ(ReadFile("Fitness"), Lines({"     0       0.0000000", "     1       0.0000000"}));
  // The 11 characters are those of `set label "`, so the match must start directly after the
  // summary.
  EXPECT_EQ(FileLines("cmd2d.gp")[0].find("Best Fitness = NaN\""), kSummary.size() + 11);
  PlotBestProbeNumber(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.gamma);
  // Probe number 0 means that no best probe was found for the step.
  EXPECT_EQ(ReadFile("Best Probe"), Lines({"     0     0", "     1     0"}));
  // Probe 1 stands in as the reference: distances 0, sqrt(2), 2 sqrt(2).
  PlotAverageDistance(r.nd, r.np, r.last, r.g, r.delt, r.alpha, r.beta, r.frep, r.M, r.probes,
                      r.accel, r.mode, r.name, r.R, r.ldiag, r.gamma);
  EXPECT_EQ(ReadFile("Davg"), Lines({"     0       1.5000000", "     1       1.5000000"}));
  int16_t probe = 0;
  // The start value 9 differs from the expected step 0, so an output left unwritten would be
  // noticed.
  int32_t step = 9;
  EXPECT_EQ(BoxText(r, probe, step),
            "INFO||GP\rBest Fitness = NaN returned by\rProbe # 1 at Time Step 0\r\r"
            "P1 coordinates:\r 1    1.1\r 2    1.2\r|");
}

TEST_F(SeriesPlots, RunSummaryAxisNote) {
  // The note needs more than one dimension and the exact upper-case text "UNIFORM ON-AXIS";
  // otherwise the line ends after the probe count. Its quotient is rounded to six decimals: 8 / 3
  // gives 2.666667.
  const struct {
    int16_t nd, np;
    std::string probes, line3;
  } cases[] = {
      {2, 8, "UNIFORM ON-AXIS", "8 probes (4/axis)"},
      {3, 8, "UNIFORM ON-AXIS", "8 probes (2.666667/axis)"},
      {1, 8, "UNIFORM ON-AXIS", "8 probes"},
      {2, 8, "RANDOM", "8 probes"},
      {2, 8, "uniform on-axis", "8 probes"},
  };
  for (const auto& row : cases) {
    SeriesRun r;
    r.nd = row.nd;
    r.np = row.np;
    r.probes = row.probes;
    std::string summary;
    RunSummaryText(summary, r.nd, r.np, r.g, r.delt, r.alpha, r.beta, r.frep, r.probes, r.accel,
                   r.mode, r.name, r.gamma);
    // The first blank followed by "\\n" ends the function line, as in "(2-D) \\n". Adding 3 skips
    // the blank, the backslash and the n, so start is at the probe line.
    const size_t start = summary.find(" \\n") + 3;
    EXPECT_EQ(summary.substr(start, summary.find("\\n", start) - start), row.line3) << row.probes;
  }
}

TEST(FormatRoundedText, LabelsOfTheRunSummary) {
  // Unlike the numbers in the best-fitness box, these labels keep the zero before the point, as in
  // "0.5" and "-0.25". Rounding that leaves a whole number drops the point: 1.96 to one decimal is
  // "2".
  const struct {
    Real x;
    int16_t n;
    std::string text;
  } cases[] = {
      {0, 3, "0."},       {0.5L, 3, "0.5"}, {-0.25L, 2, "-0.25"}, {2, 1, "2"},
      {-2.5L, 1, "-2.5"}, {1.96L, 1, "2"},  {0.9996L, 3, "01"},   {0.0004L, 3, "00"},
  };
  for (const auto& row : cases)
    EXPECT_EQ(FormatRounded(row.x, row.n), row.text) << static_cast<double>(row.x);
}
