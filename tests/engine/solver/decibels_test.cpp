// Decibel conversions and their floor for ratios below 1.0E-20.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "solver/factor.h"

// Runs one table of ratios through both conversions, then checks the exact floor and an infinite
// input.
TEST(Decibels, PowerAndFieldRatios) {
  const double floor = -999.989990234375;  // -999.99 held in single precision
  struct Case {
    double x, db10, db20;
  };
  // The cutoff applies to x itself and excludes 1.0E-20, which still converts: 20 * -20 = -400 for
  // db20.
  const Case cases[] = {
      {0.0, floor, floor},
      {-1.0, floor, floor},
      {1.0E-21, floor, floor},
      {9.9999999999999e-21, floor, floor},
      {1.0E-20, -200.0, -400.0},
      {1.0, 0.0, 0.0},
      {10.0, 10.0, 20.0},
      {0.5, 10.0 * std::log10(0.5), 20.0 * std::log10(0.5)},
      {1.0E30, 300.0, 600.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(db10(c.x), c.db10) << c.x;
    EXPECT_DOUBLE_EQ(db20(c.x), c.db20) << c.x;
  }
  EXPECT_EQ(db10(0.0), floor);  // the floor exactly
  // Infinity must not be clamped; isinf accepts either sign.
  EXPECT_TRUE(std::isinf(db20(std::numeric_limits<double>::infinity())));
}
