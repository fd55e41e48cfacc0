// Run-time sized arrays: index ranges, element placement and failed sizing.
#include <climits>

#include <gtest/gtest.h>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

namespace {

TEST(Arrays, IndexRangesHoldDistinctElements) {
  Array1<Real> a;
  ASSERT_TRUE(a.Resize(1, 5));
  Array2<Real> m;
  ASSERT_TRUE(m.Resize(1, 3, 0, 4));  // probes 1..3, steps 0..4
  Array3<Real> r;
  ASSERT_TRUE(r.Resize(1, 3, 1, 2, 0, 4));
  for (int i = 1; i <= 5; ++i) a(i) = i;
  for (int p = 1; p <= 3; ++p)
    for (int j = 0; j <= 4; ++j) {
      m(p, j) = 10 * p + j;
      for (int d = 1; d <= 2; ++d) r(p, d, j) = 100 * p + 10 * d + j;
    }
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a(i), i);
  for (int p = 1; p <= 3; ++p)
    for (int j = 0; j <= 4; ++j) {
      EXPECT_EQ(m(p, j), 10 * p + j);
      for (int d = 1; d <= 2; ++d) EXPECT_EQ(r(p, d, j), 100 * p + 10 * d + j);
    }
  EXPECT_EQ(m.v.size(), 15u);
  EXPECT_EQ(r.v.size(), 30u);
  // A new sizing starts from zeros.
  ASSERT_TRUE(m.Resize(1, 2, 0, 1));
  EXPECT_EQ(m(2, 1), 0);
}

TEST(Arrays, EmptyRangesAndImpossibleSizes) {
  Array2<Real> m;
  EXPECT_TRUE(m.Resize(1, 0, 0, 10));
  EXPECT_TRUE(m.v.empty());
  EXPECT_FALSE(m.Resize(1, INT_MAX, 0, INT_MAX));
  EXPECT_TRUE(m.v.empty());
  EXPECT_LT(m.hi1, m.lo1);  // no index is in range after a failed sizing
  Array3<Real> r;
  EXPECT_FALSE(r.Resize(1, INT_MAX, 1, INT_MAX, 0, 10));
  EXPECT_FALSE(r.Resize(1, 100000, 1, 100000, 0, INT_MAX));
  EXPECT_TRUE(r.v.empty());
  EXPECT_LT(r.hi1, r.lo1);
}

}  // namespace
