// The storage plan: in-core cases, the plan lines and block sizes of the
// file storage cases, the storage and symmetry errors, and the symmetry
// transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks.h"
#include "solver/factor.h"
#include "solver_fixture.h"

using solver_test::cplx;

class StoragePlan : public solver_test::PlanBlocks {};
using solver_test::ListingCapture;

namespace {

void clear_plan() {
  matpar = matpar_block{};
  smat = smat_block{};
}

}  // namespace

TEST_F(StoragePlan, InCorePlansPrintNothing) {
  struct Case {
    int nrow, ncol;
    long long storage, reserve;
    int kind;
    int matrix_case;
  };
  const Case cases[] = {
      {60, 60, 3600, 0, 0, 1},      // exactly fills storage
      {42, 42, 3600, 1800, 0, 1},   // 1764 within the storage left by the reserve
      {0, 0, 3600, 0, 0, 1},        // no unknowns
      {10, 40, 3600, 1800, -1, 2},  // four rotational sections
      {15, 120, 3600, 1800, 1, 2},  // eight plane sections
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nrow << "," << c.ncol);
    clear_plan();
    ListingCapture listing;
    listing.open();
    fblock(c.nrow, c.ncol, c.storage, c.reserve, c.kind);
    EXPECT_EQ(listing.text(), "");
    EXPECT_EQ(matpar.matrix_case, c.matrix_case);
    EXPECT_EQ(matpar.block_count, 1);
    EXPECT_EQ(matpar.block_columns, c.nrow);
    EXPECT_EQ(matpar.last_block_columns, c.nrow);
    EXPECT_EQ(matpar.matrix_words, c.nrow * c.ncol);
    EXPECT_EQ(matpar.sym_block_count, 0);
    if (c.matrix_case == 1) {
      EXPECT_EQ(smat.sym_transform(1, 1), cplx(0, 0));  // untouched
    }
  }
}

TEST_F(StoragePlan, PlaneTransformsAreSignMatrices) {
  clear_plan();
  fblock(5, 10, 3600, 0, 2);
  EXPECT_EQ(smat.sym_transform(1, 1), cplx(1, 0));
  EXPECT_EQ(smat.sym_transform(1, 2), cplx(1, 0));
  EXPECT_EQ(smat.sym_transform(2, 1), cplx(1, 0));
  EXPECT_EQ(smat.sym_transform(2, 2), cplx(-1, 0));
  clear_plan();
  fblock(5, 20, 3600, 0, 1);
  const int rows[4][4] = {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(smat.sym_transform(i, j), cplx(rows[i - 1][j - 1], 0));
  clear_plan();
  fblock(2, 16, 3600, 0, 1);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      double sign = __builtin_popcount((i - 1) & (j - 1)) % 2 ? -1.0 : 1.0;
      EXPECT_EQ(smat.sym_transform(i, j), cplx(sign, 0)) << i << "," << j;
    }
}

TEST_F(StoragePlan, RotationalTransformIsThePhaseTable) {
  clear_plan();
  fblock(3, 12, 3600, 0, -1);
  const cplx j(0, 1);
  const cplx want[3][3] = {{j, -1.0, -j}, {-1.0, 1.0, -1.0}, {-j, -1.0, j}};  // rows and columns 2..4
  for (int r = 2; r <= 4; ++r)
    for (int c = 2; c <= 4; ++c)
      EXPECT_LT(std::abs(smat.sym_transform(r, c) - want[r - 2][c - 2]), 1e-9) << r << "," << c;
  EXPECT_EQ(smat.sym_transform(1, 1), cplx(0, 0));  // row and column 1 are never written
  EXPECT_EQ(smat.sym_transform(1, 3), cplx(0, 0));
  // The table's full size is usable.
  clear_plan();
  fblock(2, 32, 3600, 0, -1);
  EXPECT_EQ(matpar.matrix_case, 2);
  double phase = 6.2831853072 / 16 * 15 * 15;
  EXPECT_LT(std::abs(smat.sym_transform(16, 16) - cplx(std::cos(phase), std::sin(phase))), 1e-15);
}

TEST_F(StoragePlan, FileStoragePlansPrintTheirLines) {
  struct Case {
    int nrow, ncol;
    long long storage, reserve;
    int kind;
    int matrix_case, sym_blocks, sym_columns, sym_last, words;
    const char* lines;
  };
  const Case cases[] = {
      // No symmetry, storage of the 1500 build with the reserve: two blocks of 750.
      {1500, 1500, 2250000, 1125000, 0, 3, 2, 750, 750, 1125000,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK=  750 COLUMNS IN LAST "
       "BLOCK=  750\r\n"},
      // 3000 unknowns without reserve: width min(375, 750), eight blocks.
      {3000, 3000, 2250000, 0, 0, 3, 8, 375, 375, 1125000,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    8 COLUMNS PER BLOCK=  375 COLUMNS IN LAST "
       "BLOCK=  375\r\n"},
      // A short last block.
      {70, 70, 3600, 0, 0, 3, 3, 25, 20, 1750,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    3 COLUMNS PER BLOCK=   25 COLUMNS IN LAST "
       "BLOCK=   20\r\n"},
      // Symmetry with the reserve: out of core by S-R, but the block width S/ncol
      // is cut to nrow, one block; the mode matrices fit.
      {20, 120, 3600, 1800, -1, 4, 1, 20, 20, 400,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    1 COLUMNS PER BLOCK=   20 COLUMNS IN LAST "
       "BLOCK=   20\r\n SUBMATRICIES FIT IN CORE\r\n"},
      // Mode matrices too large as well: partitioned.
      {50, 100, 3600, 1800, 1, 5, 2, 36, 14, 1800,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK=   36 COLUMNS IN LAST "
       "BLOCK=   14\r\n SUBMATRIX PARTITIONING -  NO. BLOCKS=    2 COLUMNS PER BLOCK=   36 "
       "COLUMNS IN LAST BLOCK=   14\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nrow << "," << c.ncol);
    ListingCapture listing;
    listing.open();
    fblock(c.nrow, c.ncol, c.storage, c.reserve, c.kind);
    EXPECT_EQ(listing.text(), c.lines);
    EXPECT_EQ(matpar.matrix_case, c.matrix_case);
    EXPECT_EQ(matpar.sym_block_count, c.sym_blocks);
    EXPECT_EQ(matpar.sym_block_columns, c.sym_columns);
    EXPECT_EQ(matpar.sym_last_block_columns, c.sym_last);
    EXPECT_EQ(matpar.matrix_words, c.words);
  }
}

TEST_F(StoragePlan, ErrorsWriteTheirLineAndStop) {
  struct Case {
    int nrow, ncol;
    long long storage, reserve;
    int kind;
    const char* lines;
  };
  const Case cases[] = {
      {3000, 3000, 3600, 0, 0, " ERROR - INSUFFICIENT STORAGE FOR MATRIX 3000 3000\r\n"},
      {40, 4000, 3600, 0, -1, " ERROR - INSUFFICIENT STORAGE FOR MATRIX   40 4000\r\n"},
      {7, 20, 3600, 0, -1, " SYMMETRY ERROR - NROW,NCOL=    7   20\r\n"},
      // More rotational sections than the transform table holds.
      {2, 34, 3600, 0, -1, " SYMMETRY ERROR - NROW,NCOL=    2   34\r\n"},
      // Plane symmetry needs 2, 4 or 8 sections; the stop has no message.
      {2, 6, 3600, 0, 1, ""},
      {2, 32, 3600, 0, 2, ""},
      // The plan lines come before a symmetry stop.
      {40, 120, 3600, 1800, 1,
       "\r\n\r\n MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK=   30 COLUMNS IN LAST "
       "BLOCK=   10\r\n SUBMATRICIES FIT IN CORE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nrow << "," << c.ncol);
    ListingCapture listing;
    EXPECT_EXIT(
        {
          unit_open(3, listing.path(), OpenMode::Replace);
          fblock(c.nrow, c.ncol, c.storage, c.reserve, c.kind);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(listing.text(), c.lines);
  }
}
