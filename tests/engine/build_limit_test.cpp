// The test build of the engine uses a small limit so that slot limits are cheap to reach.
#include <gtest/gtest.h>

#include "voraxpar.h"

TEST(BuildLimit, TestBuildUsesSmallLimit) {
  EXPECT_EQ(slot_limit, 60);
  EXPECT_EQ(matrix_words, 3600);
  EXPECT_EQ(ngf_reserve, 1800);
}
