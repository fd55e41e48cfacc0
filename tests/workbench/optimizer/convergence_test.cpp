// Convergence tests, average distance and spare routines on hand-made
// fitness and position histories.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "optimizer/convergence.h"

namespace {

// Comparisons with NaN are false, so each case that uses it pins down which way a routine falls
// when its test cannot be decided.
const Real NaN = std::numeric_limits<Real>::quiet_NaN();

// A two-probe, one-dimensional history of steps 0..Nt: probe 1 at 0 is the
// best of every step with fitness fit(s); probe 2 lies at spread(s), so
// Davg(s) = spread(s) with Ldiag = 1.
struct History {
  int16_t Np = 2, Nd = 1;
  Real Ldiag = 1;
  Array2<Real> M;
  Array3<Real> R;
  // Steps run from 0, so Nt + 1 of them are filled, while probes and dimensions count from 1. A
  // step passed to the methods below must not exceed Nt.
  History(int32_t Nt, const std::function<Real(int32_t)>& fit,
          const std::function<Real(int32_t)>& spread) {
    M.Resize(1, Np, 0, Nt);
    R.Resize(1, Np, 1, Nd, 0, Nt);
    for (int32_t s = 0; s <= Nt; ++s) {
      M(1, s) = fit(s);
      // One below probe 1 keeps probe 2 from being the best. A NaN from fit makes both fitnesses
      // of that step NaN.
      M(2, s) = fit(s) - 1;
      R(1, 1, s) = 0;
      R(2, 1, s) = spread(s);
    }
  }
  // The window is fixed at 50 steps; the cases below expect the first possible YES at step 60, ten
  // steps more than the window.
  std::string SatFitness(int32_t j) {
    const int32_t W = 50;
    return TestSaturatedFitness(W, j, Np, Nd, M, R, Ldiag);
  }
  std::string SatDavg(int32_t j) {
    const int32_t W = 50;
    return TestSaturatedDavg(W, j, Np, Nd, M, R, Ldiag);
  }
  std::string OscDavg(int32_t j) { return TestOscillatingDavg(j, Np, Nd, M, R, Ldiag); }
};

// Serves as fitness and as spread. 0.25 is exact in binary, so sums of it carry no rounding error.
Real Constant(int32_t) { return 0.25L; }

}  // namespace

TEST(ConvergenceTests, SaturatedFitness) {
  struct Case {
    const char* name;
    std::function<Real(int32_t)> fit;
    int32_t j;
    const char* answer;
  };
  // The two creeping cases bracket the tolerance: over 50 steps, 1e-7 a step adds up to 5e-6 and
  // must fail, while 1e-8 adds up to 5e-7 and must pass. The jumps at steps 30 and 70 lie on
  // either side of the start of a 50-step window ending at step 80.
  const Case cases[] = {
      {"constant, step 59 is too early", Constant, 59, "NO"},
      {"constant, step 60 is the first", Constant, 60, "YES"},
      {"creeping up by 1e-7 a step", [](int32_t s) { return 1e-7L * s; }, 80, "NO"},
      {"creeping up by 1e-8 a step", [](int32_t s) { return 1e-8L * s; }, 80, "YES"},
      {"saturated after a jump outside the window", [](int32_t s) { return s < 30 ? 0.0L : 5.0L; }, 80, "YES"},
      {"jump inside the window", [](int32_t s) { return s < 70 ? 0.0L : 5.0L; }, 80, "NO"},
      {"NaN best fitness counts as within", [](int32_t s) { return s == 80 ? NaN : 1.0L; }, 80, "YES"},
  };
  for (const Case& c : cases) {
    History h(100, c.fit, Constant);
    EXPECT_EQ(h.SatFitness(c.j), c.answer) << c.name;
  }
}

TEST(ConvergenceTests, SaturatedFitnessUsesBestProbeOfEachStep) {
  // Probe 2 becomes the best from step 75 on; the best of a step, not
  // probe 1's fitness, is what saturates.
  History h(100, Constant, Constant);
  for (int32_t s = 75; s <= 100; ++s) h.M(2, s) = 9;
  // The best fitness goes from 0.25 to 9 at step 75, and that jump is still inside the last 50
  // steps at both step 80 and step 100. Reading probe 1 alone would see a constant 0.25 and answer
  // YES.
  EXPECT_EQ(h.SatFitness(80), "NO");
  EXPECT_EQ(h.SatFitness(100), "NO");
  for (int32_t s = 0; s <= 100; ++s) h.M(2, s) = 9;
  EXPECT_EQ(h.SatFitness(100), "YES");
}

TEST(ConvergenceTests, SaturatedDavg) {
  struct Case {
    const char* name;
    std::function<Real(int32_t)> spread;
    int32_t j;
    const char* answer;
  };
  // Over 50 steps the distance shrinks by 5e-3 in the first shrinking case and by 5e-4 in the
  // second, so the tolerance for the distance is far coarser than the one for fitness.
  const Case cases[] = {
      {"constant, step 59", Constant, 59, "NO"},
      {"constant, step 60", Constant, 60, "YES"},
      {"shrinking by 1e-4 a step", [](int32_t s) { return 1 - 1e-4L * s; }, 80, "NO"},
      {"shrinking by 1e-5 a step", [](int32_t s) { return 1 - 1e-5L * s; }, 80, "YES"},
  };
  for (const Case& c : cases) {
    History h(100, Constant, c.spread);
    EXPECT_EQ(h.SatDavg(c.j), c.answer) << c.name;
  }
}

TEST(ConvergenceTests, SaturatedDavgWithOneProbeIsNaNAndAnswersYes) {
  Array2<Real> M;
  Array3<Real> R;
  M.Resize(1, 1, 0, 60);
  R.Resize(1, 1, 1, 1, 0, 60);
  for (int32_t s = 0; s <= 60; ++s) R(1, 1, s) = static_cast<Real>(s);
  const int16_t Np = 1, Nd = 1;
  const int32_t W = 50, j = 60;
  const Real Ldiag = 1;
  // The only probe is its own reference, so the sum 0 is divided by (1 - 1) * 1 = 0. The
  // saturation test then answers YES although the probe moves at each step.
  EXPECT_TRUE(std::isnan(AverageDistanceToBest(j, Np, Nd, M, R, Ldiag)));
  EXPECT_EQ(TestSaturatedDavg(W, j, Np, Nd, M, R, Ldiag), "YES");
}

TEST(ConvergenceTests, OscillatingDavg) {
  // Odd steps are high and even steps low, so the difference changes sign at every inner step.
  const auto alternating = [](int32_t s) { return s % 2 ? 0.5L : 0.25L; };
  // Turns only at steps 5, 6 and 7 (alternation over steps 4..8).
  const auto threeTurns = [](int32_t s) { return s >= 4 && s <= 8 && s % 2 ? 0.5L : 0.25L; };
  // Turns only at steps 1, 2 and 3, before the scanned range of step 15.
  const auto earlyTurns = [](int32_t s) { return s <= 4 && s % 2 ? 0.5L : 0.25L; };
  // Two turns (spikes at steps 10 and 13).
  const auto spikes = [](int32_t s) { return s == 10 || s == 13 ? 0.5L : 0.25L; };
  struct Case {
    const char* name;
    std::function<Real(int32_t)> spread;
    int32_t j;
    const char* answer;
  };
  // A turn is a negative product of neighbouring differences, and three are needed for YES. The
  // spikes give the differences +0.25, -0.25, 0, +0.25, -0.25 over steps 9 to 14: the products
  // around the zero do not count, which leaves the turns at 10 and 13.
  const Case cases[] = {
      {"alternating, step 14 is too early", alternating, 14, "NO"},
      {"alternating, step 15", alternating, 15, "YES"},
      {"monotone", [](int32_t s) { return 0.01L * s; }, 30, "NO"},
      {"constant: zero differences are no turns", Constant, 30, "NO"},
      {"three turns in range", threeTurns, 15, "YES"},
      {"three turns just before the range", earlyTurns, 15, "NO"},
      {"two spikes give two turns", spikes, 15, "NO"},
      {"NaN products are no turns", [](int32_t) { return NaN; }, 30, "NO"},
  };
  for (const Case& c : cases) {
    History h(40, Constant, c.spread);
    EXPECT_EQ(h.OscDavg(c.j), c.answer) << c.name;
  }
}

TEST(ConvergenceTests, AverageDistanceToBest) {
  // Probes at (3, 4), (0, 0) and (3, 0); distances to the best probe are
  // summed and divided by (Np - 1) * Ldiag.
  Array2<Real> M;
  Array3<Real> R;
  const int16_t Np = 3, Nd = 2;
  M.Resize(1, Np, 0, 0);
  R.Resize(1, Np, 1, Nd, 0, 0);
  // The points form a 3-4-5 triangle, so all distances are whole numbers and the results can be
  // compared exactly.
  const Real xs[3][2] = {{3, 4}, {0, 0}, {3, 0}};
  for (int p = 1; p <= 3; ++p)
    for (int i = 1; i <= 2; ++i) R(p, i, 0) = xs[p - 1][i - 1];
  const Real Ldiag = 10;
  const int32_t j = 0;
  struct Case {
    const char* name;
    Real m1, m2, m3;
    Real davg;
  };
  // In the tie, probe 3 replaces probe 2 as the reference, giving 4 + 3 = 7 over 2 * 10. With NaN
  // in probe 1 no later fitness compares as better, so probe 1 stays the reference even though
  // probe 3 has 2.
  const Case cases[] = {
      {"probe 2 best", 0, 1, 0, (5 + 3) / 20.0L},
      {"probe 1 best", 1, 0, 0, (5 + 4) / 20.0L},
      {"tie goes to the higher probe", 0, 1, 1, (4 + 3) / 20.0L},
      {"NaN first fitness: probe 1 is the reference", NaN, 1, 2, (5 + 4) / 20.0L},
  };
  for (const Case& c : cases) {
    M(1, 0) = c.m1;
    M(2, 0) = c.m2;
    M(3, 0) = c.m3;
    EXPECT_EQ(AverageDistanceToBest(j, Np, Nd, M, R, Ldiag), c.davg) << c.name;
  }
}

TEST(ConvergenceTests, SpareRoutines) {
  History h(30, [](int32_t s) { return static_cast<Real>(s) * s; }, Constant);
  const int16_t Np = 2, Nd = 1;
  // Best fitness s^2: changes 2j-1 and 2j-3.
  const int32_t j4 = 4, j10 = 10;
  // Step 4 is answered with 1, not with the ratio 7/5 of its changes; at step 10 the ratio itself
  // comes back.
  EXPECT_EQ(FitnessChangeRatio(h.M, Np, j4), 1);
  EXPECT_EQ(FitnessChangeRatio(h.M, Np, j10), 19.0L / 17.0L);

  History flat(30, Constant, Constant);
  const int32_t Nt = 30;
  const Real zero = 0;
  const int32_t j19 = 19, j20 = 20;
  // This routine takes Nd before Np and R before M, the reverse of the tests above. Nd and Np have
  // the same type, so swapping them would compile unnoticed.
  EXPECT_EQ(TestSaturatedFitness10(j19, Nd, Np, Nt, zero, zero, zero, zero, zero, flat.R, flat.M), "NO");
  EXPECT_EQ(TestSaturatedFitness10(j20, Nd, Np, Nt, zero, zero, zero, zero, zero, flat.R, flat.M), "YES");
  // The fitness s^2 is still climbing at step 20, from 361 to 400 in the last step alone.
  EXPECT_EQ(TestSaturatedFitness10(j20, Nd, Np, Nt, zero, zero, zero, zero, zero, h.R, h.M), "NO");

  Array1<Real> V;
  V.Resize(1, 3);
  V(1) = 3;
  V(2) = 4;
  V(3) = 12;
  const int16_t two = 2, three = 3;
  // Only the first two elements count here: 9 + 16 = 25 gives 5, and the 12 is left out. With all
  // three, 25 + 144 = 169 gives 13.
  EXPECT_EQ(VectorNorm(V, two), 5);
  EXPECT_EQ(VectorNorm(V, three), 13);
}
