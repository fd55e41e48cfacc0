// The clock, the phase angle and the two-argument arctangent.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "utilities.h"

TEST(Utilities, Atgn2QuadrantsAndZeros) {
  const double pi = 3.141592653589793;
  struct Case {
    double y, x, expected;
  };
  // With both arguments zero the result must be 0 whatever their signs, where std::atan2 gives pi
  // or -pi for x = -0.0.
  for (const Case& c : {Case{0.0, 0.0, 0.0}, Case{-0.0, -0.0, 0.0}, Case{0.0, -0.0, 0.0},
                        Case{1.0, 0.0, pi / 2}, Case{-1.0, 0.0, -pi / 2}, Case{0.0, -1.0, pi},
                        Case{-0.0, -1.0, -pi}, Case{1.0, 1.0, pi / 4}, Case{-1.0, -1.0, -3 * pi / 4},
                        Case{1e-300, -1.0, pi}}) {
    EXPECT_DOUBLE_EQ(atgn2(c.y, c.x), c.expected) << c.y << "," << c.x;
  }
  // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign of a zero needs its own check.
  EXPECT_TRUE(std::signbit(atgn2(-0.0, 1.0)));
  EXPECT_FALSE(std::signbit(atgn2(-0.0, -0.0)));
}

TEST(Utilities, CangUsesTheEngineDegreeFactor) {
  // 57.29577951 rather than 180/pi: the phases fall just short of 45, 90, 180.
  EXPECT_EQ(cang({1.0, 1.0}), 44.99999999757915);
  EXPECT_EQ(cang({0.0, 2.0}), 89.9999999951583);
  // The negative zero puts the point below the cut, hence near -180, not +180.
  EXPECT_EQ(cang({-1.0, -0.0}), -179.9999999903166);
  EXPECT_EQ(cang({0.0, 0.0}), 0.0);
}

TEST(Utilities, ElapsedTimeAcrossMidnight) {
  EXPECT_DOUBLE_EQ(elapsed_seconds(10.0, 12.5), 2.5);
  EXPECT_DOUBLE_EQ(elapsed_seconds(5.0, 5.0), 0.0);
  // An end below the start gains one day: 0.25 - 86399.5 + 86400 = 0.75.
  EXPECT_DOUBLE_EQ(elapsed_seconds(86399.5, 0.25), 0.75);
}

TEST(Utilities, SecondCountsHundredthsSinceMidnight) {
  // Starting at -1 makes a value left unset fail the range check.
  double t0 = -1, t1 = -1;
  second(t0);
  second(t1);
  for (double t : {t0, t1}) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    EXPECT_NEAR(t * 100, std::round(t * 100), 1e-6);
  }
  // A plain difference would go negative if midnight fell between the calls.
  EXPECT_LT(elapsed_seconds(t0, t1), 60.0);
}
