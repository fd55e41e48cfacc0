// Global constants against their literals and derivations, and the shared
// random stream: seeding, ranges of the deviates, draw counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "optimizer/constants.h"

namespace {

// Relative closeness; the default allows for a value shown to 18 digits.
::testing::AssertionResult CloseRel(Real got, Real want, Real tol = 6e-18L) {
  const Real err = std::fabs(got - want);
  if (err <= tol * std::fabs(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << static_cast<double>(got) << " want " << static_cast<double>(want)
         << " relative error " << static_cast<double>(err / std::fabs(want));
}

void InitAll() {
  InitMathConstants();
  InitFieldConstants();
  InitUnitConstants();
}

struct ConstCase {
  const char* name;
  const Real* value;
  Real want;
};

TEST(Constants, MatchTheirLiteralsAndDerivations) {
  InitAll();
  const ConstCase cases[] = {
      {"EulerConst", &EulerConst, 0.577215664901532860L},
      {"Pi", &Pi, 3.14159265358979323L},
      {"PiOver2", &PiOver2, 1.57079632679489662L},
      {"PiOver4", &PiOver4, 0.785398163397448308L},
      {"TwoPi", &TwoPi, 6.28318530717958646L},
      {"FourPi", &FourPi, 12.5663706143591729L},
      {"e", &e, 2.71828182845904523L},
      {"Sqr2", &Sqr2, 1.41421356237309504L},
      {"Mu0", &Mu0, 1.25663706143591729E-6L},
      {"Eps0", &Eps0, 8.85399996462116201E-12L},
      {"c", &c, 2.998E8L},
      {"Eta0", &Eta0, 376.734309934788155L},
      {"Rad2Deg", &Rad2Deg, 57.2957795130823210L},
      {"Deg2Rad", &Deg2Rad, 0.0174532925199432957L},
      {"Ft2meters", &Ft2meters, 0.3048L},
      {"Meters2Ft", &Meters2Ft, 3.28083989501312336L},
      {"Inches2Meters", &Inches2Meters, 0.0254L},
      {"Meters2Inches", &Meters2Inches, 39.3700787401574803L},
      {"Miles2Meters", &Miles2Meters, 1609.344L},
      {"Meters2Miles", &Meters2Miles, 6.21371192237333970E-4L},
      {"NautMi2Meters", &NautMi2Meters, 1852.0L},
      {"Meters2NautMi", &Meters2NautMi, 5.39956803455723542E-4L},
  };
  for (const ConstCase& k : cases) EXPECT_TRUE(CloseRel(*k.value, k.want)) << k.name;
}

TEST(Constants, StoredLiteralsAreExactAndPiIsTheTruncation) {
  InitAll();
  EXPECT_EQ(Pi, 3.14159265358979323L);
  EXPECT_EQ(e, 2.71828182845904523L);
  EXPECT_EQ(Sqr2, 1.41421356237309504L);
  EXPECT_EQ(c, 299800000.0L);
  // The 18-digit Pi lies 39 units of the last place below the nearest
  // extended value to pi.
  Real up = Pi;
  for (int k = 0; k < 39; ++k) up = std::nextafter(up, Real(4));
  EXPECT_EQ(up, 3.14159265358979323846264338327950288L);
  // The widened single-precision factor of Eps0.
  EXPECT_EQ(Eps0, 8.854L * static_cast<Real>(1E-12f));
  EXPECT_NE(Eps0, 8.854E-12L);
}

TEST(Constants, Rad2DegFromTheTruncatedPi) {
  InitAll();
  const Real one = Rad2Deg * Deg2Rad;
  EXPECT_LE(std::fabs(one - 1), std::nextafter(Real(1), Real(2)) - 1);
  // With the true pi, 180 / pi would be 57.29577951308232087...
  EXPECT_NE(Rad2Deg, 180 / 3.14159265358979323846264338327950288L);
}

// A stream state that makes the next draw exactly 0 (the mix maps 0 to 0).
const uint64_t kZeroNext = 0 - 0x9E3779B97F4A7C15ULL;

TEST(RandomStream, SeedingRule) {
  // The same time of day gives the same stream, a millisecond later another.
  SeedRandom(43200.125L);
  const Real a1 = UniformRandom(), a2 = UniformRandom();
  SeedRandom(43200.125L);
  EXPECT_EQ(UniformRandom(), a1);
  EXPECT_EQ(UniformRandom(), a2);
  SeedRandom(43200.126L);
  EXPECT_NE(UniformRandom(), a1);
  // Within one millisecond the seed is the same.
  SeedRandom(43200.1251L);
  EXPECT_EQ(UniformRandom(), a1);
  // Successive draws differ.
  EXPECT_NE(a1, a2);
}

TEST(RandomStream, UniformValuesLieInTheHalfOpenUnitInterval) {
  SeedRandom(0);
  std::set<Real> seen;
  Real sum = 0;
  const int n = 20000;
  for (int k = 0; k < n; ++k) {
    const Real u = UniformRandom();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
    seen.insert(u);
    sum += u;
  }
  EXPECT_EQ(seen.size(), size_t(n));
  EXPECT_NEAR(static_cast<double>(sum / n), 0.5, 0.01);
  // A zero output of the mix is the value 0.
  WorkbenchRandom.state = kZeroNext;
  EXPECT_EQ(UniformRandom(), 0);
}

TEST(RandomStream, RandomBetweenRangesAndOneDrawPerCall) {
  SeedRandom(1234.5L);
  const Real u = UniformRandom();
  SeedRandom(1234.5L);
  EXPECT_EQ(RandomBetween(0, 1), u);  // the uniform value itself
  SeedRandom(1234.5L);
  EXPECT_EQ(RandomBetween(-3, 5), -3 + 8 * u);
  for (int k = 0; k < 2000; ++k) {
    const Real up = RandomBetween(2, 7);
    EXPECT_TRUE(up >= 2 && up < 7) << static_cast<double>(up);
    const Real down = RandomBetween(7, 2);
    EXPECT_TRUE(down > 2 && down <= 7) << static_cast<double>(down);
    EXPECT_EQ(RandomBetween(4.5L, 4.5L), 4.5L);
  }
}

TEST(RandomStream, GaussRandomDrawsTwoAndFollowsBoxMuller) {
  InitMathConstants();
  SeedRandom(777);
  const Real u1 = UniformRandom(), u2 = UniformRandom(), next = UniformRandom();
  SeedRandom(777);
  const Real g = GaussRandom(1.5L, 2);
  const Real want = 1.5L + 2 * std::sqrt(-2 * std::log(u1)) * std::cos(TwoPi * u2);
  EXPECT_TRUE(CloseRel(g, want, 1e-18L));
  EXPECT_EQ(UniformRandom(), next);  // exactly two draws

  SeedRandom(99);
  EXPECT_EQ(GaussRandom(3.25L, 0), 3.25L);
  // A first draw of exactly 0 gives ln 0 = 0 and so the mean itself.
  WorkbenchRandom.state = kZeroNext;
  EXPECT_EQ(GaussRandom(-0.75L, 5), -0.75L);

  // Moments of many deviates.
  SeedRandom(5);
  const int n = 20000;
  Real s = 0, s2 = 0;
  for (int k = 0; k < n; ++k) {
    const Real x = GaussRandom(0, 0.4472L);
    s += x;
    s2 += x * x;
  }
  EXPECT_NEAR(static_cast<double>(s / n), 0.0, 0.02);
  EXPECT_NEAR(static_cast<double>(std::sqrt(s2 / n)), 0.4472, 0.02);
}

}  // namespace
