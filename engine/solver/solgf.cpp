// Solution of the moment equations for one excitation vector. Without new
// unknowns of a loaded structure this is the ordinary symmetric solution;
// with them, the bordered system is solved through the saved factors and
// the factored Schur complement of the new unknowns: y1 from the saved
// factors, the right side of the new equations, x2 from S, x1 = y1 - (saved
// inverse B) x2, and the joint amplitudes copied to their segments.
#include "solver/solgf.h"

#include <algorithm>
#include <vector>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver/partitioned.h"
#include "solver/pivot_arith.h"
#include "units.h"

namespace {

constexpr int unit_s = 11, unit_saved = 13, unit_b = 14, unit_c = 15, unit_bcol = 16;

// Moves the entries nold+1 .. n+2*mold from (new segments, saved patch
// components) to (saved patch components, new segments), or back.
void reorder(cplx* b, int nold, int n, int mold, bool saved_first) {
  const int new_segs = n - nold, patch_parts = 2 * mold;
  std::vector<cplx> t(b + nold, b + n + patch_parts);
  if (saved_first) {
    std::copy(t.begin() + new_segs, t.end(), b + nold);
    std::copy(t.begin(), t.begin() + new_segs, b + nold + patch_parts);
  } else {
    std::copy(t.begin() + patch_parts, t.end(), b + nold);
    std::copy(t.begin(), t.begin() + patch_parts, b + n);
  }
}

}  // namespace

void solgf(cplx* a, cplx* b_part, cplx* c_part, cplx* d_part, cplx* b, int* pivots, int ns,
           int nold, int n, int ms, int mold, int m, int neq, int neq2, int) {
  if (neq2 <= 0) {
    const int f2 = matpar.ngf_case <= 0 ? 14 : 13;
    solves(a, pivots, b, neq, 1, ns, n, ms, m, 13, f2);
    return;
  }
  const int nc = matpar.ngf_case;
  const int width = matpar.ngf_bcd_rows, blocks = matpar.ngf_bcd_blocks;
  const bool reordered = nold != n && mold != 0;
  if (reordered) reorder(b, nold, n, mold, true);
  // The joint unknowns have no excitation.
  const int joints = segj.ngf_joint_seg_count + 2 * segj.ngf_joint_patch_count;
  const int first_joint = neq + neq2 - joints;  // 0-based index of the first
  std::fill(b + first_joint, b + neq + neq2, cplx(0.0));
  // y1 from the saved factors.
  solves(a, pivots, b, neq, 1, ns, nold, ms, mold, unit_saved, unit_saved);
  // Right side of the new equations: b2 - C^T y1.
  for (int j = 1; j <= blocks; ++j) {
    const int h = ngf_block_columns(j), s = (j - 1) * width;
    if (nc > 1) blckin(c_part, unit_c, 1, static_cast<int>(2L * neq * h), 1, 0);
    for (int e = 0; e < h; ++e) {
      const cplx* ce = c_part + static_cast<long>(e) * neq;
      cplx sum = 0.0;
      for (int l = 0; l < neq; ++l) sum = sum + mul(ce[l], b[l]);
      b[neq + s + e] = b[neq + s + e] - sum;
    }
  }
  if (nc > 1) unit_rewind(unit_c);
  // x2 from the factors of S.
  cplx* x2 = b + neq;
  if (nc == 1) {
    solve(neq2, d_part, pivots + neq, x2, neq2);
  } else if (nc <= 3) {
    blckin(b_part, unit_s, 1, static_cast<int>(2L * neq2 * neq2), 1, 0);
    unit_rewind(unit_s);
    solve(neq2, b_part, pivots + neq, x2, neq2);
  } else {
    const matpar_block held = use_schur_blocks();
    unit_rewind(unit_s);
    unit_rewind(unit_bcol);
    ltsolv(b_part, neq2, pivots + neq, x2, neq2, 1, unit_s, unit_bcol);
    unit_rewind(unit_s);
    unit_rewind(unit_bcol);
    restore_plan(held);
  }
  // x1 = y1 - (saved inverse B) x2.
  for (int j = 1; j <= blocks; ++j) {
    const int g = ngf_block_columns(j), s = (j - 1) * width;
    if (nc > 1) blckin(b_part, unit_b, 1, static_cast<int>(2L * neq * g), 1, 0);
    for (int l = 0; l < g; ++l) {
      const cplx xl = x2[s + l];
      const cplx* bl = b_part + static_cast<long>(l) * neq;
      for (int i = 0; i < neq; ++i) b[i] = b[i] - mul(bl[i], xl);
    }
  }
  if (nc > 1) unit_rewind(unit_b);
  if (reordered) reorder(b, nold, n, mold, false);
  // Each joined saved segment carries the amplitude of its joint basis function.
  for (int k = 1; k <= segj.ngf_joint_seg_count; ++k)
    b[segj.ngf_joint_seg[k] - 1] = b[first_joint + k - 1];
}
