// Global blocks: start state, shared storage of the patch views, 1-based
// column-major indexing.
#include <gtest/gtest.h>

#include <cstring>

#include "blocks.h"

namespace {

// Ints 2s-1, 2s of an int array as the bytes of one real.
double ints_as_real(const arr1<int, slot_limit2>& a, int s) {
  // Two 4-byte ints fill one 8-byte real, so slot s takes the pair 2s-1 and 2s, for example ints 5
  // and 6 for slot 3.
  int pair[2] = {a[2 * s - 1], a[2 * s]};
  double v;
  std::memcpy(&v, pair, sizeof v);
  return v;
}

}  // namespace

// A wire uses one int per array and a patch two, so the pairs of slots 1 to 13 would run into the
// ints of 25 wires. Both kinds are written first and read back afterwards, which shows any
// overlap.
TEST(Blocks, PatchTangentViewsShareTheIntArrays) {
  // A full structure: N wires and M patches with N + M = L.
  data.patch_slot_base = slot_limit;
  const int n = 25, m = slot_limit - n;
  for (int i = 1; i <= n; ++i) {
    data.end1_link[i] = -i;
    data.end2_link[i] = i + 1;
    data.tag_number[i] = 7;
  }
  for (int k = 1; k <= m; ++k) {
    int s = patch_slot(k);
    set_patch_t2_x(s, 0.5 + k);
    set_patch_t2_y(s, -1.25 * k);
    set_patch_t2_z(s, 1e-300 * k);
  }
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(data.end1_link[i], -i);
    EXPECT_EQ(data.end2_link[i], i + 1);
    EXPECT_EQ(data.tag_number[i], 7);
  }
  for (int k = 1; k <= m; ++k) {
    int s = patch_slot(k);
    // Exact comparison is right here, since the setters only move bytes.
    EXPECT_EQ(patch_t2_x(s), 0.5 + k);
    EXPECT_EQ(patch_t2_y(s), -1.25 * k);
    EXPECT_EQ(patch_t2_z(s), 1e-300 * k);
    EXPECT_EQ(ints_as_real(data.end1_link, s), 0.5 + k);
    EXPECT_EQ(ints_as_real(data.tag_number, s), 1e-300 * k);
  }
  // Writing ints of a patch slot changes the patch's real.
  int s = patch_slot(1);
  // All-zero bytes read as the real 0.0.
  data.end2_link[2 * s - 1] = 0;
  data.end2_link[2 * s] = 0;
  EXPECT_EQ(patch_t2_y(s), 0.0);
  // The blocks are global, so each test puts back the start state for the next one.
  data = data_block{};
}

TEST(Blocks, RealViewsAreTheSameMembers) {
  // These views can be assigned to directly, while the t2 parts lie in int arrays and go through
  // setters.
  patch_x(9) = 1.0;
  patch_area(9) = 2.0;
  patch_t1_z(9) = 3.0;
  patch_sign(9) = -1.0;
  EXPECT_EQ(data.seg_x[9], 1.0);
  EXPECT_EQ(data.seg_radius[9], 2.0);
  EXPECT_EQ(data.seg_dir_y[9], 3.0);
  EXPECT_EQ(angl.seg_dir_z[9], -1.0);
  set_src_t2_y(2.5);
  set_src_t2_z(-4.0);
  EXPECT_EQ(src_t2_y(), 2.5);
  EXPECT_EQ(src_t2_z(), -4.0);
  dataj.end1_kernel[1] = 0;
  dataj.end1_kernel[2] = 0;
  EXPECT_EQ(src_t2_y(), 0.0);
  // Complex element 3 covers reals 2*3-1 = 5 and 2*3 = 6.
  scratm.scratch_vector[3] = cplx(6.0, -7.0);
  EXPECT_EQ(scratch_real(5), 6.0);
  EXPECT_EQ(scratch_real(6), -7.0);
  data = data_block{};
  angl = angl_block{};
  dataj = dataj_block{};
  scratm = scratm_block{};
}

TEST(Blocks, ArraysAreOneBasedAndColumnMajor) {
  smat.sym_transform(2, 1) = cplx(1, 0);
  smat.sym_transform(1, 2) = cplx(2, 0);
  // The first index runs fastest: (2,1) is one element past the start, (1,2) a whole column past
  // it.
  EXPECT_EQ(smat.sym_transform.v[1], cplx(1, 0));
  EXPECT_EQ(smat.sym_transform.v[max_sym_sections], cplx(2, 0));
  ggrid.grid_region1(1, 1, 2) = cplx(3, 0);
  EXPECT_EQ(ggrid.grid_region1.v[grid1_nx * grid1_ny], cplx(3, 0));
  EXPECT_EQ(cmb.matrix_store.from(2), &cmb.matrix_store[2]);
  smat = smat_block{};
  ggrid = ggrid_block{};
}

TEST(Blocks, CommentWordsHoldFourCharactersAndBlanks) {
  set_comment_word(19, 5, "AB");
  EXPECT_EQ(comment_word(19, 5), "AB  ");
  // The stored item is eight bytes wide and blank-filled to its end, although the word read back
  // has four characters.
  char bytes[8];
  std::memcpy(bytes, &csave.comment_text(19, 5), 8);
  EXPECT_EQ(std::string(bytes, 8), "AB      ");
  csave = csave_block{};
}
