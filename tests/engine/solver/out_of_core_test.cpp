// Factorisation and solution with the matrix in column blocks on the scratch
// units: solutions against the in-core factorisation for several block
// layouts, the pivot rule on ties, and the checks of the block reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver_fixture.h"

using solver_test::cplx;
using solver_test::ListingCapture;
using solver_test::random_values;

class OutOfCore : public solver_test::PlanBlocks {
 protected:
  solver_test::ScratchDir scratch;
};

namespace {

// Describes n columns in blocks of nb (the last one narrower when nb does
// not divide n).
void set_blocks(int n, int nb) {
  matpar.sym_block_columns = nb;
  matpar.sym_block_count = (n - 1) / nb + 1;
  matpar.sym_last_block_columns = n - nb * (matpar.sym_block_count - 1);
}

// Writes the stored n by n matrix (column-major) to unit 11 in blocks of nb
// columns, each a full-length record, as the fill does.
void write_blocks(const std::vector<cplx>& a, int n, int nb) {
  unit_rewind(11);
  std::vector<cplx> block(static_cast<std::size_t>(nb) * n, cplx(-7.0, 7.0));
  for (int c0 = 0; c0 < n; c0 += nb) {
    const int w = std::min(nb, n - c0);
    std::copy(a.begin() + static_cast<long>(c0) * n, a.begin() + static_cast<long>(c0 + w) * n,
              block.begin());
    blckot(block.data(), 11, 1, 2 * nb * n, 1, 31);
  }
  unit_rewind(11);
}

// Factors the blocks of unit 11 onto units 13 and 14 in a two-block buffer.
void factor_on_file(int n, int nb, std::vector<cplx>& buffer, std::vector<int>& rx,
                    std::vector<int>& perm) {
  buffer.assign(2 * static_cast<std::size_t>(nb) * n, 0.0);
  rx.assign(n, 0);
  perm.assign(n, 0);
  facio(buffer.data(), n, 1, rx.data(), 11, 12, 13, 14);
  lunscr(buffer.data(), n, 1, perm.data(), rx.data(), 12, 13, 14);
}

// Largest magnitude of a relative to the largest of b.
double relative_diff(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  double big = 0.0;
  for (const cplx& z : b) big = std::max(big, std::abs(z));
  return solver_test::max_diff(a, b) / big;
}

}  // namespace

TEST_F(OutOfCore, SolutionsAgreeWithTheInCoreFactorisation) {
  struct Case {
    int n, nb;  // order and block width: the block count follows
  };
  const Case cases[] = {
      {20, 10},   // two blocks: one elimination pass with both halves pivoting
      {45, 20},   // three blocks, the last of five columns
      {64, 13},   // five blocks, the last of twelve
      {101, 21},  // five blocks, the last of seventeen
      {120, 45},  // three blocks wide enough for the split panels and solves
  };
  unsigned seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " nb " << c.nb);
    // The solution permutes through the work column, which holds 2L values.
    ASSERT_LE(c.n, slot_limit2);
    const int n = c.n;
    std::vector<cplx> a = random_values(static_cast<std::size_t>(n) * n, seed++);
    const int rhs = 3;
    std::vector<cplx> b = random_values(static_cast<std::size_t>(n) * rhs, seed++);

    std::vector<cplx> in_core = a, expect = b;
    std::vector<int> piv(n);
    factr(n, in_core.data(), piv.data(), n);
    for (int r = 0; r < rhs; ++r) solve(n, in_core.data(), piv.data(), expect.data() + r * n, n);

    ListingCapture listing;
    listing.open();
    set_blocks(n, c.nb);
    write_blocks(a, n, c.nb);
    std::vector<cplx> buffer;
    std::vector<int> rx, perm;
    factor_on_file(n, c.nb, buffer, rx, perm);
    unit_rewind(13);
    unit_rewind(14);
    std::vector<cplx> got = b;
    ltsolv(buffer.data(), n, perm.data(), got.data(), n, rhs, 13, 14);
    EXPECT_LT(relative_diff(got, expect), 1e-12);
    EXPECT_EQ(listing.text().rfind(" CP TIME TAKEN FOR FACTORIZATION = ", 0), 0u);
    // Forward and reversed factors each hold every block once.
    const auto record_bytes = static_cast<std::uintmax_t>(c.nb) * n * 16 + 8;
    const auto blocks = static_cast<std::uintmax_t>(matpar.sym_block_count);
    EXPECT_EQ(std::filesystem::file_size(scratch.path() / "fort.13"), blocks * record_bytes);
    EXPECT_EQ(std::filesystem::file_size(scratch.path() / "fort.14"), blocks * record_bytes);
  }
}

TEST_F(OutOfCore, EqualMagnitudeCandidatesPickTheLastRow) {
  // Four 3 by 3 diagonal blocks, one per file block: the first column of
  // each offers 1, j and -1, equal in magnitude; the later columns are exact.
  const int n = 12, nb = 3;
  std::vector<cplx> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int d = 0; d < n; d += 3) {
    a[d * n + d] = 1.0;
    a[d * n + d + 1] = cplx(0.0, 1.0);
    a[d * n + d + 2] = -1.0;
    a[(d + 1) * n + d + 1] = 1.0;
    a[(d + 2) * n + d + 2] = 1.0;
  }
  set_blocks(n, nb);
  write_blocks(a, n, nb);
  ListingCapture listing;
  listing.open();
  std::vector<cplx> buffer;
  std::vector<int> rx, perm;
  factor_on_file(n, nb, buffer, rx, perm);
  EXPECT_EQ(rx, (std::vector<int>{3, 2, 3, 6, 5, 6, 9, 8, 9, 12, 11, 12}));
}

TEST_F(OutOfCore, ATruncatedFactorFileGivesTheEndOfFileLine) {
  const int n = 30, nb = 12;
  set_blocks(n, nb);
  write_blocks(random_values(static_cast<std::size_t>(n) * n, 3), n, nb);
  ListingCapture listing;
  EXPECT_EXIT(
      {
        listing.open();
        std::vector<cplx> buffer;
        std::vector<int> rx;
        std::vector<int> perm;
        factor_on_file(n, nb, buffer, rx, perm);
        unit_close(13);
        std::filesystem::resize_file("fort.13", 100);
        std::vector<cplx> b(n, 1.0);
        ltsolv(buffer.data(), n, perm.data(), b.data(), n, 1, 13, 14);
      },
      testing::ExitedWithCode(1), "");
  const std::string text = listing.text();
  EXPECT_NE(text.find("\r\n  EOF ON UNIT 13  NBLKS=   1  NEOF=   121\r\n"), std::string::npos) << text;
}

TEST_F(OutOfCore, ABlockOfAnotherLengthStopsTheRun) {
  std::vector<cplx> v(4, 1.0);
  blckot(v.data(), 15, 1, 6, 1, 0);  // three values
  unit_rewind(15);
  ListingCapture listing;
  EXPECT_EXIT(
      {
        listing.open();
        blckin(v.data(), 15, 1, 8, 1, 206);  // four expected
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(listing.text(), "  RECORD LENGTH ERROR ON UNIT 15  NBLKS=   1  NEOF=   206\r\n");
}
