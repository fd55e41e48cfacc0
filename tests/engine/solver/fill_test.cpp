// Interaction-matrix fill: the storage modes of the element routines
// against each other, the symmetric fill of a reflected structure against
// the fill without symmetry (same solution), the out-of-core blocks
// against the in-core matrix, a monopole over perfect ground against the
// mirrored dipole in free space, and an empty structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "kernels_fixture.h"
#include "solver/basis.h"
#include "solver/factor.h"
#include "solver/fill.h"
#include "solver/matrix_fill.h"
#include "units.h"

using namespace kernels_test;

namespace {

using Matrix = std::vector<cplx>;  // column-major, nu rows

// Solves the system whose equation e is stored in column e of mat (entry x
// the coefficient of unknown x) for the right-hand side rhs.
std::vector<cplx> solve_stored(const Matrix& mat, int nu, int ld, std::vector<cplx> rhs) {
  std::vector<cplx> a(static_cast<std::size_t>(nu) * nu);  // a[e*nu + x]
  for (int e = 0; e < nu; ++e)
    for (int x = 0; x < nu; ++x) a[e * nu + x] = mat[x + e * ld];
  for (int col = 0; col < nu; ++col) {
    int piv = col;
    for (int r = col + 1; r < nu; ++r)
      if (std::abs(a[r * nu + col]) > std::abs(a[piv * nu + col])) piv = r;
    for (int x = 0; x < nu; ++x) std::swap(a[col * nu + x], a[piv * nu + x]);
    std::swap(rhs[col], rhs[piv]);
    for (int r = col + 1; r < nu; ++r) {
      const cplx f = a[r * nu + col] / a[col * nu + col];
      for (int x = col; x < nu; ++x) a[r * nu + x] -= f * a[col * nu + x];
      rhs[r] -= f * rhs[col];
    }
  }
  for (int r = nu - 1; r >= 0; --r) {
    for (int x = r + 1; x < nu; ++x) rhs[r] -= a[r * nu + x] * rhs[x];
    rhs[r] /= a[r * nu + r];
  }
  return rhs;
}

// Plans an in-core matrix of nrow section equations over ncol unknowns.
void plan_in_core(int nrow, int ncol) {
  matpar = matpar_block{};
  fblock(nrow, ncol, static_cast<long long>(slot_limit) * slot_limit, 0, data.symmetry_kind);
}

Matrix fill(int nu, int nrow) {
  Matrix mat(static_cast<std::size_t>(nu) * nrow, cplx(99.0));
  cmset(nu, mat.data(), 1.0, 0);
  return mat;
}

// Section 1 of a reflected structure: a bent wire of three segments from
// the origin and one patch; section 2 is its mirror image in x = 0. With
// lift the whole structure stands higher (for a ground below it).
void reflected_structure(double lift) {
  clear_structure();
  const double p[4][3] = {{0, 0, lift}, {.05, 0, lift + .025}, {.1, 0, lift + .05},
                          {.2, .02, lift + .05}};
  for (int q = 0; q < 2; ++q) {
    const double sx = q == 0 ? 1.0 : -1.0;
    const int o = 3 * q;
    for (int i = 0; i < 3; ++i) {
      const int l1 = i == 0 ? -(4 - o) : o + i;  // end 1 of 1 meets end 1 of 4
      const int l2 = i == 2 ? 0 : o + i + 2;
      set_segment(o + i + 1, sx * p[i][0], p[i][1], p[i][2], sx * p[i + 1][0], p[i + 1][1],
                  p[i + 1][2], .002, l1, l2);
    }
    const double t1[3] = {sx * .6, .8, 0}, t2[3] = {sx * -.8, .6, 0};
    set_patch(q + 1, sx * .1, .1, lift + .15, .0025, t1, t2);
    patch_sign(patch_slot(q + 1)) = sx;
  }
  zload.load_count = 1;
  zload.load_impedance[2] = zload.load_impedance[5] = cplx(500.0, 200.0);
}

}  // namespace

TEST(MatrixFill, ReflectedStructureSolvesAlikeWithAndWithoutSymmetry) {
  for (int ground : {0, 1}) {
    reflected_structure(ground ? 0.1 : 0.0);
    if (ground) {
      gnd.ground_terms = 2;
      gnd.ground_type = 1;
    }
    const int nu = 10, u = 5;
    // Without symmetry: unknowns 1..6 wires, 7..10 the two patches.
    data.symmetry_kind = 0;
    plan_in_core(nu, nu);
    const Matrix full = fill(nu, nu);
    // With symmetry: section 1 (wires 1..3, patch 1) then section 2.
    data.sym_seg_count = 3;
    data.sym_patch_count = 1;
    data.symmetry_kind = 1;
    plan_in_core(u, nu);
    ASSERT_EQ(matpar.matrix_case, 2);
    const Matrix modes = fill(nu, u);
    const int to_full[u] = {0, 1, 2, 6, 7};  // section-1 unknowns in the full order
    const int mirror[u] = {3, 4, 5, 8, 9};   // their mirror images
    const cplx rhs1[u] = {{1, 0}, {0, .5}, {-.3, .2}, {.01, 0}, {0, -.02}};
    for (double parity : {1.0, -1.0}) {
      std::vector<cplx> rhs(nu);
      for (int k = 0; k < u; ++k) {
        rhs[to_full[k]] = rhs1[k];
        rhs[mirror[k]] = parity * rhs1[k];
      }
      const std::vector<cplx> sol = solve_stored(full, nu, nu, rhs);
      // Mode 1 (the plain sum) or mode 2 rows of the section equations.
      Matrix mode(static_cast<std::size_t>(u) * u);
      const int r0 = parity > 0 ? 0 : u;
      for (int e = 0; e < u; ++e)
        for (int x = 0; x < u; ++x) mode[x + e * u] = modes[r0 + x + e * nu];
      const std::vector<cplx> msol = solve_stored(mode, u, u, {rhs1, rhs1 + u});
      for (int k = 0; k < u; ++k) {
        EXPECT_NEAR(std::abs(msol[k] - sol[to_full[k]]), 0.0, 1e-9 * std::abs(sol[to_full[k]]))
            << "ground " << ground << " parity " << parity << " unknown " << k;
        EXPECT_NEAR(std::abs(parity * sol[to_full[k]] - sol[mirror[k]]), 0.0,
                    1e-9 * std::abs(sol[to_full[k]]));
      }
    }
  }
}

TEST(MatrixFill, OutOfCoreBlocksHoldTheColumnsOfTheInCoreMatrix) {
  reflected_structure(0.0);
  const int nu = 10;
  plan_in_core(nu, nu);
  const Matrix whole = fill(nu, nu);
  // Blocks of three equations: the fourth block starts with the second
  // equation of the last patch.
  ListingFile lf;
  ASSERT_TRUE(unit_open(11, (lf.dir / "blocks.11").string(), OpenMode::Replace));
  matpar.matrix_case = 3;
  matpar.block_count = 4;
  matpar.block_columns = 3;
  matpar.last_block_columns = 1;
  Matrix work(3 * nu, cplx(99.0));
  cmset(nu, work.data(), 1.0, 0);
  for (int b = 0; b < 4; ++b) {
    std::vector<unsigned char> rec;
    ASSERT_EQ(unit_read_record(11, rec, sizeof(cplx) * 3 * nu), RecordRead::ok);
    ASSERT_EQ(rec.size(), sizeof(cplx) * 3 * nu);
    const cplx* cols = reinterpret_cast<const cplx*>(rec.data());
    const int w = b == 3 ? 1 : 3;
    for (int c = 0; c < w; ++c)
      for (int x = 0; x < nu; ++x)
        EXPECT_EQ(cols[x + c * nu], whole[x + (3 * b + c) * nu]) << "block " << b + 1;
  }
  unit_close(11);
}

TEST(MatrixFill, MonopoleOverPerfectGroundEqualsTheMirroredDipole) {
  const int n = 5;
  const double len = 0.25, a = 0.001;
  // Monopole: segments 1..5 upward from the ground.
  clear_structure();
  for (int i = 1; i <= n; ++i)
    set_segment(i, 0, 0, len * (i - 1) / n, 0, 0, len * i / n, a, i == 1 ? 1 : i - 1,
                i == n ? 0 : i + 1);
  gnd.ground_terms = 2;
  gnd.ground_type = 1;
  plan_in_core(n, n);
  const Matrix mono = fill(n, n);
  // Dipole: segments 1..10 upward from -len; monopole segment i is dipole
  // segment n + i, its image dipole segment n + 1 - i.
  clear_structure();
  for (int i = 1; i <= 2 * n; ++i)
    set_segment(i, 0, 0, len * (i - 1 - n) / n, 0, 0, len * (i - n) / n, a,
                i == 1 ? 0 : i - 1, i == 2 * n ? 0 : i + 1);
  plan_in_core(2 * n, 2 * n);
  const Matrix dip = fill(2 * n, 2 * n);
  for (int src : {1, 3}) {
    std::vector<cplx> rm(n), rd(2 * n);
    rm[src - 1] = 1.0;
    rd[n + src - 1] = rd[n - src] = 1.0;
    const std::vector<cplx> im = solve_stored(mono, n, n, rm);
    const std::vector<cplx> id = solve_stored(dip, 2 * n, 2 * n, rd);
    for (int i = 1; i <= n; ++i) {
      // The image terms integrate along the reversed axis, with other steps.
      EXPECT_NEAR(std::abs(im[i - 1] - id[n + i - 1]), 0.0, 1e-6 * std::abs(im[i - 1])) << i;
      EXPECT_NEAR(std::abs(im[i - 1] - id[n - i]), 0.0, 1e-6 * std::abs(im[i - 1])) << i;
    }
  }
}

TEST(MatrixFill, StorageModesHoldTheSameElements) {
  // A wire of two segments standing on the first of four sub-patches of a
  // joined patch, and a free wire beside it.
  clear_structure();
  const double t1[3] = {1, 0, 0}, t2[3] = {0, 1, 0};
  const double d = 0.025;
  const double cx[4] = {d, -d, -d, d}, cy[4] = {d, d, -d, -d};
  for (int k = 1; k <= 4; ++k) set_patch(k, cx[k - 1], cy[k - 1], 0, .0025, t1, t2);
  set_segment(1, 0, 0, 0, 0, 0, .05, .001, 10001, 2);
  set_segment(2, 0, 0, .05, 0, 0, .1, .001, 1, 0);
  set_segment(3, .1, .05, .02, .1, -.05, .07, .001, 0, 0);
  gnd.ground_terms = 1;
  const int nw = 3, np = 8, nu = nw + np;
  dataj.approx_distance = 1.0;
  auto wire_rows = [&](int mode, int ld, Matrix& m, Matrix& aux, int ldx) {
    for (int j = 1; j <= nw; ++j) {
      trio(j);
      cmww(j, 1, nw, m.data(), ld, aux.data(), ldx, mode);
      trio(j);
      cplx* pcol = mode == 0 ? m.data() + nw : m.data() + static_cast<std::size_t>(nw) * ld;
      cplx* paux = mode == 0 ? aux.data() + nw : aux.data() + static_cast<std::size_t>(nw) * ldx;
      cmws(j, 1, np, pcol, ld, paux, ldx, mode);
    }
  };
  // Mode 1 (x, r) and mode 0 (r, x) of the wire sources.
  Matrix m1(nu * nu), m0(nu * nu), none(1);
  wire_rows(1, nu, m1, m1, nu);
  wire_rows(0, nu, m0, m0, nu);
  // Mode 2: unknowns above 2 in a second array.
  Matrix m2(2 * nu), a2((nu - 2) * nu);
  wire_rows(2, 2, m2, a2, nu - 2);
  for (int r = 1; r <= nu; ++r)
    for (int x = 1; x <= nu; ++x) {
      const cplx v = m1[(x - 1) + (r - 1) * nu];
      EXPECT_EQ(m0[(r - 1) + (x - 1) * nu], v) << r << " " << x;
      const cplx v2 = x <= 2 ? m2[(x - 1) + (r - 1) * 2] : a2[(x - 3) + (r - 1) * (nu - 2)];
      EXPECT_EQ(v2, v) << r << " " << x;
    }
  // Patch sources: mode 1 and mode 0 of cmsw (with the junction terms in
  // aux) and cmss.
  Matrix s1(nu * nu), s0(nu * nu), j1(nu * nu), j0(nu * nu);
  cmsw(1, 4, 1, nw, s1.data() + nw, j1.data(), 0, nu, 1);
  cmss(1, 4, 1, np, s1.data() + nw + static_cast<std::size_t>(nw) * nu, nu, 1);
  cmsw(1, 4, 1, nw, s0.data() + static_cast<std::size_t>(nw) * nu, j0.data(), 0, nu, 0);
  cmss(1, 4, 1, np, s0.data() + nw + static_cast<std::size_t>(nw) * nu, nu, 0);
  for (int r = 1; r <= nu; ++r)
    for (int x = 1; x <= nu; ++x) {
      EXPECT_EQ(s0[(r - 1) + (x - 1) * nu], s1[(x - 1) + (r - 1) * nu]) << r << " " << x;
      EXPECT_EQ(j0[(r - 1) + (x - 1) * nu], j1[(x - 1) + (r - 1) * nu]) << r << " " << x;
    }
  // The junction term lies in the row of segment 1's own unknown, in the
  // equation of segment 1 only.
  EXPECT_NE(j1[0], 0.0);
  for (int k = 1; k < nu * nu; ++k) EXPECT_EQ(j1[k], 0.0) << k;
  // cmss starting with an even equation stores only the second equation of
  // its first patch.
  Matrix e1(nu * nu, cplx(7.0));
  cmss(1, 4, 2, 3, e1.data(), nu, 1);
  for (int x = 1; x <= np; ++x) {
    EXPECT_EQ(e1[(x - 1)], s1[(nw + x - 1) + (nw + 1) * nu]) << x;
    EXPECT_EQ(e1[(x - 1) + nu], s1[(nw + x - 1) + (nw + 2) * nu]) << x;
  }
  EXPECT_EQ(e1[np], cplx(7.0));
}

TEST(MatrixFill, BlockFillEqualsTheElementRoutinesSourceBySource) {
  // cmset against trio, cmww and cmws called source by source in mode 1
  // with the loads after each source: the same elements, bit for bit, near
  // and beyond the KH distance, in free space and over ground, with and
  // without the extended kernel.
  struct Case {
    int terms, type, ekf;
    double khd;
  };
  for (Case cs : {Case{1, 0, 0, 0.15}, Case{1, 0, 1, 0.15}, Case{2, 1, 0, 0.15},
                  Case{2, 0, 1, 0.3}, Case{1, 0, 0, 1.0}}) {
    reflected_structure(0.1);
    gnd.ground_terms = cs.terms;
    gnd.ground_type = cs.type;
    gnd.ground_ratio = cplx(0.3, -0.1);
    const int nu = 10;
    plan_in_core(nu, nu);
    Matrix got(nu * nu, cplx(99.0));
    cmset(nu, got.data(), cs.khd, cs.ekf);
    Matrix want(nu * nu, cplx(0.0));
    for (int j = 1; j <= 6; ++j) {
      trio(j);
      cmww(j, 1, 6, want.data(), nu, want.data(), nu, 1);
      trio(j);
      cmws(j, 1, 4, want.data() + 6 * nu, nu, want.data(), nu, 1);
      trio(j);
      for (int c = 1; c <= segj.bf_count; ++c)
        want[(segj.bf_segment[c] - 1) + (j - 1) * nu] -=
            (segj.bf_const_coef[c] + segj.bf_cos_coef[c]) * zload.load_impedance[j];
    }
    cmsw(1, 2, 1, 6, want.data() + 6, want.data(), 0, nu, 1);
    cmss(1, 2, 1, 4, want.data() + 6 + 6 * nu, nu, 1);
    for (int k = 0; k < nu * nu; ++k)
      EXPECT_EQ(got[k], want[k]) << "terms " << cs.terms << " ekf " << cs.ekf << " at " << k;
  }
}

TEST(MatrixFill, SingleJunctionModeGivesTheOrdinaryJunctionTerm) {
  // Segment 1 stands on the first sub-patch of a joined patch that counts
  // as a patch of a loaded structure; segment 2 is a free wire.
  clear_structure();
  const double t1[3] = {1, 0, 0}, t2[3] = {0, 1, 0};
  const double d = 0.025;
  const double cx[4] = {d, -d, -d, d}, cy[4] = {d, d, -d, -d};
  for (int k = 1; k <= 4; ++k) set_patch(k, cx[k - 1], cy[k - 1], 0, .0025, t1, t2);
  set_segment(1, 0, 0, 0, .03, .01, .05, .001, 10001, 0);
  set_segment(2, .1, .05, .02, .1, -.05, .07, .001, 0, 0);
  data.ngf_patch_count = 4;
  data.ngf_seg_count = 0;
  const int nu = 10;
  Matrix mat(nu * nu), junction(nu * nu);
  cmsw(1, 4, 1, 2, mat.data() + 2, junction.data(), 0, nu, 1);
  // Single-junction mode, observation segments 1..2, aux by observation row.
  trio(1);
  Matrix single(2 * nu);
  cmsw(1, 1, 1, 2, nullptr, single.data(), 0, 2, -1);
  EXPECT_NE(single[0], 0.0);
  EXPECT_NEAR(std::abs(single[0] - junction[0]), 0.0, 1e-15 * std::abs(junction[0]));
  for (int k = 1; k < 2 * nu; ++k) EXPECT_EQ(single[k], 0.0) << k;
  // Outside the observation range, or with a patch not of the loaded
  // structure, nothing is added.
  Matrix none(2 * nu);
  cmsw(1, 1, 2, 2, nullptr, none.data(), 0, 2, -1);
  data.ngf_patch_count = 0;
  trio(1);
  cmsw(1, 1, 1, 2, nullptr, none.data(), 0, 2, -1);
  for (int k = 0; k < 2 * nu; ++k) EXPECT_EQ(none[k], 0.0) << k;
}

TEST(MatrixFill, EmptyStructureReturnsAtOnce) {
  clear_structure();
  matpar = matpar_block{};
  matpar.matrix_case = 1;
  matpar.block_count = 1;
  cplx mark = 5.0;
  cmset(0, &mark, 1.0, 0);
  EXPECT_EQ(mark, cplx(5.0));
}

TEST(MatrixFill, BlockFillWritesTheIntegrationWarningsInSourceOrder) {
  // Thin wires crossing at their centres and a patch beside the first
  // one's axis: the integrations of several source-observation pairs stop
  // at the step limit. The block fill writes their warnings in the order of
  // the element routines called source by source.
  clear_structure();
  set_segment(1, -.05, 0, 0, .05, 0, 0, 1e-7, 0, 0);
  set_segment(2, 0, -.03, 0, 0, .03, 0, 1e-7, 0, 0);
  set_segment(3, .004, .002, -.04, .004, .002, .04, 1e-7, 0, 0);
  const double t1[3] = {1, 0, 0}, t2[3] = {0, 0, 1};
  set_patch(1, .02, 1e-9, 0, .0025, t1, t2);
  const int nu = 5;
  plan_in_core(nu, nu);
  std::string by_block, by_source;
  {
    ListingFile lf;
    Matrix mat(nu * nu);
    cmset(nu, mat.data(), 1.0, 0);
    by_block = lf.text();
  }
  {
    ListingFile lf;
    Matrix mat(nu * nu);
    for (int j = 1; j <= 3; ++j) {
      trio(j);
      cmww(j, 1, 3, mat.data(), nu, mat.data(), nu, 1);
      cmws(j, 1, 2, mat.data() + 3 * nu, nu, mat.data(), nu, 1);
    }
    by_source = lf.text();
  }
  EXPECT_GE(std::count(by_source.begin(), by_source.end(), '\n'), 4);
  EXPECT_EQ(by_block, by_source);
}
