// Pieces of the main sequence: the text constants, the restore of the
// decision space, and the checked creation of the probe arrays.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/main_sequence.h"

TEST(MainSequence, TextConstants) {
  setenv("PROBEBENCH_FIXED_TIME", "01-05-2027 09:03:04.999", 1);
  InitTextConstants();
  InitQuoteConstants();
  unsetenv("PROBEBENCH_FIXED_TIME");
  EXPECT_EQ(RunID, "01-05-2027, 09:03:04");
  EXPECT_EQ(Quote, "\"");
  EXPECT_EQ(SpecChars.size(), 9u);
  EXPECT_EQ(Alphabet.size(), 52u);
  EXPECT_EQ(Digits, "0123456789");
}

TEST(MainSequence, RestoreDecisionSpace) {
  Array1<Real> lo, hi, lo0, hi0;
  lo.Resize(1, 3);
  hi.Resize(1, 3);
  lo0.Resize(1, 3);
  hi0.Resize(1, 3);
  for (int i = 1; i <= 3; ++i) {
    lo(i) = i;
    hi(i) = 10 * i;
    lo0(i) = -i;
    hi0(i) = 100 * i;
  }
  int16_t nd = 2;
  RestoreDecisionSpace(nd, lo, hi, lo0, hi0);
  EXPECT_EQ(lo(1), -1);
  EXPECT_EQ(hi(2), 200);
  EXPECT_EQ(lo(3), 3);  // beyond Nd: untouched
  EXPECT_EQ(hi(3), 30);
}

TEST(MainSequence, ProbeArraysAreCreatedZeroOrNotAtAll) {
  Array3<Real> R, A;
  Array2<Real> M;
  ASSERT_TRUE(CreateProbeArrays(3, 2, 4, R, A, M));
  EXPECT_EQ(R.hi1, 3);
  EXPECT_EQ(R.hi2, 2);
  EXPECT_EQ(R.lo3, 0);
  EXPECT_EQ(R.hi3, 4);
  EXPECT_EQ(M.hi1, 3);
  EXPECT_EQ(M.hi2, 4);
  R(3, 2, 4) = 7;
  ASSERT_TRUE(CreateProbeArrays(3, 2, 4, R, A, M));
  EXPECT_EQ(R(3, 2, 4), 0);  // old contents discarded

  struct Case {
    int16_t np, nd;
    int32_t nt;
  };
  const Case too_big[] = {
      {4000, 500, 2147483647},  // bytes beyond 64 bits
      {400, 100, 2000000000},   // far more than any machine holds
      {0, 2, 5},
  };
  for (const Case& c : too_big) {
    EXPECT_FALSE(CreateProbeArrays(c.np, c.nd, c.nt, R, A, M)) << c.np;
    EXPECT_TRUE(R.v.empty() && A.v.empty() && M.v.empty());
    EXPECT_LT(R.hi1, R.lo1);  // no index in range
  }
}
