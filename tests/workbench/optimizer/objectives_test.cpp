// Objectives through the key dispatcher: each function at its best point and
// at points that tell its own form from the published one, the keys that
// select nothing, the penalty term, the foxhole grid and the random member F7.
// Expected values were worked out by hand or at 40 digits from the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "optimizer/antenna_problems.h"
#include "optimizer/benchmark_suite.h"
#include "optimizer/constants.h"
#include "optimizer/objectives.h"
#include "optimizer/objectives_powers.h"

namespace {

// Coordinate that fills every slot of the probe array but the evaluated one,
// so that reading the wrong probe or step shows.
const Real kElsewhere = 1234.5L;

// Evaluates key at point x as probe 2 of 3 at step 1 of 0..2, with Nd the
// number of coordinates unless nd is given.
Real Eval(const std::string& key, const std::vector<Real>& x, int nd = -1) {
  int16_t Nd = static_cast<int16_t>(nd < 0 ? int(x.size()) : nd);
  Array3<Real> R;
  const int dims = int(x.size()) > 0 ? int(x.size()) : 1;
  R.Resize(1, 3, 1, dims, 0, 2);
  for (Real& v : R.v) v = kElsewhere;
  for (int i = 1; i <= int(x.size()); ++i) R(2, i, 1) = x[size_t(i - 1)];
  int16_t p = 2;
  int32_t j = 1;
  std::string name = key;
  return ObjectiveFunction(R, Nd, p, j, name);
}

class Objectives : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMathConstants();
    InitFieldConstants();
    InitUnitConstants();
    FillFoxholeA();
  }
};

struct ValueCase {
  const char* key;
  std::vector<Real> x;
  Real want;
};

// Relative tolerance, or absolute where the expected value is (nearly) zero.
const Real kTol = 1e-15L;

void ExpectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& k : cases) {
    const Real got = Eval(k.key, k.x);
    const Real scale = std::fabs(k.want) > 1 ? std::fabs(k.want) : 1;
    EXPECT_LE(std::fabs(got - k.want), kTol * scale)
        << k.key << " at x1 = " << static_cast<double>(k.x.empty() ? 0 : k.x[0])
        << ": got " << static_cast<double>(got) << ", want " << static_cast<double>(k.want);
  }
}

TEST_F(Objectives, NamedFunctions) {
  const Real g = 75.123L;
  ExpectValues({
      {"ParrottF4", {0.08L}, 0.9998668563559763583310362L},
      {"ParrottF4", {0}, 0.1234885606038154502371215L},
      // Below 0 the exponent 0.75 is rounded to 1.
      {"ParrottF4", {-0.5L}, 0.06594887167989163810000709L},
      {"ParrottF4", {0.3L}, 0.06575933464158631131238199L},
      {"SGO", {1, 1}, 29},
      {"SGO", {-2.903534L, -2.903534L}, 130.5328568150856085120153L},
      {"SGO", {0.5L, -3}, 68.1875L},
      {"GP", {0, -1}, -3},
      {"GP", {0, 0}, -600},
      {"GP", {1.5L, -0.25L}, -1054.9564361572265625L},
      // Two dimensions: the plateau is moved to (75, 35).
      {"STEP", {75, 35}, 0},
      {"STEP", {74.5L, 35.49L}, 0},
      {"STEP", {0, 0}, -6850},
      {"STEP", {0, 0, 0}, 0},
      {"STEP", {75, 35, 0}, -6850},
      {"STEP", {-1.5L, 2.49L, 0.7L}, -6},
      {"SCHWEFEL_226", {420.9687L, 420.9687L}, 837.9657745443250131723722L},
      {"SCHWEFEL_226", {-300.5L, 12.25L, 7}, 299.0592787667895427295811L},
      {"COLVILLE", {1, 1, 1, 1}, 0},
      {"COLVILLE", {0, 0, 0, 0}, -42},
      {"GRIEWANK", {g, g, g}, 0},
      {"GRIEWANK", {0, 0}, -4.744708634939844224561659L},
      {"GRIEWANK", {70, 80, 75}, -1.392062499910700995766879L},
      {"HIMMELBLAU", {3, 2}, 200},
      {"HIMMELBLAU", {0, 0}, 30},
  });
}

TEST_F(Objectives, SuiteMembersOfAnyDimension) {
  ExpectValues({
      {"F1", {0, 0, 0}, 0},
      {"F1", {1, 2, -3}, -14},
      {"F2", {0, 0}, 0},
      {"F2", {1, -2, 3}, -12},
      {"F3", {0, 0}, 0},
      {"F3", {1, 2, 3}, -46},
      {"F4", {0, 0}, 0},
      {"F4", {1, -5, 3}, -5},
      // The whole Rosenbrock bracket squared, x_i - 1 unsquared inside it.
      {"F5", {1, 1, 1}, 0},
      {"F5", {1, 2, 4}, -10001},
      {"F5", {3}, 0},
      {"F6", {0, 0}, 0},
      {"F6", {0.4L, -0.6L, 1.5L, 2.49L}, -9},
      {"F8", {420.9687L, 420.9687L, 420.9687L}, 1256.948661816487519758558L},
      // Each Rastrigin term squared.
      {"F9", {0, 0}, 0},
      {"F9", {0.5L, 1}, -411.0625L},
      {"F9", {0.25L, -2.5L}, -790.3164062499999991484465L},
      {"F10", {0, 0, 0}, 0},
      {"F10", {1, 2}, -5.422131717799507955188715L},
      {"F11", {100, 100, 100}, 0},
      {"F11", {0, 0}, -6.021420740160712132241573L},
      {"F11", {90, 110, 100}, -1.641837346277099015839313L},
      {"F12", {-1, -1, -1}, 0},
      {"F12", {0.5L, 12, -13}, -9730.307765233553866473308L},
      {"F12", {2}, -17.47510913559322530713312L},
      {"F13", {1, 1}, 0},
      {"F13", {0.3L, 6, -7.5L}, -4018.533549150281252629243L},
      {"F13", {0.25L}, -0.1625000000000000006346983L},
  });
}

TEST_F(Objectives, SuiteMembersOfFixedDimension) {
  ExpectValues({
      {"F14", {-32, -32}, -0.9980038388186489110262529L},
      {"F14", {0, 0}, -12.67050581288598513005017L},
      {"F14", {10, -20}, -494.7207000048810366724585L},
      {"F15", {0.1928L, 0.1908L, 0.1231L, 0.1358L}, -0.0003074952495127046122455588L},
      {"F15", {1, 2, 3, 4}, -0.4950914598636356942304758L},
      {"F16", {0.0898L, -0.7126L}, 1.031628422928081775257579L},
      {"F16", {1, -1}, -1.233333333333333333333333L},
      {"F17", {3.14159265358979323846L, 2.275L}, -0.3978873577297383404940157L},
      {"F17", {0, 0}, -55.60211264227026165950598L},
      {"F18", {0, -1}, -3},
      {"F18", {1.5L, -0.25L}, -1054.9564361572265625L},
      {"F19", {0.114614L, 0.555649L, 0.852547L}, 3.862782147819745429566139L},
      {"F19", {0.5L, 0.5L, 0.5L}, 0.6280220961750614528471064L},
      // With 0.1415 in the third row (0.1451 would give 3.32237).
      {"F20", {0.20169L, 0.150011L, 0.476874L, 0.275332L, 0.311652L, 0.6573L},
       3.321877060202139815037834L},
      {"F20", {0.5L, 0.5L, 0.5L, 0.5L, 0.5L, 0.5L}, 0.5016939844623347165589537L},
      {"F20", {0.2348L, 0.1415L, 0.3522L, 0.2883L, 0.3047L, 0.6650L},
       3.20344478884799839138808L},
      {"F21", {4, 4, 4, 4}, 10.15319585097903895005771L},
      {"F22", {4, 4, 4, 4}, 10.40281883693030492354766L},
      {"F22", {5, 5, 3, 3}, 3.722751806141594304303711L},
      {"F23", {4, 4, 4, 4}, 10.53628372621960359729823L},
      {"F23", {7, 3.6L, 7, 3.6L}, 2.426518833090966034062077L},
  });
}

TEST_F(Objectives, SpecialDimensionCounts) {
  // No coordinates: the running maximum of F4 stays at its start.
  EXPECT_EQ(Eval("F4", {}, 0), 1E4200L);
  // Colville reads four coordinates whatever Nd says.
  EXPECT_EQ(Eval("COLVILLE", {0, 0, 0, 0}, 2), -42);
  // The step offsets belong to exactly two dimensions.
  EXPECT_EQ(Eval("STEP", {75, 35, 0}, 2), 0);
}

TEST_F(Objectives, KeysThatSelectNothingGiveZero) {
  for (const char* key : {"parrottf4", "Parrottf4", "f1", "F24", "F0", "Step", "sgo", "PBM_6",
                          "PBM1", "pbm_1", "", " F1", "F1 ", "SCHWEFEL226", "GRIEWANK\n"}) {
    EXPECT_EQ(Eval(key, {1, 2, 3, 4, 5, 6}), 0) << '"' << key << '"';
  }
}

TEST_F(Objectives, AntennaKeysWithoutListingGiveOne) {
  for (const char* key : {"PBM_1", "PBM_2", "PBM_3", "PBM_4", "PBM_5"}) {
    EXPECT_EQ(Eval(key, {1, 0.5L, 1, 1, 1}), 1) << key;
  }
}

TEST_F(Objectives, F7SubtractsOneFreshDrawPerCall) {
  const std::vector<Real> x = {1, -2, 0.5L};
  const Real quartic = 1 * 1 + 2 * 16 + 3 * 0.0625L;
  SeedRandom(4321);
  const Real u1 = UniformRandom();
  const Real u2 = UniformRandom();
  SeedRandom(4321);
  const Real first = Eval("F7", x);
  const Real second = Eval("F7", x);
  EXPECT_EQ(first, -quartic - u1);
  EXPECT_EQ(second, -quartic - u2);
  EXPECT_NE(first, second);
}

// Same bits, so that a NaN equals a NaN and -0 differs from +0.
bool SameBits(Real a, Real b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(SmallPowers, EqualThePowerRuleEverywhere) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real values[] = {0.0L, -0.0L, 1, -1, 0.1L, -0.1L, 3.5L, -2.75L, 1.0000000000000000001L,
                         -498, 1E1000L, -1E1000L, 1E-1000L, -1E-4940L, 1E2000L, inf, -inf,
                         std::numeric_limits<Real>::quiet_NaN(),
                         std::numeric_limits<Real>::denorm_min(),
                         std::numeric_limits<Real>::max()};
  for (const Real x : values) {
    EXPECT_TRUE(SameBits(Pow2(x), Power(x, 2))) << static_cast<double>(x);
    EXPECT_TRUE(SameBits(Pow4(x), Power(x, 4))) << static_cast<double>(x);
    EXPECT_TRUE(SameBits(Pow6(x), Power(x, 6))) << static_cast<double>(x);
  }
}

TEST(PenaltyTerm, ZeroInsideGrowsOutside) {
  struct Case {
    Real x, a, k, m, want;
  } cases[] = {
      {12, 10, 100, 4, 1600},  {-13, 10, 100, 4, 8100}, {10, 10, 100, 4, 0},
      {-10, 10, 100, 4, 0},    {3, 5, 100, 4, 0},       {0, 0, 2, 3, 0},
      {7, 5, 0.5L, 3, 4},      {-7, 5, 0.5L, 3, 4},
  };
  for (const Case& k : cases)
    EXPECT_EQ(PenaltyU(k.x, k.a, k.k, k.m), k.want) << static_cast<double>(k.x);
}

TEST(FoxholeGrid, FirstCoordinateRunsFastest) {
  FillFoxholeA();
  struct Case {
    int k;
    Real a1, a2;
  } cases[] = {{1, -32, -32}, {2, -16, -32}, {5, 32, -32}, {6, -32, -16},
               {13, 0, 0},    {19, 16, 16},  {21, -32, 32}, {25, 32, 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(FoxholeA(1, c.k), c.a1) << c.k;
    EXPECT_EQ(FoxholeA(2, c.k), c.a2) << c.k;
  }
}

}  // namespace
