// Factorisation of the whole interaction matrix by symmetric modes (factrs)
// and its solution for right-hand sides, transformed from sections to modes
// and back (solves).
#include "blocks.h"
#include "solver/factor.h"

namespace {

// Sections of a structure: 1 when there are no unknowns at all.
int section_count(int all, int per_section) { return per_section > 0 ? all / per_section : 1; }

// Plain complex product.
inline cplx mul(cplx a, cplx b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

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

}  // namespace

// LU factors of every symmetric mode matrix of the interaction matrix.
void factrs(int nrow, int ncol, std::complex<double>* a, int* pivots, int* work, int u11,
            int u12, int u13, int u14) {
  if (matpar.matrix_case >= 3) out_of_core_stop();
  int n_sec = section_count(ncol, nrow);
  for (int k = 0; k < n_sec; ++k) {
    long e = static_cast<long>(k) * nrow;
    factr(nrow, a + e, pivots + e, ncol);
  }
}

// Solutions of the factored interaction matrix for n_rhs right-hand sides.
void solves(std::complex<double>* a, const int* pivots, std::complex<double>* b, int neq,
            int n_rhs, int ns, int n, int ms, int m, int f1, int f2) {
  if (matpar.matrix_case >= 3) out_of_core_stop();
  int n_s = ns + 2 * ms;
  int n_sec = section_count(neq, n_s);
  bool mixed = n != 0 && m != 0;
  if (n_sec > 1) {
    for (int r = 0; r < n_rhs; ++r) {
      cplx* col = b + static_cast<long>(r) * neq;
      if (mixed) reorder_sections(col, n_sec, ns, n, ms, true);
      sections_to_modes(col, n_sec, n_s);
    }
  }
  for (int k = 0; k < n_sec; ++k) {
    long e = static_cast<long>(k) * n_s;
    for (int r = 0; r < n_rhs; ++r) solve(n_s, a + e, pivots + e, b + r * static_cast<long>(neq) + e, neq);
  }
  if (n_sec > 1) {
    for (int r = 0; r < n_rhs; ++r) {
      cplx* col = b + static_cast<long>(r) * neq;
      modes_to_sections(col, n_sec, n_s);
      if (mixed) reorder_sections(col, n_sec, ns, n, ms, false);
    }
  }
}
