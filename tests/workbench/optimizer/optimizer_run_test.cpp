// Optimizer runs on small fixtures: placement, initial accelerations,
// retrieval, best-probe search, the acceleration law, the status lines, the
// Frep modes, the adaptive shrink and the early stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "optimizer/constants.h"
#include "optimizer/optimizer_run.h"
#include "platform/dialogs.h"

namespace {

// EXPECT_EQ fails when both sides are NaN, so tables that expect this value branch on std::isnan
// before comparing.
const Real NaN = std::numeric_limits<Real>::quiet_NaN();

// Every argument of one optimizer run, with a small default configuration.
struct RunArgs {
  // Nd, Np and Nt must be set before Size is called, because Size takes the array ranges from
  // them. Changing one later needs another Size, as the second run in StatusLines does.
  int16_t Nd = 1, Np = 2;
  int32_t Nt = 1;
  Real G = 1, DelT = 1, Alpha = 1, Beta = 1, Frep = 0.5L;
  Array3<Real> R, A;
  Array2<Real> M;
  Array1<Real> XiMin, XiMax;
  Real Ldiag = 1;
  std::string InitProbes = "UNIFORM ON-DIAGONAL", InitAccel = "ZERO", FrepMode = "FIXED";
  std::string FunctionName = "F1";
  int32_t LastStep = -1;
  std::string EarlyTerm = "NO";
  // Run leaves its results in these fields: tests read LastStep, BestFitness, Frep, XiMin and
  // XiMax afterwards. A second Run on the same object therefore starts from whatever the first one
  // left, unless the test sets the field again.
  Real BestFitness = 0;
  int16_t GammaIndex = 1, NGamma = 11;
  Real Gamma = 0, BestOverall = 0;
  std::string AdaptiveDS = "NO";
  int16_t NpNdMax = 8, NpNdMin = 2, RunNo = 1, TotRuns = 1;

  // Creates the arrays for Np, Nd, Nt and sets every bound to [lo, hi].
  void Size(Real lo, Real hi) {
    // Probes and dimensions count from 1, steps from 0, so Nt steps need Nt + 1 slots; step 0
    // holds the initial placement.
    R.Resize(1, Np, 1, Nd, 0, Nt);
    A.Resize(1, Np, 1, Nd, 0, Nt);
    // One fitness per probe and step, without a dimension index.
    M.Resize(1, Np, 0, Nt);
    XiMin.Resize(1, Nd);
    XiMax.Resize(1, Nd);
    for (int i = 1; i <= Nd; ++i) {
      XiMin(i) = lo;
      XiMax(i) = hi;
    }
  }
  void Run() {
    RunOptimizer(Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, XiMin, XiMax, Ldiag,
                 InitProbes, InitAccel, FrepMode, FunctionName, LastStep, EarlyTerm,
                 BestFitness, GammaIndex, NGamma, Gamma, BestOverall, AdaptiveDS, NpNdMax,
                 NpNdMin, RunNo, TotRuns);
  }
};

struct TextCall {
  int32_t x, y;
  std::string text;
};

// Installs a dialog layer that records progress-window text and input-box
// calls, answering input boxes with a fixed text.
struct FakeDialogs {
  // One entry per text call, in call order. Line depends on that order to find the entries of a
  // step.
  std::vector<TextCall> texts;
  std::vector<std::string> inputs;
  int redraws = 0;
  std::string answer;
  // The callbacks capture this, so the object must stay where it is and outlive the runs that
  // report to it. Copying or moving it would leave the layer pointing at the old object.
  FakeDialogs() {
    DialogLayer layer;
    layer.progress_text = [this](int32_t x, int32_t y, const std::string& t) {
      texts.push_back({x, y, t});
    };
    layer.progress_redraw = [this] { ++redraws; };
    layer.input_box = [this](const std::string& p, const std::string& t, const std::string& d) {
      // Prompt, title and default are joined into one string, so a single comparison covers all
      // three.
      inputs.push_back(p + "|" + t + "|" + d);
      return answer;
    };
    SetDialogLayer(layer);
  }
  // Installs an empty layer rather than the one that was there before. With two fakes in one scope
  // the later one receives the calls, and after its destruction the earlier one is no longer
  // connected.
  ~FakeDialogs() { SetDialogLayer(DialogLayer{}); }
  // The text written at (35, y) during step `step` (1-based) of a run.
  std::string Line(int step, int32_t y) const {
    // A step writes six texts, so step 12 owns entries 66 to 71. The lookup holds only for texts
    // recorded from a single run, since the count starts at the first entry.
    for (size_t k = size_t(step - 1) * 6; k < size_t(step) * 6 && k < texts.size(); ++k)
      if (texts[k].y == y) return texts[k].text;
    return "<none>";
  }
};

// Same 80-bit value (the padding bytes of a long double are not compared).
bool SameBits(Real a, Real b) { return std::memcmp(&a, &b, 10) == 0; }

// Compares the raw storage, so it is stricter than ==: +0 and -0 differ, while NaNs with the same
// bits match. Only the element counts are compared, not the index ranges.
template <class Arr>
bool SameArray(const Arr& a, const Arr& b) {
  if (a.v.size() != b.v.size()) return false;
  for (size_t k = 0; k < a.v.size(); ++k)
    if (!SameBits(a.v[k], b.v[k])) return false;
  return true;
}

}  // namespace

// The step is 1 at zero of either sign, and NaN gives 0. The acceleration law relies on this to
// drop the pull of less fit probes.
TEST(UnitStep, Values) {
  const struct {
    Real x, y;
  } cases[] = {{-1, 0}, {-0.0L, 1}, {0, 1}, {2.5L, 1}, {NaN, 0},
               {-std::numeric_limits<Real>::infinity(), 0},
               {std::numeric_limits<Real>::infinity(), 1}};
  for (const auto& tc : cases) EXPECT_EQ(UnitStep(tc.x), tc.y) << tc.x;
}

// Off its own axis, an on-axis probe sits at lo + Gamma (hi - lo): with Gamma 0.5 on axis 2 that
// is 10 + 0.5 * 10 = 15. With 5 probes on 2 axes each axis gets 2, and the fifth stays at the
// Gamma point (0, 10). In the grid cases 8 probes fill a 3 by 3 grid except its last point, while
// 12 use the same grid and leave three probes unplaced. Mode names are case-sensitive.
TEST(PlaceInitialProbes, DeterministicPlacements) {
  // Bounds [0, 1] on axis 1 and [10, 20] on axis 2; positions not written by
  // a placement keep the marker 7.
  struct Case {
    const char* mode;
    int16_t Np, Nd;
    Real Gamma;
    std::vector<std::vector<Real>> expected;  // per probe, coordinates 1..Nd
  };
  const Case cases[] = {
      {"UNIFORM ON-AXIS", 4, 2, 0.5L, {{0, 15}, {1, 15}, {0.5L, 10}, {0.5L, 20}}},
      {"UNIFORM ON-AXIS", 5, 2, 0, {{0, 10}, {1, 10}, {0, 10}, {0, 20}, {0, 10}}},
      {"UNIFORM ON-AXIS", 3, 1, 0.5L, {{0}, {0.5L}, {1}}},
      {"UNIFORM ON-DIAGONAL", 3, 2, 0, {{0, 10}, {0.5L, 15}, {1, 20}}},
      {"2D GRID", 8, 2, 0,
       {{0, 10}, {0, 15}, {0, 20}, {0.5L, 10}, {0.5L, 15}, {0.5L, 20}, {1, 10}, {1, 15}}},
      {"2D GRID", 12, 2, 0,
       {{0, 10}, {0, 15}, {0, 20}, {0.5L, 10}, {0.5L, 15}, {0.5L, 20}, {1, 10}, {1, 15},
        {1, 20}, {7, 7}, {7, 7}, {7, 7}}},
      {"2D GRID", 4, 1, 0, {{0}, {0}, {1}, {1}}},
      {"uniform on-axis", 2, 2, 0, {{7, 7}, {7, 7}}},
  };
  for (const Case& tc : cases) {
    Array3<Real> R;
    Array1<Real> lo, hi;
    // Step 1 is allocated as well, so that a placement writing beyond step 0 would overwrite the
    // marker there.
    R.Resize(1, tc.Np, 1, tc.Nd, 0, 1);
    for (Real& v : R.v) v = 7;
    lo.Resize(1, tc.Nd);
    hi.Resize(1, tc.Nd);
    for (int i = 1; i <= tc.Nd; ++i) {
      lo(i) = i == 1 ? 0 : 10;
      hi(i) = i == 1 ? 1 : 20;
    }
    const int32_t Nt = 1;
    const std::string mode = tc.mode;
    PlaceInitialProbes(tc.Np, tc.Nd, Nt, lo, hi, R, mode, tc.Gamma);
    for (int p = 1; p <= tc.Np; ++p) {
      for (int i = 1; i <= tc.Nd; ++i) {
        EXPECT_EQ(R(p, i, 0), tc.expected[p - 1][i - 1])
            << tc.mode << " Np=" << tc.Np << " probe " << p << " coordinate " << i;
      }
      EXPECT_EQ(R(p, 1, 1), 7) << "step 1 untouched";
    }
  }
}

// Np / Nd = 1 leaves a single probe on each axis and no interval to space by, which makes the
// coordinate along the probe's own axis NaN. The other coordinate is still the Gamma point, 0 +
// 0.5 * 1 = 0.5. ShrinkSkippedWhileNoBestProbeIsKnown uses this to get a run with nothing but NaN
// fitness.
TEST(PlaceInitialProbes, OneProbePerAxisGivesNaN) {
  Array3<Real> R;
  Array1<Real> lo, hi;
  const int16_t Np = 2, Nd = 2;
  const int32_t Nt = 0;
  R.Resize(1, Np, 1, Nd, 0, Nt);
  lo.Resize(1, Nd);
  hi.Resize(1, Nd);
  lo(1) = lo(2) = 0;
  hi(1) = hi(2) = 1;
  const Real Gamma = 0.5L;
  PlaceInitialProbes(Np, Nd, Nt, lo, hi, R, "UNIFORM ON-AXIS", Gamma);
  EXPECT_TRUE(std::isnan(R(1, 1, 0)));
  EXPECT_EQ(R(1, 2, 0), 0.5L);
  EXPECT_TRUE(std::isnan(R(2, 2, 0)));
}

TEST(PlaceInitialProbes, RandomStaysInsideBoundsAndFollowsTheStream) {
  Array3<Real> R1, R2;
  Array1<Real> lo, hi;
  const int16_t Np = 20, Nd = 3;
  const int32_t Nt = 0;
  R1.Resize(1, Np, 1, Nd, 0, Nt);
  R2.Resize(1, Np, 1, Nd, 0, Nt);
  lo.Resize(1, Nd);
  hi.Resize(1, Nd);
  for (int i = 1; i <= Nd; ++i) {
    // The ranges differ per axis, [-1, 2], [-2, 4] and [-3, 6], so using the bounds of the wrong
    // axis would show.
    lo(i) = -i;
    hi(i) = 2 * i;
  }
  const Real Gamma = 0;
  SeedRandom(1234.5L);
  PlaceInitialProbes(Np, Nd, Nt, lo, hi, R1, "RANDOM", Gamma);
  // Seeding again restarts the same stream; without it the loop below would draw different numbers
  // and could not reproduce R1.
  SeedRandom(1234.5L);
  const Real zero = 0, one = 1;
  for (int p = 1; p <= Np; ++p)
    for (int i = 1; i <= Nd; ++i) R2(p, i, 0) = lo(i) + (hi(i) - lo(i)) * RandomBetween(zero, one);
  EXPECT_TRUE(SameArray(R1, R2)) << "one draw per coordinate, probe outer, dimension inner";
  for (int p = 1; p <= Np; ++p)
    for (int i = 1; i <= Nd; ++i) {
      EXPECT_GE(R1(p, i, 0), lo(i));
      EXPECT_LT(R1(p, i, 0), hi(i));
    }
}

// The limits 0.001 and 10 are themselves accepted. An empty answer or one out of range falls back
// to 0.5 and is not clamped: 10.5 gives 0.5, not 10. Text after a leading number is ignored, so "
// 2.5 m/s" reads as 2.5.
TEST(SetInitialAcceleration, FixedAnswers) {
  const struct {
    const char* answer;
    Real value;
  } cases[] = {{"3", 3}, {"0.001", 0.001L}, {"10", 10}, {"", 0.5L},
               {"0.0005", 0.5L}, {"10.5", 0.5L}, {"-2", 0.5L}, {" 2.5 m/s", 2.5L}};
  for (const auto& tc : cases) {
    FakeDialogs dialogs;
    dialogs.answer = tc.answer;
    Array3<Real> A;
    const int16_t Np = 2, Nd = 2;
    A.Resize(1, Np, 1, Nd, 0, 1);
    const Real amaxRandom = 2, amaxFixed = 10;
    SetInitialAcceleration(Np, Nd, A, "FIXED", amaxRandom, amaxFixed);
    // The user is asked once for all 2 x 2 components, not once per probe. The assertion also
    // keeps inputs[0] valid below.
    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0],
              "Fixed Initial Probe\rAcceleration? [0.001-10]|PROBES' INITIAL ACCELERATION|0.5");
    for (int p = 1; p <= Np; ++p)
      for (int i = 1; i <= Nd; ++i) EXPECT_EQ(A(p, i, 0), tc.value) << '"' << tc.answer << '"';
  }
}

TEST(SetInitialAcceleration, ZeroRandomAndUnknownModes) {
  Array3<Real> A;
  const int16_t Np = 10, Nd = 2;
  A.Resize(1, Np, 1, Nd, 0, 0);
  const Real amaxRandom = 2, amaxFixed = 10;
  // The marker shows that "Zero", which differs from the mode only in case, writes nothing. This
  // call has to come before "ZERO", which overwrites the marker.
  for (Real& v : A.v) v = 7;
  SetInitialAcceleration(Np, Nd, A, "Zero", amaxRandom, amaxFixed);
  for (Real v : A.v) EXPECT_EQ(v, 7);
  SetInitialAcceleration(Np, Nd, A, "ZERO", amaxRandom, amaxFixed);
  for (Real v : A.v) EXPECT_EQ(v, 0);
  // Random accelerations lie in [0, amaxRandom), so they are never negative.
  SetInitialAcceleration(Np, Nd, A, "RANDOM", amaxRandom, amaxFixed);
  for (Real v : A.v) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 2);
  }
}

// A probe below goes to lo + Frep (x0 - lo), here 0 + 0.5 * 4 = 2; one above goes to hi - Frep (hi
// - x0), here 10 - 0.5 * 6 = 7. The bounds are handled one after the other, lower first. With x0 =
// 14 and Frep 0.9 the lower one gives 12.6, which is above 10, so the upper one then gives 10 +
// 0.9 * 4 = 13.6.
TEST(RetrieveErrantProbes, Cases) {
  // Bounds [0, 10]; x is the new coordinate, x0 the previous one.
  const struct {
    const char* name;
    Real x, x0, Frep, expected;
  } cases[] = {
      {"inside stays", 5, 4, 0.5L, 5},
      {"on a bound stays", 10, 4, 0.5L, 10},
      {"below: toward x0 from the lower bound", -2, 4, 0.5L, 2},
      {"above: toward x0 from the upper bound", 12, 4, 0.5L, 7},
      {"NaN counts as below", NaN, 4, 0.25L, 1},
      {"x0 outside a shrunk space can stay outside", -1, 14, 0.9L, 13.6L},
      {"Frep 0 puts it on the bound", 15, 4, 0, 10},
  };
  for (const auto& tc : cases) {
    Array3<Real> R;
    Array2<Real> M;
    Array1<Real> lo, hi;
    const int16_t Np = 1, Nd = 1;
    const int32_t j = 1;
    R.Resize(1, Np, 1, Nd, 0, 1);
    M.Resize(1, Np, 0, 1);
    lo.Resize(1, 1);
    hi.Resize(1, 1);
    lo(1) = 0;
    hi(1) = 10;
    R(1, 1, 0) = tc.x0;
    R(1, 1, 1) = tc.x;
    RetrieveErrantProbes(Np, Nd, j, lo, hi, R, M, "FIXED", tc.Frep);
    EXPECT_EQ(R(1, 1, 1), tc.expected) << tc.name;
    // The previous position is only an input to the retrieval and must keep its value.
    EXPECT_EQ(R(1, 1, 0), tc.x0) << tc.name;
  }
}

// Ties go to the later candidate, which is why equal fitness everywhere yields probe 3 at step 2.
// The search starts from probe 1 at step 0; if that fitness is NaN every comparison with it is
// false, so best becomes NaN and the probe and step are not assigned.
TEST(FindBestProbe, ScanOrderAndNaN) {
  Array2<Real> M;
  const int16_t Np = 3;
  M.Resize(1, Np, 0, 2);
  const struct {
    const char* name;
    Real m[3][3];  // [step][probe]
    int32_t j;
    Real best;
    int16_t probe;
    int32_t step;
  } cases[] = {
      {"equal everywhere: highest probe, latest step", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2, 1, 3, 2},
      {"earlier maximum beats later smaller values", {{1, 5, 1}, {2, 2, 2}, {3, 4, 0}}, 2, 5, 2, 0},
      {"only steps up to j are read", {{1, 0, 0}, {0, 2, 0}, {9, 9, 9}}, 1, 2, 2, 1},
      {"NaN elsewhere is never chosen", {{1, NaN, 0}, {NaN, 3, NaN}, {0, 0, 0}}, 2, 3, 2, 1},
      {"NaN first fitness: nothing is taken", {{NaN, 5, 6}, {7, 8, 9}, {0, 0, 0}}, 2, NaN, 77, 88},
  };
  for (const auto& tc : cases) {
    // The table is written step by step with probes counted from 0, while M takes the probe first
    // and counts it from 1.
    for (int s = 0; s <= 2; ++s)
      for (int p = 1; p <= Np; ++p) M(p, s) = tc.m[s][p - 1];
    // Starting values that differ from every expected result except in the last case, where 77 and
    // 88 must survive.
    Real best = -1;
    int16_t probe = 77;
    int32_t step = 88;
    FindBestProbe(M, Np, tc.j, best, probe, step);
    if (std::isnan(tc.best)) {
      EXPECT_TRUE(std::isnan(best)) << tc.name;
    } else {
      EXPECT_EQ(best, tc.best) << tc.name;
    }
    EXPECT_EQ(probe, tc.probe) << tc.name;
    EXPECT_EQ(step, tc.step) << tc.name;
  }
}

// The fitness values are -1 and -9. With Alpha 2 the pull on probe 2 is -2 * 64 / 2 = -64; with
// Beta 2 it is -2 * 8 / 4 = -4; with Alpha -1 it is -2 * (1/8) / 2 = -0.125. With Alpha 0 the
// fitness factor is 1 even for a less fit probe, so probe 1 is pulled by 2 / 2 = 1.
TEST(RunOptimizer, TwoProbeStepsByHand) {
  // Probes at 1 and 3 on [1, 3] with F1 (-x^2): probe 1 is fitter by 8.
  // Step 1: nothing moves; probe 2 is pulled by ((1 - 3) G) 8^Alpha / 2^Beta.
  // Step 2 (Alpha = Beta = 1): probe 2 moves to 3 - 4 = -1, below the bound,
  // and is retrieved to 1 + 0.5 (3 - 1) = 2.
  const struct {
    Real Alpha, Beta;
    Real a1, a2;  // A(1, 1, 1), A(2, 1, 1)
  } cases[] = {
      {1, 1, 0, -8},
      {2, 1, 0, -64},
      {1, 2, 0, -4},
      {0, 1, 1, -1},  // Alpha 0: every other probe attracts
      {-1, 1, NaN, -0.125L},  // Alpha < 0: a probe that is not fitter gives NaN
  };
  for (const auto& tc : cases) {
    RunArgs run;
    run.Nt = 2;
    run.Alpha = tc.Alpha;
    run.Beta = tc.Beta;
    run.Size(1, 3);
    run.Run();
    // Positions at step 1 come from the accelerations of step 0, which are zero here, so both
    // probes are still at their starting points.
    EXPECT_EQ(run.R(1, 1, 1), 1);
    EXPECT_EQ(run.R(2, 1, 1), 3);
    if (std::isnan(tc.a1)) {
      EXPECT_TRUE(std::isnan(run.A(1, 1, 1)));
    } else {
      EXPECT_EQ(run.A(1, 1, 1), tc.a1) << "Alpha " << tc.Alpha << " Beta " << tc.Beta;
    }
    EXPECT_EQ(run.A(2, 1, 1), tc.a2) << "Alpha " << tc.Alpha << " Beta " << tc.Beta;
    if (tc.Alpha == 1 && tc.Beta == 1) {
      // The move is half the acceleration times DelT squared, hence 3 + 0.5 * -8 = -1 before
      // retrieval. At 2 the fitness is -4, the gap to probe 1 is 3 and the distance 1, so the new
      // acceleration is (1 - 2) * 3 / 1 = -3.
      EXPECT_EQ(run.R(2, 1, 2), 2);
      EXPECT_EQ(run.M(2, 2), -4);
      EXPECT_EQ(run.A(2, 1, 2), -3);
      EXPECT_EQ(run.BestFitness, -1);
      EXPECT_EQ(run.LastStep, 2);
    }
  }
}

// On-axis placement gives 8 / 3 = 2 probes to each axis, so probes 7 and 8 both stay at the Gamma
// point (0, 0, 0). Their distance is zero, and with Beta 2 their mutual term is 0/0, which is
// where the NaN case comes from.
TEST(RunOptimizer, AccelerationsFollowTheLawTermByTerm) {
  // Every A(p, i, j) of a run equals the sum over k = 1..Np, k != p, in
  // ascending k, of ((R(k,i,j) - R(p,i,j)) G) (UnitStep(dM) dM)^Alpha / D^Beta,
  // bit for bit, NaN included.
  const struct {
    const char* name;
    const char* place;
    Real G, Alpha, Beta;
  } cases[] = {
      {"random probes", "RANDOM", 2, 2, 2},
      {"coincident probes 7 and 8", "UNIFORM ON-AXIS", 2, 2, 2},
      {"Alpha 0", "RANDOM", 1.5L, 0, 1},
      {"Alpha below 0", "RANDOM", 1, -1, 2},
      {"fractional exponents", "RANDOM", 0.75L, 0.5L, 1.5L},
      {"G 0", "UNIFORM ON-AXIS", 0, 2, 2},
  };
  for (const auto& tc : cases) {
    SeedRandom(99);
    RunArgs run;
    run.Nd = 3;
    run.Np = 8;
    run.Nt = 6;
    run.G = tc.G;
    run.Alpha = tc.Alpha;
    run.Beta = tc.Beta;
    run.InitProbes = tc.place;
    run.InitAccel = "RANDOM";
    run.Gamma = 0.5L;
    run.Size(-3, 3);
    run.Run();
    // Starts at step 1 because the accelerations of step 0 are the random initial ones, not
    // results of the law.
    for (int32_t j = 1; j <= run.Nt; ++j) {
      for (int16_t p = 1; p <= run.Np; ++p) {
        for (int16_t i = 1; i <= run.Nd; ++i) {
          Real sum = 0;
          for (int16_t k = 1; k <= run.Np; ++k) {
            // A probe paired with itself has distance 0 and would turn the sum into NaN for
            // positive Beta.
            if (k == p) continue;
            const Real dM = run.M(k, j) - run.M(p, j);
            Real squares = 0;
            for (int16_t l = 1; l <= run.Nd; ++l) {
              const Real d = run.R(k, l, j) - run.R(p, l, j);
              squares += d * d;
            }
            // The grouping matters: multiplying by G first, then by the power, then dividing,
            // rounds in a fixed way. An algebraically equal form could differ in the last bit and
            // fail the comparison.
            sum += ((run.R(k, i, j) - run.R(p, i, j)) * tc.G) *
                   Power(UnitStep(dM) * dM, tc.Alpha) / Power(Sqrt(squares), tc.Beta);
          }
          const Real a = run.A(p, i, j);
          // Two NaNs may carry different bits, so they are matched by kind; everything else must
          // agree bit for bit.
          EXPECT_TRUE((std::isnan(a) && std::isnan(sum)) || SameBits(a, sum))
              << tc.name << ": step " << j << " probe " << p << " component " << i << ": " << a
              << " vs " << sum;
        }
      }
    }
  }
}

TEST(RunOptimizer, CoincidentProbesGiveNaNAccelerationThatRetrievalCatches) {
  // No placement ("NONE"): both probes stay at the origin, so D = 0 and the
  // term is 0/0 with Beta > 0; the NaN move then counts as below the bound.
  RunArgs run;
  run.Nd = 2;
  run.Nt = 2;
  // Neither "NONE" selects anything: the positions keep the zeros they have after Size, and every
  // fitness is 0.
  run.InitProbes = "NONE";
  run.FunctionName = "NONE";
  run.Size(-1, 1);
  run.Run();
  EXPECT_TRUE(std::isnan(run.A(1, 1, 1)));
  EXPECT_TRUE(std::isnan(run.A(2, 2, 1)));
  EXPECT_EQ(run.R(1, 1, 2), -0.5L);  // -1 + 0.5 (0 - -1)
}

// With no steps to scan, BestFitness is the fitness of probe 1 at step 0, even though probe 2 is
// fitter.
TEST(RunOptimizer, ZeroStepsTakesProbeOnesFitness) {
  RunArgs run;
  run.Nt = 0;
  run.Size(-3, -1);  // probe 1 at -3 (-9), probe 2 at -1 (-1)
  run.Run();
  EXPECT_EQ(run.LastStep, 0);
  EXPECT_EQ(run.BestFitness, -9);
  EXPECT_EQ(run.M(2, 0), -1);
}

TEST(RunOptimizer, StatusLines) {
  FakeDialogs dialogs;
  RunArgs run;
  run.Nd = 2;
  run.Np = 4;
  run.Nt = 500;
  // Chosen to show the rounding of the printed numbers: G 2.000049 prints as 2, Gamma 0.123456 as
  // .1235 and the overall best -0.123456789 as -.12345679. The zero before the decimal point is
  // dropped.
  run.G = 2.000049L;
  run.Alpha = 1.5L;
  run.Frep = 0.55L;
  run.Gamma = 0.123456L;
  run.RunNo = 3;
  run.TotRuns = 44;
  run.BestOverall = -0.123456789L;
  // With every fitness equal, the tie rule of FindBestProbe makes the best probe the last one at
  // the current step, hence probe 4 at step 12 below. The constant best fitness also saturates,
  // which ends the run at step 60 of 500.
  run.FunctionName = "NONE";  // every fitness 0
  run.EarlyTerm = "YES";
  run.Size(0, 1);
  run.Run();
  ASSERT_EQ(run.LastStep, 60);
  ASSERT_EQ(dialogs.texts.size(), 6u * 60);
  EXPECT_EQ(dialogs.redraws, 60);
  const std::string b10(10, ' '), b15(15, ' ');
  EXPECT_EQ(dialogs.Line(12, 15), "Run #3/44, Step #12/500, Frep=.55" + b10);
  EXPECT_EQ(dialogs.Line(12, 35), "Gamma=.1235, Np/Nd=2" + b10);
  EXPECT_EQ(dialogs.Line(12, 55), "G=2, Alpha=1.5" + b10);
  EXPECT_EQ(dialogs.Line(12, 75), "Best Fitness This Run = 0 @ Probe #4, Step #12" + b15);
  EXPECT_EQ(dialogs.Line(12, 95), "Best Fitness Overall = -.12345679" + b15);
  EXPECT_EQ(dialogs.Line(12, 115), "Osc Davg? NO,  Sat Davg? NO,  Sat Fitness? NO" + b10);
  EXPECT_EQ(dialogs.Line(60, 115), "Osc Davg? NO,  Sat Davg? YES,  Sat Fitness? YES" + b10);
  for (size_t k = 0; k < dialogs.texts.size(); ++k) {
    EXPECT_EQ(dialogs.texts[k].x, 35);
    EXPECT_EQ(dialogs.texts[k].y, int32_t(15 + 20 * (k % 6)));
  }

  // This fake replaces the first one, so its texts start again at step 1. In run 1 there is no
  // earlier result to report, and the overall line shows N/A whatever BestOverall holds.
  FakeDialogs first;
  run.RunNo = 1;
  run.Nt = 1;
  // Nt has changed from 500 to 1, so the arrays are sized again.
  run.Size(0, 1);
  run.Run();
  EXPECT_EQ(first.Line(1, 95), "Best Fitness Overall = N/A @ Run #1" + b15);
}

// Frep grows by 0.05 after each step and returns to 0.05 once it exceeds 1. From 0.5 the repeated
// additions land slightly above 1, so .95 is followed by .05; from 0.9 two additions give exactly
// 1, which is not above the limit. Step 1 shows the starting value because the change comes after
// the status line.
TEST(RunOptimizer, FrepVariableSequence) {
  const struct {
    Real start;
    std::vector<std::string> shown;  // Frep text of steps 1, 2, ...
  } cases[] = {
      {0.5L, {".5", ".55", ".6", ".65", ".7", ".75", ".8", ".85", ".9", ".95", ".05", ".1"}},
      {0.9L, {".9", ".95", "1", ".05", ".1"}},
  };
  for (const auto& tc : cases) {
    FakeDialogs dialogs;
    RunArgs run;
    run.Nt = static_cast<int32_t>(tc.shown.size());
    run.Frep = tc.start;
    run.FrepMode = "VARIABLE";
    run.Size(0, 1);
    run.Run();
    for (size_t s = 0; s < tc.shown.size(); ++s) {
      const std::string line = dialogs.Line(int(s + 1), 15);
      // The Frep text is the last item on its line, so everything after the five characters of
      // "Frep=" is the number and its padding.
      EXPECT_EQ(line.substr(line.find("Frep=") + 5), tc.shown[s] + std::string(10, ' '))
          << "start " << tc.start << " step " << s + 1;
    }
  }
  // The third value from 0.9 is exactly 1 and is kept.
  RunArgs run;
  // Two steps make two changes, 0.9 to 0.95 to 1, so the field ends on the value a third step
  // would have used.
  run.Nt = 2;
  run.Frep = 0.9L;
  run.FrepMode = "VARIABLE";
  run.Size(0, 1);
  run.Run();
  EXPECT_EQ(run.Frep, 1.0L);
}

TEST(RunOptimizer, FrepFixedAndRandomModes) {
  RunArgs run;
  run.Nt = 20;
  run.FrepMode = "Variable";  // not a mode: unchanged
  run.Size(0, 1);
  run.Run();
  EXPECT_EQ(run.Frep, 0.5L);
  // The first run left Frep at 0.5, so any other value after this one comes from the random mode.
  run.FrepMode = "RANDOM";
  SeedRandom(42);
  run.Run();
  EXPECT_GE(run.Frep, 0);
  EXPECT_LT(run.Frep, 1);
  EXPECT_NE(run.Frep, 0.5L);
}

// None of the modes chosen here draws random numbers, so no seeding is needed. A difference
// between the two runs would mean that state carried over from the first or that a value was read
// before it was set.
TEST(RunOptimizer, SameInputsGiveBitIdenticalArrays) {
  RunArgs a, b;
  for (RunArgs* r : {&a, &b}) {
    r->Nd = 2;
    r->Np = 8;
    r->Nt = 40;
    r->G = 2;
    r->Alpha = 2;
    r->Beta = 2;
    r->InitProbes = "UNIFORM ON-AXIS";
    r->Gamma = 0.3L;
    r->FrepMode = "VARIABLE";
    r->FunctionName = "GP";
    r->AdaptiveDS = "YES";
    r->Size(-2, 2);
    r->Run();
  }
  EXPECT_TRUE(SameArray(a.R, b.R));
  EXPECT_TRUE(SameArray(a.A, b.A));
  EXPECT_TRUE(SameArray(a.M, b.M));
  EXPECT_TRUE(SameBits(a.BestFitness, b.BestFitness));
  // The bounds are compared too because the adaptive shrink changes them during these 40 steps.
  EXPECT_TRUE(SameArray(a.XiMin, b.XiMin));
}

// The bounds go from [-4, 2] to [-4 + 3/2, 2 - 3/2] = [-2.5, 0.5], then to [-2.5 + 1.5/2, 0.5 -
// 1.5/2] = [-1.75, -0.25]. Frep 1 matters as much as G 0: a probe left outside is retrieved to lo
// + 1 * (x0 - lo) = x0, its old place. A smaller Frep would pull it inward.
TEST(RunOptimizer, AdaptiveShrinkEveryThirtySteps) {
  // G = 0 and Frep = 1: probes at -4, -1 and 2 never move, even outside
  // shrunk bounds; the best is probe 2 at -1 and the bounds move halfway
  // toward it at steps 30 and 60.
  const struct {
    int32_t Nt;
    std::string AdaptiveDS;
    Real lo, hi;
  } cases[] = {
      {29, "YES", -4, 2},
      {30, "YES", -2.5L, 0.5L},
      {59, "YES", -2.5L, 0.5L},
      {60, "YES", -1.75L, -0.25L},
      {60, "yes", -4, 2},
  };
  for (const auto& tc : cases) {
    RunArgs run;
    run.Np = 3;
    run.Nt = tc.Nt;
    run.G = 0;
    run.Frep = 1;
    run.AdaptiveDS = tc.AdaptiveDS;
    run.Size(-4, 2);
    run.Run();
    EXPECT_EQ(run.XiMin(1), tc.lo) << "Nt " << tc.Nt;
    EXPECT_EQ(run.XiMax(1), tc.hi) << "Nt " << tc.Nt;
  }
}

TEST(RunOptimizer, ShrinkSkippedWhileNoBestProbeIsKnown) {
  // One probe per axis places a NaN coordinate, so every fitness is NaN and
  // no best probe is ever chosen.
  FakeDialogs dialogs;
  RunArgs run;
  run.Np = 1;
  run.Nt = 30;
  run.InitProbes = "UNIFORM ON-AXIS";
  run.AdaptiveDS = "YES";
  run.Size(-1, 1);
  run.Run();
  EXPECT_TRUE(std::isnan(run.M(1, 30)));
  EXPECT_EQ(run.XiMin(1), -1);
  EXPECT_EQ(run.XiMax(1), 1);
  // Probe 0 and step 0 stand for no best probe. Probes count from 1, so a shrink toward probe 0
  // would read a position outside the array; that is why it has to be skipped.
  EXPECT_NE(dialogs.Line(30, 75).find("@ Probe #0, Step #0"), std::string::npos);
}

TEST(RunOptimizer, EarlyTermination) {
  // G = 0 and Frep = 1: nothing moves, the best fitness saturates; the first
  // possible stop is step 60. Steps after the stop keep what was there.
  const struct {
    std::string EarlyTerm, AdaptiveDS;
    int32_t last;
    Real lo;
  } cases[] = {
      {"YES", "NO", 60, -4},
      {"NO", "NO", 70, -4},
      {"YES", "YES", 60, -1.75L},  // shrinks at step 60, then stops
  };
  for (const auto& tc : cases) {
    RunArgs run;
    run.Np = 3;
    run.Nt = 70;
    run.G = 0;
    run.Frep = 1;
    run.EarlyTerm = tc.EarlyTerm;
    run.AdaptiveDS = tc.AdaptiveDS;
    run.Size(-4, 2);
    // Must follow Size and precede Run: the marker then survives only in steps the run never
    // reached.
    for (Real& v : run.M.v) v = 42;
    run.Run();
    EXPECT_EQ(run.LastStep, tc.last);
    // In the third case the bound has moved at steps 30 and 60, from -4 to -2.5 to -1.75. The
    // shrink therefore comes before the stop check within a step; the other order would leave
    // -2.5.
    EXPECT_EQ(run.XiMin(1), tc.lo);
    EXPECT_EQ(run.M(1, tc.last), -16);
    // A run that reaches step 70 has no later slot in M to look at.
    if (tc.last < 70) {
      EXPECT_EQ(run.M(1, tc.last + 1), 42);
    }
  }
}

TEST(RunOptimizer, InitialPictureOnlyForTwoDimensions) {
  struct Call {
    int16_t x, y, w, h;
    Real r11, r12;
    Real frep, gamma;
    std::string name, mode;
  };
  // The callback below writes to this local vector by reference, so the global hook must be
  // cleared before the test returns.
  std::vector<Call> calls;
  InitialProbePicture = [&](int16_t x, int16_t y, int16_t w, int16_t h, Array3<Real>& R,
                            const int16_t&, const int32_t&, Array1<Real>&, Array1<Real>&,
                            const Real& Frep, const std::string& FunctionName,
                            const std::string& FrepMode, const Real& Gamma) {
    calls.push_back({x, y, w, h, R(1, 1, 0), R(1, 2, 0), Frep, Gamma, FunctionName, FrepMode});
  };
  DialogLayer layer;
  // A fixed desktop size makes the window geometry predictable: x is a tenth of the width, y a
  // quarter of the height, and both sides are 0.6 of the height, so the window is square.
  layer.desktop_size = [](int32_t& w, int32_t& h) {
    w = 1366;
    h = 768;
  };
  SetDialogLayer(layer);
  for (int16_t nd : {1, 2, 3}) {
    RunArgs run;
    run.Nd = nd;
    run.Np = 4;
    run.Gamma = 0.25L;
    run.FrepMode = "VARIABLE";
    run.Size(1, 3);
    run.Run();
  }
  SetDialogLayer(DialogLayer{});
  InitialProbePicture = nullptr;
  // Three runs with 1, 2 and 3 dimensions must give one call. Stopping here also avoids indexing
  // an empty vector.
  ASSERT_EQ(calls.size(), 1u);
  // 136.6 -> 137, 192, 460.8 -> 461.
  EXPECT_EQ(calls[0].x, 137);
  EXPECT_EQ(calls[0].y, 192);
  EXPECT_EQ(calls[0].w, 461);
  EXPECT_EQ(calls[0].h, 461);
  EXPECT_EQ(calls[0].r11, 1);
  EXPECT_EQ(calls[0].r12, 1);
  // Still the starting value, since the picture is drawn before the variable mode first changes
  // Frep.
  EXPECT_EQ(calls[0].frep, 0.5L);
  EXPECT_EQ(calls[0].gamma, 0.25L);
  EXPECT_EQ(calls[0].name, "F1");
  EXPECT_EQ(calls[0].mode, "VARIABLE");
}

TEST(RunOptimizer, SmoothFunctionApproachesItsMaximum) {
  // Goldstein-Price (negated): largest value -3 at (0, -1).
  FakeDialogs dialogs;
  RunArgs run;
  run.Nd = 2;
  run.Np = 24;
  run.Nt = 200;
  run.G = 2;
  run.Alpha = 2;
  run.Beta = 2;
  run.InitProbes = "UNIFORM ON-AXIS";
  // The two probe lines cross at -2 + 0.1 * 4 = -1.6 on each axis, so neither starts on a
  // coordinate of the maximum at (0, -1).
  run.Gamma = 0.1L;
  run.FrepMode = "VARIABLE";
  run.FunctionName = "GP";
  run.Size(-2, 2);
  run.Run();
  Real previous = -std::numeric_limits<Real>::infinity();
  for (int32_t j = 1; j <= run.LastStep; ++j) {
    const std::string line = dialogs.Line(j, 75);
    // Reads the number between the first equals sign and the "@" of the best-fitness line.
    const Real shown = ReadNumber(line.substr(line.find('=') + 1));
    // The best covers all steps so far, so it can stay equal but not fall. Starting previous at
    // minus infinity lets the first step pass.
    EXPECT_GE(shown, previous) << "step " << j;
    previous = shown;
  }
  // The result must come within 0.01 of the maximum, and it cannot exceed it.
  EXPECT_GT(run.BestFitness, -3.01L);
  EXPECT_LE(run.BestFitness, -3);
}
