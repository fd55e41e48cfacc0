// Factorisation of the whole interaction matrix by symmetric modes (factrs)
// and its solution for right-hand sides, transformed from sections to modes
// and back (solves), in core or with the factors on the scratch units.
#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver/pivot_arith.h"
#include "units.h"

namespace {

// Sections of a structure: 1 when there are no unknowns at all.
int section_count(int all, int per_section) { return per_section > 0 ? all / per_section : 1; }

// Reorders one column between the global order (all segment unknowns section
// after section, then all patch unknowns section after section) and the
// section order (each section's segments followed by its patch unknowns).
void reorder_sections(cplx* b, int n_sec, int ns, int n, int ms, bool to_sections) {
  int n_s = ns + 2 * ms;
  cplx* w = scratm.scratch_vector.from(1);
  for (int k = 0; k < n_sec; ++k) {
    for (int j = 0; j < ns; ++j) {
      int g = k * ns + j, s = k * n_s + j;
      if (to_sections)
        w[s] = b[g];
      else
        w[g] = b[s];
    }
    for (int j = 0; j < 2 * ms; ++j) {
      int g = n + k * 2 * ms + j, s = k * n_s + ns + j;
      if (to_sections)
        w[s] = b[g];
      else
        w[g] = b[s];
    }
  }
  for (int i = 0; i < n_sec * n_s; ++i) b[i] = w[i];
}

// Section values of one column (section order) to mode values, in place.
void sections_to_modes(cplx* b, int n_sec, int n_s) {
  double f = 1.0 / n_sec;
  cplx x[max_sym_sections];
  for (int j = 0; j < n_s; ++j) {
    for (int k = 0; k < n_sec; ++k) x[k] = b[k * n_s + j];
    cplx sum = x[0];
    for (int k = 1; k < n_sec; ++k) sum = sum + x[k];
    b[j] = f * sum;
    for (int i = 2; i <= n_sec; ++i) {
      cplx s = x[0];
      for (int k = 2; k <= n_sec; ++k) s = s + mul(std::conj(smat.sym_transform(i, k)), x[k - 1]);
      b[(i - 1) * n_s + j] = f * s;
    }
  }
}

// Mode values of one column to section values, in place.
void modes_to_sections(cplx* b, int n_sec, int n_s) {
  cplx y[max_sym_sections];
  for (int j = 0; j < n_s; ++j) {
    for (int k = 0; k < n_sec; ++k) y[k] = b[k * n_s + j];
    cplx sum = y[0];
    for (int k = 1; k < n_sec; ++k) sum = sum + y[k];
    b[j] = sum;
    for (int i = 2; i <= n_sec; ++i) {
      cplx s = y[0];
      for (int k = 2; k <= n_sec; ++k) s = s + mul(smat.sym_transform(i, k), y[k - 1]);
      b[(i - 1) * n_s + j] = s;
    }
  }
}

// Separates the mode columns of the blocks on u11 into one record per
// column on u12, mode after mode.
void separate_modes(int nrow, int ncol, cplx* a, int n_sec, int u11, int u12) {
  const int w2 = 2 * ncol * matpar.block_columns;
  unit_rewind(u12);
  for (int k = 0; k < n_sec; ++k) {
    unit_rewind(u11);
    for (int b = 1; b <= matpar.block_count; ++b) {
      if (matpar.block_count != 1 || k == 0) blckin(a, u11, 1, w2, 1, 602);
      const int cols = b == matpar.block_count ? matpar.last_block_columns : matpar.block_columns;
      for (int j = 0; j < cols; ++j) {
        const cplx* col = a + static_cast<long>(j) * ncol + static_cast<long>(k) * nrow;
        blckot(col, u12, 1, 2 * nrow, 1, 0);
      }
    }
  }
  unit_rewind(u11);
  unit_rewind(u12);
}

}  // namespace

// LU factors of every symmetric mode matrix of the interaction matrix.
void factrs(int nrow, int ncol, std::complex<double>* a, int* pivots, int* work, int u11,
            int u12, int u13, int u14) {
  const int mc = matpar.matrix_case;
  const int n_sec = section_count(ncol, nrow);
  if (mc <= 2) {
    for (int k = 0; k < n_sec; ++k) {
      const long e = static_cast<long>(k) * nrow;
      factr(nrow, a + e, pivots + e, ncol);
    }
    return;
  }
  if (mc == 3) {
    facio(a, ncol, n_sec, work, u11, u12, u13, u14);
    lunscr(a, ncol, n_sec, pivots, work, u12, u13, u14);
    return;
  }
  separate_modes(nrow, ncol, a, n_sec, u11, u12);
  if (mc == 4) {
    unit_rewind(u13);
    const long words = static_cast<long>(nrow) * nrow;
    for (int k = 0; k < n_sec; ++k) {
      for (int i = 0; i < nrow; ++i) blckin(a + static_cast<long>(i) * nrow, u12, 1, 2 * nrow, 1, 193);
      factr(nrow, a, pivots + static_cast<long>(k) * nrow, nrow);
      blckot(a, u13, 1, static_cast<int>(2 * words), 1, 0);
    }
    unit_rewind(u12);
    unit_rewind(u13);
    return;
  }
  // Case 5: the mode matrices re-blocked onto u11, then factored on file.
  unit_rewind(u11);
  const int nb = matpar.sym_block_columns;
  for (int k = 0; k < n_sec; ++k) {
    for (int b = 1; b <= matpar.sym_block_count; ++b) {
      const int cols = b == matpar.sym_block_count ? matpar.sym_last_block_columns : nb;
      for (int i = 0; i < cols; ++i) blckin(a + static_cast<long>(i) * nrow, u12, 1, 2 * nrow, 1, 193);
      blckot(a, u11, 1, 2 * nrow * nb, 1, 193);
    }
  }
  unit_rewind(u11);
  facio(a, nrow, n_sec, work, u11, u12, u13, u14);
  lunscr(a, nrow, n_sec, pivots, work, u12, u13, u14);
}

// Solutions of the factored interaction matrix for n_rhs right-hand sides.
void solves(std::complex<double>* a, const int* pivots, std::complex<double>* b, int neq,
            int n_rhs, int ns, int n, int ms, int m, int f1, int f2) {
  const int mc = matpar.matrix_case;
  const int n_s = ns + 2 * ms;
  const int n_sec = section_count(neq, n_s);
  const bool mixed = n != 0 && m != 0;
  if (n_sec > 1) {
    for (int r = 0; r < n_rhs; ++r) {
      cplx* col = b + static_cast<long>(r) * neq;
      if (mixed) reorder_sections(col, n_sec, ns, n, ms, true);
      sections_to_modes(col, n_sec, n_s);
    }
  }
  if (mc >= 3) {
    unit_rewind(f1);
    unit_rewind(f2);
  }
  const int ld = mc <= 3 ? neq : n_s;
  for (int k = 0; k < n_sec; ++k) {
    const long e = static_cast<long>(k) * n_s;
    if (mc == 3 || mc == 5) {
      ltsolv(a, n_s, pivots + e, b + e, neq, n_rhs, f1, f2);
      continue;
    }
    const cplx* factors = a + e;
    if (mc == 4) {
      blckin(a, f1, 1, 2 * n_s * n_s, 1, 0);
      factors = a;
    }
    solve_columns(n_s, factors, pivots + e, b + e, neq, n_rhs, ld);
  }
  if (n_sec > 1) {
    for (int r = 0; r < n_rhs; ++r) {
      cplx* col = b + static_cast<long>(r) * neq;
      modes_to_sections(col, n_sec, n_s);
      if (mixed) reorder_sections(col, n_sec, ns, n, ms, false);
    }
  }
}
