// Fill of the partitions that couple new wires and patches to a structure
// read from a numerical Green's function file (cmngf): B (saved equations,
// new unknowns; observation index first), C (saved unknowns, new equations)
// and D (new unknowns, new equations), in the matrix store or block by
// block on scratch units 14 (B by rows), 15 (C) and 12 (D).
//
// New unknowns are numbered: the new segments (j - N1), the new patch
// components, then one joint unknown per saved segment joined by new wires
// (q0 + k) and two per saved patch joined by a new wire (o + 2k - 1, o + 2k).
// The joint unknown of a joined saved segment is the amplitude of its basis
// function over its new junctions; its saved unknown stays in the saved
// matrix and is forced to zero. The identity entries carry that meaning:
//  - C(x, q0 + k) = 1: the joint equation q0 + k (zero excitation, nothing
//    else in its row) reads "saved unknown x = 0", so the saved basis
//    function of x drops out and the joint basis function takes its place;
//  - for a joined saved patch p, which the connection pass replaces by four
//    new sub-patches, C(N1 + 2p - 1, o + 2k - 1) = C(N1 + 2p, o + 2k) = 1 force
//    its two saved currents to zero, and B(N1 + 2p - 1, o + 2k - 1) =
//    B(N1 + 2p, o + 2k) = 1 give its two saved equations a free unknown each,
//    so that those equations no longer constrain the solution.
// Under this reading the partitioned solution is the solution of the whole
// structure with the new junctions (the joint amplitude is copied back as
// the current of the joined segment).
#include "solver/partition_fill.h"

#include <algorithm>
#include <vector>

#include "blocks.h"
#include "solver/basis.h"
#include "solver/fill.h"
#include "solver/out_of_core.h"
#include "units.h"

namespace {

constexpr int unit_d = 12, unit_b = 14, unit_c = 15;

// Counts of the partitioned structure.
struct Counts {
  int n1, m1, n, m;  // saved and all segments and patches
  int fsn, fnp;      // first new segment and patch
  int js, jp;        // joined saved segments and patches
  int q0, o;         // new unknowns before the segment joints and before the patch joints
  int nold, nnew;
};

Counts counts(int nold, int nnew) {
  Counts k;
  k.n1 = data.ngf_seg_count;
  k.m1 = data.ngf_patch_count;
  k.n = data.seg_count;
  k.m = data.patch_count;
  k.fsn = data.first_new_seg;
  k.fnp = data.first_new_patch;
  k.js = segj.ngf_joint_seg_count;
  k.jp = segj.ngf_joint_patch_count;
  k.q0 = (k.n - k.n1) + 2 * (k.m - k.m1);
  k.o = k.q0 + k.js;
  k.nold = nold;
  k.nnew = nnew;
  return k;
}

// Element (r, c) of a column-major array with leading dimension ld.
inline cplx& at(cplx* a, int ld, int r, int c) {
  return a[(r - 1) + static_cast<long>(c - 1) * ld];
}

// Components of a new source segment in the new numbering.
void renumber_new(const Counts& k) {
  for (int c = 1; c <= segj.bf_count; ++c) {
    const int x = segj.bf_segment[c];
    segj.bf_segment[c] = x < k.fsn ? k.q0 + data.ngf_joint_index[x] : x - k.n1;
  }
}

// Components of a joined saved source segment in the new numbering; those
// of unjoined saved segments are dropped (the saved matrix holds them).
void renumber_joint(const Counts& k) {
  int kept = 0;
  for (int c = 1; c <= segj.bf_count; ++c) {
    const int x = segj.bf_segment[c];
    int y;
    if (x < k.fsn) {
      if (data.ngf_joint_index[x] == 0) continue;
      y = k.q0 + data.ngf_joint_index[x];
    } else {
      y = x - k.n1;
    }
    ++kept;
    segj.bf_const_coef[kept] = segj.bf_const_coef[c];
    segj.bf_sin_coef[kept] = segj.bf_sin_coef[c];
    segj.bf_cos_coef[kept] = segj.bf_cos_coef[c];
    segj.bf_segment[kept] = y;
  }
  segj.bf_count = kept;
}

// Components of a saved source segment in the global numbering (saved
// unknowns, then nold + the new numbering).
void renumber_global(const Counts& k) {
  for (int c = 1; c <= segj.bf_count; ++c) {
    const int x = segj.bf_segment[c];
    if (x < k.fsn) {
      if (data.ngf_joint_index[x] != 0) segj.bf_segment[c] = k.nold + k.q0 + data.ngf_joint_index[x];
    } else {
      segj.bf_segment[c] = x + 2 * k.m1;
    }
  }
}

// Subtracts the load of segment j from its own equation: column `col` of
// the storage (mode 1, rows the unknowns) or row `col` (mode 0).
void subtract_load(cplx* mat, int ld, int mode, int col, int j) {
  const cplx z = zload.load_impedance[j];
  for (int c = 1; c <= segj.bf_count; ++c) {
    const cplx v = (segj.bf_const_coef[c] + segj.bf_cos_coef[c]) * z;
    if (mode == 0)
      at(mat, ld, col, segj.bf_segment[c]) -= v;
    else
      at(mat, ld, segj.bf_segment[c], col) -= v;
  }
}

// The B rows of one block: b0 saved equations before it, h in it.
void fill_b_block(const Counts& k, cplx* b, int ldb, cplx* d, int b0, int h) {
  const int nc = matpar.ngf_case;
  const int i1 = b0 + 1, iw = std::min(b0 + h, k.n1);
  const int ip1 = std::max(1, i1 - k.n1), ip2 = b0 + h - k.n1;
  const int cp = i1 <= k.n1 ? k.n1 - i1 + 2 : 1;
  cplx* b_patch = &at(b, ldb, cp, 1);
  // New segments as sources (and, with one block, their part of D).
  for (int j = k.fsn; j <= k.n; ++j) {
    trio(j);
    renumber_new(k);
    if (i1 <= iw) cmww(j, i1, iw, b, ldb, b, ldb, 0);
    if (ip1 <= ip2) cmws(j, ip1, ip2, b_patch, ldb, b, ldb, 0);
    if (nc < 3) {
      cmww(j, k.fsn, k.n, d, k.nnew, d, k.nnew, 1);
      if (k.fnp <= k.m) cmws(j, 2 * k.m1 + 1, 2 * k.m, &at(d, k.nnew, 1, k.n - k.n1 + 1), k.nnew, d,
                             k.nnew, 1);
      if (zload.load_count != 0) subtract_load(d, k.nnew, 1, j - k.n1, j);
    }
  }
  // Joined saved segments: the parts of their joint basis functions.
  std::vector<double> ca, cb, cc;
  std::vector<int> cs;
  for (int q = 1; q <= k.js; ++q) {
    const int j = segj.ngf_joint_seg[q];
    trio(j);
    renumber_joint(k);
    if (i1 <= iw) cmww(j, i1, iw, b, ldb, b, ldb, 0);
    if (ip1 <= ip2) cmws(j, ip1, ip2, b_patch, ldb, b, ldb, 0);
    if (i1 <= iw) cmsw(j, q, i1, iw, b, b, 0, ldb, -1);
    if (zload.ngf_load_count != 0 && j - b0 >= 1 && j - b0 <= h) subtract_load(b, ldb, 0, j - b0, j);
    // The joint basis function on the unjoined saved segments it covers.
    tbf(j, 1);
    const int count = segj.bf_count;
    ca.assign(segj.bf_const_coef.from(1), segj.bf_const_coef.from(1) + count);
    cb.assign(segj.bf_sin_coef.from(1), segj.bf_sin_coef.from(1) + count);
    cc.assign(segj.bf_cos_coef.from(1), segj.bf_cos_coef.from(1) + count);
    cs.assign(segj.bf_segment.from(1), segj.bf_segment.from(1) + count);
    for (int c = 0; c < count; ++c) {
      const int x0 = cs[c];
      if (x0 > k.n1 || data.ngf_joint_index[x0] != 0) continue;
      segj.bf_count = 1;
      segj.bf_const_coef[1] = ca[c];
      segj.bf_sin_coef[1] = cb[c];
      segj.bf_cos_coef[1] = cc[c];
      segj.bf_segment[1] = k.q0 + q;
      if (i1 <= iw) cmww(x0, i1, iw, b, ldb, b, ldb, 0);
      if (ip1 <= ip2) cmws(x0, ip1, ip2, b_patch, ldb, b, ldb, 0);
      if (zload.ngf_load_count != 0 && x0 - b0 >= 1 && x0 - b0 <= h)
        at(b, ldb, x0 - b0, k.q0 + q) -= (cc[c] + ca[c]) * zload.load_impedance[x0];
    }
  }
  // Joined saved patches: a free unknown in each of their saved equations.
  for (int q = 1; q <= k.jp; ++q) {
    const int r = 2 * segj.ngf_joint_patch[q] + k.n1 - b0;
    if (r - 1 >= 1 && r - 1 <= h) at(b, ldb, r - 1, k.o + 2 * q - 1) = 1.0;
    if (r >= 1 && r <= h) at(b, ldb, r, k.o + 2 * q) = 1.0;
  }
  // New patches as sources.
  if (k.fnp <= k.m) {
    if (i1 <= iw) cmsw(k.fnp, k.m, i1, iw, &at(b, ldb, 1, k.n - k.n1 + 1), b, k.n1, ldb, 0);
    if (ip1 <= ip2) cmss(k.fnp, k.m, ip1, ip2, &at(b, ldb, cp, k.n - k.n1 + 1), ldb, 0);
  }
}

// The C and D columns of one block of new equations: b0 before it, h in it.
void fill_cd_block(const Counts& k, cplx* c, cplx* d, int b0, int h) {
  const int nc = matpar.ngf_case;
  const int t = k.js >= 1 ? 2 : 1;
  const int e1 = k.nold + b0 + 1;
  const int s1 = e1 - 2 * k.m1, s2 = std::min(k.n, k.nold + b0 + h - 2 * k.m1);
  const int p1 = std::max(2 * k.m1 + 1, e1 - k.n), p2 = std::min(2 * k.m, k.nold + b0 + h - k.n);
  const int f = s2 < s1 ? 1 : (k.n - k.n1) - b0 + 1;
  if (nc > 2) {
    for (int j = k.fsn; j <= k.n; ++j) {
      trio(j);
      renumber_new(k);
      if (s1 <= s2) cmww(j, s1, s2, d, k.nnew, d, k.nnew, 1);
      if (p1 <= p2) cmws(j, p1, p2, &at(d, k.nnew, 1, f), k.nnew, d, k.nnew, 1);
      const int col = j - k.n1 - b0;
      if (zload.load_count != 0 && col >= 1 && col <= h) subtract_load(d, k.nnew, 1, col, j);
    }
  }
  if (k.fnp <= k.m) {
    if (s1 <= s2) cmsw(k.fnp, k.m, s1, s2, &at(d, k.nnew, k.n - k.n1 + 1, 1), d, k.n1, k.nnew, 1);
    if (p1 <= p2) cmss(k.fnp, k.m, p1, p2, &at(d, k.nnew, k.n - k.n1 + 1, f), k.nnew, 1);
  }
  if (k.n1 > 0) {
    for (int j = 1; j <= k.n1; ++j) {
      trio(j);
      if (k.js != 0) renumber_global(k);
      if (s1 <= s2) cmww(j, s1, s2, c, k.nold, d, k.nnew, t);
      if (p1 <= p2) cmws(j, p1, p2, &at(c, k.nold, 1, f), k.nold, &at(d, k.nnew, 1, f), k.nnew, t);
    }
    for (int q = 1; q <= k.js; ++q) {
      const int col = k.q0 + q - b0;
      if (col >= 1 && col <= h) at(c, k.nold, segj.ngf_joint_seg[q], col) = 1.0;
    }
  }
  for (int q = 1; q <= k.jp; ++q) {
    const int p = segj.ngf_joint_patch[q];
    const int col1 = k.o + 2 * q - 1 - b0, col2 = k.o + 2 * q - b0;
    if (col1 >= 1 && col1 <= h) at(c, k.nold, k.n1 + 2 * p - 1, col1) = 1.0;
    if (col2 >= 1 && col2 <= h) at(c, k.nold, k.n1 + 2 * p, col2) = 1.0;
  }
  if (k.m1 > 0) {
    if (s1 <= s2) cmsw(1, k.m1, s1, s2, &at(c, k.nold, k.fsn, 1), c, 0, k.nold, 1);
    if (p1 <= p2) cmss(1, k.m1, p1, p2, &at(c, k.nold, k.fsn, f), k.nold, 1);
  }
}

}  // namespace

// Fills the partitions B, C and D of the new unknowns.
void cmngf(std::complex<double>* b, std::complex<double>* c, std::complex<double>* d, int ldb,
           int nold, int nnew, double khd, int ekf) {
  const Counts k = counts(nold, nnew);
  const int nc = matpar.ngf_case;
  dataj.approx_distance = khd;
  dataj.extended_kernel = ekf;
  if (nc != 1) {
    unit_rewind(unit_d);
    unit_rewind(unit_b);
    unit_rewind(unit_c);
  }
  if (nc <= 2) {
    std::fill(d, d + static_cast<long>(nnew) * nnew, cplx(0.0));
    std::fill(b, b + static_cast<long>(ldb) * nnew, cplx(0.0));
    std::fill(c, c + static_cast<long>(ldb) * nnew, cplx(0.0));
  }
  for (int blk = 1; blk <= matpar.ngf_b_blocks; ++blk) {
    const int b0 = (blk - 1) * ldb;
    const int h = blk == matpar.ngf_b_blocks ? matpar.ngf_b_last_rows : ldb;
    if (nc > 2) std::fill(b, b + static_cast<long>(ldb) * nnew, cplx(0.0));
    fill_b_block(k, b, ldb, d, b0, h);
    if (nc != 1) write_rows(unit_b, b, ldb, h, nnew);
  }
  const int w = matpar.ngf_bcd_rows;
  for (int blk = 1; blk <= matpar.ngf_bcd_blocks; ++blk) {
    const int b0 = (blk - 1) * w;
    const int h = blk == matpar.ngf_bcd_blocks ? matpar.ngf_bcd_last_rows : w;
    if (nc > 2) {
      std::fill(c, c + static_cast<long>(nold) * h, cplx(0.0));
      std::fill(d, d + static_cast<long>(nnew) * h, cplx(0.0));
    }
    fill_cd_block(k, c, d, b0, h);
    if (nc != 1) {
      write_rows(unit_d, d, nnew, nnew, h);
      write_rows(unit_c, c, nold, nold, h);
    }
  }
  if (nc != 1) {
    unit_rewind(unit_d);
    unit_rewind(unit_b);
    unit_rewind(unit_c);
  }
}
