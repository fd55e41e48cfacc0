// The partitioned solution of a structure read from a Green's function file
// with new unknowns: the plan of the partitions, and random bordered systems
// (saved factors in core or on file, partitions in core or in blocks on the
// scratch units, the Schur complement factored in core or out of core)
// solved through facgf and solgf against a dense solve of the whole system.
#include <gtest/gtest.h>

#include <algorithm>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver/partitioned.h"
#include "solver/solgf.h"
#include "solver_fixture.h"

using solver_test::cplx;
using solver_test::ListingCapture;
using solver_test::random_values;

class Partitioned : public solver_test::PlanBlocks {
 protected:
  void TearDown() override {
    segj = segj_block{};
    solver_test::PlanBlocks::TearDown();
  }
};

TEST_F(Partitioned, PlanOfThePartitions) {
  struct Case {
    int neq, neq2;
    long long storage;
    int words, old_case;
    int ngf_case, b_blocks, b_rows, b_last, bcd_blocks, bcd_rows, bcd_last, sb, sc, sd, sw;
  };
  const Case cases[] = {
      // Everything after the saved factors.
      {16, 13, 841, 256, 1, 1, 1, 16, 16, 1, 13, 13, 257, 465, 673, 257},
      // No new unknowns: the plan of the loaded structure alone.
      {16, 0, 300, 256, 1, 1, 1, 16, 16, 1, 0, 0, 257, 257, 257, 257},
      // Saved factors on file: one block of each from word 1.
      {16, 8, 500, 240, 3, 2, 1, 16, 16, 1, 8, 8, 1, 129, 257, 241},
      // Blocks, S in core: three column blocks, two row blocks of B.
      {16, 13, 556, 256, 1, 3, 2, 15, 1, 3, 6, 1, 257, 353, 449, 257},
      // Blocks, S out of core: five column blocks, three row blocks.
      {16, 13, 406, 256, 1, 4, 3, 7, 2, 5, 3, 1, 257, 305, 353, 257},
      // Saved factors on file and blocks: the width is held to avail / neq.
      {20, 30, 600, 500, 3, 4, 2, 16, 4, 6, 5, 5, 1, 101, 201, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.neq << "," << c.neq2 << " storage " << c.storage);
    matpar = matpar_block{};
    matpar.matrix_words = c.words;
    matpar.matrix_case = c.old_case;
    int sb = 0, sc = 0, sd = 0, sw = 0;
    ListingCapture listing;
    listing.open();
    fbngf(c.neq, c.neq2, c.storage, sb, sc, sd, sw);
    const std::string text = listing.text();
    EXPECT_EQ(matpar.ngf_case, c.ngf_case);
    EXPECT_EQ(matpar.ngf_b_blocks, c.b_blocks);
    EXPECT_EQ(matpar.ngf_b_rows, c.b_rows);
    EXPECT_EQ(matpar.ngf_b_last_rows, c.b_last);
    EXPECT_EQ(matpar.ngf_bcd_blocks, c.bcd_blocks);
    EXPECT_EQ(matpar.ngf_bcd_rows, c.bcd_rows);
    EXPECT_EQ(matpar.ngf_bcd_last_rows, c.bcd_last);
    EXPECT_EQ((std::vector<int>{sb, sc, sd, sw}), (std::vector<int>{c.sb, c.sc, c.sd, c.sw}));
    char head[80];
    std::snprintf(head, sizeof head, "\r\n\r\n N.G.F. - NUMBER OF NEW UNKNOWNS IS%4d\r\n", c.neq2);
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    if (c.ngf_case != 1) {
      char lines[400];
      std::snprintf(lines, sizeof lines,
                    " FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =%2d\r\n"
                    " B FILLED BY ROWS -               NO. BLOCKS =%3d   ROWS PER BLOCK =%3d   "
                    "ROWS IN LAST BLOCK =%3d\r\n"
                    " B BY COLUMNS, C AND D BY ROWS -  NO. BLOCKS =%3d    R/C PER BLOCK =%3d    "
                    "R/C IN LAST BLOCK =%3d\r\n",
                    c.ngf_case, c.b_blocks, c.b_rows, c.b_last, c.bcd_blocks, c.bcd_rows,
                    c.bcd_last);
      EXPECT_EQ(text.substr(std::string(head).size()), lines);
    } else {
      EXPECT_EQ(text, head);
    }
  }
}

TEST_F(Partitioned, StorageErrors) {
  struct Case {
    int neq, neq2;
    long long storage;
    int words;
    const char* line;
  };
  const Case cases[] = {
      // Not one column of each block fits.
      {40, 50, 1700, 1600,
       " ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICIES  IRESRV,IMAT,NEQ,NEQ2 = 1700 1600"
       "   40   50\r\n"},
      // More unknowns than the pivot arrays hold (2L = 120 in this build).
      {100, 21, 1000000, 1000,
       " ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICIES  IRESRV,IMAT,NEQ,NEQ2 =*****"
       " 1000  100   21\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.neq << "," << c.neq2);
    ListingCapture listing;
    EXPECT_EXIT(
        {
          listing.open();
          matpar.matrix_words = c.words;
          matpar.matrix_case = 1;
          int starts[4];
          fbngf(c.neq, c.neq2, c.storage, starts[0], starts[1], starts[2], starts[3]);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(listing.text(), c.line);
  }
}

namespace {

// A bordered system of n1 saved segments and m1 saved patches (neq saved
// unknowns) and new ones, laid out as the partition fill leaves it.
struct Bordered {
  int n1, m1, new_segs, new_patches, js, jp;
  int neq, neq2, n, m;
  std::vector<cplx> m11, b, c, d;  // stored layouts: m11 and c, d by equation columns
  std::vector<cplx> full;          // the whole system, row-major, old unknowns first
};

Bordered make_bordered(int n1, int m1, int new_segs, int new_patches, int js, int jp,
                       unsigned seed) {
  Bordered s{n1, m1, new_segs, new_patches, js, jp, 0, 0, 0, 0, {}, {}, {}, {}, {}};
  s.neq = n1 + 2 * m1;
  s.neq2 = new_segs + 2 * new_patches + js + 2 * jp;
  s.n = n1 + new_segs;
  s.m = m1 + new_patches;
  const int neq = s.neq, neq2 = s.neq2, all = neq + neq2;
  s.full = random_values(static_cast<std::size_t>(all) * all, seed);
  for (int i = 0; i < all; ++i) s.full[static_cast<std::size_t>(i) * all + i] += 4.0;
  auto z = [&](int e, int u) { return s.full[static_cast<std::size_t>(e) * all + u]; };
  s.m11.resize(static_cast<std::size_t>(neq) * neq);
  s.b.resize(static_cast<std::size_t>(neq) * neq2);
  s.c.resize(static_cast<std::size_t>(neq) * neq2);
  s.d.resize(static_cast<std::size_t>(neq2) * neq2);
  for (int e = 0; e < neq; ++e)
    for (int u = 0; u < neq; ++u) s.m11[static_cast<std::size_t>(e) * neq + u] = z(e, u);
  for (int e = 0; e < neq; ++e)
    for (int u = 0; u < neq2; ++u) s.b[static_cast<std::size_t>(u) * neq + e] = z(e, neq + u);
  for (int e = 0; e < neq2; ++e) {
    for (int u = 0; u < neq; ++u) s.c[static_cast<std::size_t>(e) * neq + u] = z(neq + e, u);
    for (int u = 0; u < neq2; ++u) s.d[static_cast<std::size_t>(e) * neq2 + u] = z(neq + e, neq + u);
  }
  return s;
}

// The excitation in the engine's order (segments, then patch components,
// then the joints) from the order of the whole system, and back.
std::vector<cplx> to_engine_order(const Bordered& s, const std::vector<cplx>& x) {
  std::vector<cplx> v(x.size());
  const int pn = 2 * s.m1;
  for (int i = 0; i < s.n1; ++i) v[i] = x[i];
  for (int i = 0; i < s.new_segs; ++i) v[s.n1 + i] = x[s.neq + i];
  for (int i = 0; i < pn; ++i) v[s.n + i] = x[s.n1 + i];
  for (std::size_t i = s.n + pn; i < x.size(); ++i) v[i] = x[i];
  return v;
}

// Writes the partitions to the scratch units as the partition fill does:
// B by row blocks on 14, C and D by column blocks on 15 and 12.
void write_partitions(const Bordered& s) {
  for (int u : {12, 14, 15}) unit_rewind(u);
  std::vector<cplx> rows;
  for (int j = 0; j < matpar.ngf_b_blocks; ++j) {
    const int o = j + 1 == matpar.ngf_b_blocks ? matpar.ngf_b_last_rows : matpar.ngf_b_rows;
    rows.assign(static_cast<std::size_t>(o) * s.neq2, 0.0);
    for (int u = 0; u < s.neq2; ++u)
      for (int r = 0; r < o; ++r)
        rows[static_cast<std::size_t>(u) * o + r] =
            s.b[static_cast<std::size_t>(u) * s.neq + j * matpar.ngf_b_rows + r];
    blckot(rows.data(), 14, 1, 2 * o * s.neq2, 1, 0);
  }
  for (int i = 0; i < matpar.ngf_bcd_blocks; ++i) {
    const int h = i + 1 == matpar.ngf_bcd_blocks ? matpar.ngf_bcd_last_rows : matpar.ngf_bcd_rows;
    const long e0 = static_cast<long>(i) * matpar.ngf_bcd_rows;
    blckot(s.d.data() + e0 * s.neq2, 12, 1, 2 * s.neq2 * h, 1, 0);
    blckot(s.c.data() + e0 * s.neq, 15, 1, 2 * s.neq * h, 1, 0);
  }
  for (int u : {12, 14, 15}) unit_rewind(u);
}

}  // namespace

TEST_F(Partitioned, BorderedSystemsMatchADenseSolve) {
  struct Case {
    const char* what;
    int n1, m1, new_segs, new_patches, js, jp;
    long long storage;
    bool saved_on_file;
    int ngf_case;
  };
  const Case cases[] = {
      {"in core, reordered, joints", 10, 3, 5, 2, 2, 1, 841, false, 1},
      {"in core, no saved patches", 12, 0, 4, 2, 0, 0, 2000, false, 1},
      {"in core, no new segments", 8, 2, 0, 3, 1, 1, 2000, false, 1},
      {"saved factors on file, one block each", 10, 3, 3, 2, 1, 0, 500, true, 2},
      {"blocks, S in core", 10, 3, 5, 2, 2, 1, 556, false, 3},
      {"blocks, S out of core", 10, 3, 5, 2, 2, 1, 406, false, 4},
      {"saved factors on file, blocks, S out of core", 14, 3, 6, 8, 2, 1, 600, true, 4},
  };
  unsigned seed = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    solver_test::ScratchDir scratch;
    ListingCapture listing;
    listing.open();
    Bordered s = make_bordered(c.n1, c.m1, c.new_segs, c.new_patches, c.js, c.jp, seed++);
    const int neq = s.neq, neq2 = s.neq2;
    std::vector<cplx> store(static_cast<std::size_t>(c.storage), 0.0);
    std::vector<int> pivots(neq + neq2), rx(neq + neq2);
    // The saved structure, factored as a Green's function file leaves it.
    matpar = matpar_block{};
    fblock(neq, neq, c.storage, c.saved_on_file ? c.storage / 2 : 0, 0);
    ASSERT_EQ(matpar.matrix_case >= 3, c.saved_on_file);
    if (c.saved_on_file) {
      for (int q = 0; q < matpar.block_count; ++q) {
        std::vector<cplx> block(static_cast<std::size_t>(matpar.block_columns) * neq, 0.0);
        const int w = q + 1 == matpar.block_count ? matpar.last_block_columns : matpar.block_columns;
        std::copy(s.m11.begin() + static_cast<long>(q) * matpar.block_columns * neq,
                  s.m11.begin() + static_cast<long>(q * matpar.block_columns + w) * neq,
                  block.begin());
        blckot(block.data(), 11, 1, 2 * matpar.block_columns * neq, 1, 31);
      }
      unit_rewind(11);
      factrs(neq, neq, store.data(), pivots.data(), rx.data(), 11, 12, 13, 14);
      // Unit 13 then holds the forward blocks followed by the reversed ones.
      const int words = 2 * neq * matpar.sym_block_columns;
      for (int q = 0; q < matpar.sym_block_count; ++q) blckin(store.data(), 13, 1, words, 1, 0);
      unit_rewind(14);
      for (int q = 0; q < matpar.sym_block_count; ++q) {
        blckin(store.data(), 14, 1, words, 1, 0);
        blckot(store.data(), 13, 1, words, 1, 0);
      }
      unit_rewind(13);
    } else {
      std::copy(s.m11.begin(), s.m11.end(), store.begin());
      factr(neq, store.data(), pivots.data(), neq);
    }
    segj.ngf_joint_seg_count = c.js;
    for (int k = 1; k <= c.js; ++k) segj.ngf_joint_seg[k] = 2 * k;  // saved segments 2, 4, ...
    segj.ngf_joint_patch_count = c.jp;
    int sb = 0, sc = 0, sd = 0, sw = 0;
    fbngf(neq, neq2, c.storage, sb, sc, sd, sw);
    ASSERT_EQ(matpar.ngf_case, c.ngf_case);
    cplx* bp = store.data() + sb - 1;
    cplx* cp = store.data() + sc - 1;
    cplx* dp = store.data() + sd - 1;
    if (c.ngf_case == 1) {
      std::copy(s.b.begin(), s.b.end(), bp);
      std::copy(s.c.begin(), s.c.end(), cp);
      std::copy(s.d.begin(), s.d.end(), dp);
    } else {
      write_partitions(s);
    }
    facgf(store.data(), bp, cp, dp, store.data() + sw - 1, pivots.data(), rx.data(), c.n1, c.n1,
          c.m1, c.m1, neq, neq2);

    // Two excitations, each solved whole and through the partitions.
    for (int r = 0; r < 2; ++r) {
      std::vector<cplx> rhs = random_values(neq + neq2, seed++);
      const int joints = c.js + 2 * c.jp;
      std::fill(rhs.end() - joints, rhs.end(), cplx(0.0));
      std::vector<cplx> x = solver_test::dense_solve(s.full, rhs);
      std::vector<cplx> expect = to_engine_order(s, x);
      for (int k = 1; k <= c.js; ++k)
        expect[segj.ngf_joint_seg[k] - 1] = x[neq + neq2 - joints + k - 1];
      std::vector<cplx> got = to_engine_order(s, random_values(neq + neq2, seed++));
      const std::vector<cplx> b0 = to_engine_order(s, rhs);
      std::copy(b0.begin(), b0.end() - joints, got.begin());  // joint entries: left for solgf to clear
      solgf(store.data(), bp, cp, dp, got.data(), pivots.data(), c.n1, c.n1, s.n, c.m1, c.m1, s.m,
            neq, neq2, neq2);
      double big = 0.0;
      for (const cplx& v : expect) big = std::max(big, std::abs(v));
      std::vector<cplx> head(got.begin(), got.end() - joints), head_expect(expect.begin(),
                                                                         expect.end() - joints);
      EXPECT_LT(solver_test::max_diff(head, head_expect) / big, 1e-12);
    }
  }
}
