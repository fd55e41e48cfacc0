// LU factorisation of one complex matrix held in storage (factr) and the
// forward and back substitution with its factors (solve).
//
// The stored array A (column-major, leading dimension ndim) holds one equation
// per column, so the system matrix is its transpose T: T(i, j) is A(j, i), and
// a row of T is a stored column, contiguous in memory. The factors are those
// of T with partial pivoting: pivot r is the candidate of largest squared
// magnitude in column r of T, the last one winning a tie, and each interchange
// is applied to the columns of T from r onward only, so the multipliers of a
// column stay in the row order of their own step. In the stored array:
// A(r, i) = U(i, r) for i < r, A(r, r) = U(r, r), A(r, i) = L(i, r) for i > r.
//
// Small orders are factored column by column. Larger ones are factored by
// blocks: each panel of columns of T is factored recursively (the candidates
// of a pivot are always fully updated before it is chosen), its interchanges
// are applied to the columns on its right, the block row of U is formed by a
// triangular solve and the trailing matrix is updated by one block product.
// Inside a panel the interchanges are applied across the whole panel, and
// undone on its multipliers afterwards. The work right of a panel falls
// apart into independent slabs of columns of T (interchanges, triangular
// solve, update), which the worker threads share when the matrix is large;
// every entry is formed by the same operations however it is split.
#include <algorithm>
#include <utility>
#include <vector>

#include "listing.h"
#include "solver/factor.h"
#include "solver/factor_update.h"
#include "solver/pivot_arith.h"
#include "solver/workers.h"

namespace {

using cplx = std::complex<double>;

// Orders up to this are factored column by column.
constexpr int column_method_limit = 32;
// Columns of T per panel of the blocked method.
constexpr int panel_width = 128;
// Rows of a triangular solve done directly rather than split in two.
constexpr int triangle_leaf = 16;
// Products of the work right of a panel (rows times columns times panel
// width) a thread should have at least: as for a block update. Orders up to
// about 200 stay on one thread; a 301 by 301 matrix takes seven threads for
// its first panel and is factored in two thirds of the time.
constexpr long long trailing_work_per_thread = 1 << 19;
// Columns of T per slab of that work: a multiple of the update's tile.
constexpr int slab_unit = 4;

// The column method: step r reduces stored row r (column r of T) in a work
// column by all earlier steps, chooses its pivot and stores its multipliers.
void factor_by_columns(int n, cplx* a, int* pivots, int ld) {
  cplx d[column_method_limit];
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < n; ++k) d[k] = a[static_cast<long>(k) * ld + r];
    for (int i = 0; i < r; ++i) {
      int p = pivots[i] - 1;
      cplx t = d[p];
      a[static_cast<long>(i) * ld + r] = t;
      d[p] = d[i];
      for (int k = i + 1; k < n; ++k) d[k] = d[k] - mul(a[static_cast<long>(k) * ld + i], t);
    }
    double m = sq_mag(d[r]);
    int p = r;
    for (int i = r + 1; i < n; ++i) {
      double v = sq_mag(d[i]);
      if (v >= m) {
        m = v;
        p = i;
      }
    }
    pivots[r] = p + 1;
    a[static_cast<long>(r) * ld + r] = d[p];
    d[p] = d[r];
    if (r < n - 1) {
      cplx rec = recip(a[static_cast<long>(r) * ld + r]);
      for (int i = r + 1; i < n; ++i) a[static_cast<long>(i) * ld + r] = mul(d[i], rec);
    }
    if (m < small_pivot) warn_pivot(r + 1, m);
  }
}

// The matrix T of the blocked method: row-major view of the stored array.
struct RowView {
  cplx* a;
  int n;
  int ld;
  cplx* at(int i, int j) const { return a + static_cast<long>(i) * ld + j; }
};

// Exchanges rows j and pivot(j) of T in columns c0..c1-1, for j = j0..j1-1.
void apply_interchanges(const RowView& t, const int* pivots, int j0, int j1, int c0, int c1) {
  if (c1 <= c0) return;
  for (int j = j0; j < j1; ++j) {
    int p = pivots[j] - 1;
    if (p != j) std::swap_ranges(t.at(j, c0), t.at(j, c1), t.at(p, c0));
  }
}

// Overwrites rows r0..r0+w-1, columns c0..c0+nc-1 of T with L^-1 times them,
// L being the unit lower triangle of T at (r0, r0) of order w.
void lower_solve(const RowView& t, int r0, int w, int c0, int nc) {
  if (w <= triangle_leaf) {
    for (int i = 1; i < w; ++i) {
      cplx* bi = t.at(r0 + i, c0);
      for (int k = 0; k < i; ++k) {
        cplx l = *t.at(r0 + i, r0 + k);
        const cplx* bk = t.at(r0 + k, c0);
        for (int c = 0; c < nc; ++c) bi[c] = bi[c] - mul(l, bk[c]);
      }
    }
    return;
  }
  int w1 = w / 2;
  lower_solve(t, r0, w1, c0, nc);
  block_update(w - w1, nc, w1, t.at(r0 + w1, r0), t.ld, t.at(r0, c0), t.ld, t.at(r0 + w1, c0),
               t.ld);
  lower_solve(t, r0 + w1, w - w1, c0, nc);
}

// Chooses the pivot of column c of T among rows c..n-1, exchanges it into
// row c of that column and scales the multipliers below it.
void factor_column(const RowView& t, int c, int* pivots) {
  double m = sq_mag(*t.at(c, c));
  int p = c;
  for (int i = c + 1; i < t.n; ++i) {
    double v = sq_mag(*t.at(i, c));
    if (v >= m) {
      m = v;
      p = i;
    }
  }
  pivots[c] = p + 1;
  std::swap(*t.at(c, c), *t.at(p, c));
  if (c < t.n - 1) {
    cplx rec = recip(*t.at(c, c));
    for (int i = c + 1; i < t.n; ++i) *t.at(i, c) = mul(*t.at(i, c), rec);
  }
  if (m < small_pivot) warn_pivot(c + 1, m);
}

// Factors columns c0..c0+w-1 of T (rows c0 onward) by halves, applying every
// interchange across all w columns.
void factor_panel(const RowView& t, int c0, int w, int* pivots) {
  if (w == 1) {
    factor_column(t, c0, pivots);
    return;
  }
  int w1 = w / 2;
  int cm = c0 + w1;
  int c1 = c0 + w;
  factor_panel(t, c0, w1, pivots);
  apply_interchanges(t, pivots, c0, cm, cm, c1);
  lower_solve(t, c0, w1, cm, c1 - cm);
  block_update(t.n - cm, c1 - cm, w1, t.at(cm, c0), t.ld, t.at(c0, cm), t.ld, t.at(cm, cm), t.ld);
  factor_panel(t, cm, c1 - cm, pivots);
  apply_interchanges(t, pivots, cm, c1, c0, cm);
}

// The work right of the panel of columns k0..k1-1 of T, for columns
// c0..c1-1: the panel's interchanges, the block row of U, and the update of
// the rows below the panel.
void trailing_columns(const RowView& t, const int* pivots, int k0, int k1, int c0, int c1) {
  apply_interchanges(t, pivots, k0, k1, c0, c1);
  lower_solve(t, k0, k1 - k0, c0, c1 - c0);
  block_update(t.n - k1, c1 - c0, k1 - k0, t.at(k1, k0), t.ld, t.at(k0, c0), t.ld,
               t.at(k1, c0), t.ld);
}

// The work right of the panel k0..k1-1, in slabs of columns shared by the
// threads.
void trailing_step(const RowView& t, const int* pivots, int k0, int k1) {
  const int columns = t.n - k1;
  const long long work = static_cast<long long>(t.n - k1) * columns * (k1 - k0);
  const int units = (columns + slab_unit - 1) / slab_unit;
  const int parts = std::min(threads_for(work, trailing_work_per_thread), units);
  auto slab = [&](int part, int) {
    const int c0 = k1 + static_cast<int>(static_cast<long long>(units) * part / parts) * slab_unit;
    const int c1 = std::min(
        t.n, k1 + static_cast<int>(static_cast<long long>(units) * (part + 1) / parts) * slab_unit);
    trailing_columns(t, pivots, k0, k1, c0, c1);
  };
  run_parts(parts, parts, slab);
}

// The blocked method.
void factor_by_blocks(int n, cplx* a, int* pivots, int ld) {
  RowView t{a, n, ld};
  for (int k0 = 0; k0 < n; k0 += panel_width) {
    int k1 = std::min(n, k0 + panel_width);
    factor_panel(t, k0, k1 - k0, pivots);
    if (k1 < n) trailing_step(t, pivots, k0, k1);
    // Undo the later interchanges of the panel on its earlier multipliers.
    for (int j = k1 - 1; j > k0; --j) {
      int p = pivots[j] - 1;
      if (p != j) std::swap_ranges(t.at(j, k0), t.at(j, j), t.at(p, k0));
    }
  }
}

}  // namespace

// The small-pivot warning line.
void warn_pivot(int r, double m) { wlist(3, "(' ','PIVOT(',I3,')=',1P,E16.8)", {r, m}); }

// LU factors of the transpose of the stored n by n matrix, in place.
void factr(int n, std::complex<double>* a, int* pivots, int ndim) {
  if (n <= 0) return;
  if (n <= column_method_limit)
    factor_by_columns(n, a, pivots, ndim);
  else
    factor_by_blocks(n, a, pivots, ndim);
}

// Solution of the factored system for one right-hand side, in place.
void solve(int n, const std::complex<double>* a, const int* pivots, std::complex<double>* b,
           int ndim) {
  // Forward: interchange, then eliminate with the multipliers of step i.
  for (int i = 0; i < n; ++i) {
    int p = pivots[i] - 1;
    cplx t = b[p];
    b[p] = b[i];
    b[i] = t;
    for (int k = i + 1; k < n; ++k) b[k] = b[k] - mul(a[static_cast<long>(k) * ndim + i], t);
  }
  // Back: each unknown from the later ones and the pivot.
  for (int i = n - 1; i >= 0; --i) {
    const cplx* row = a + static_cast<long>(i) * ndim;
    cplx s = 0.0;
    for (int k = i + 1; k < n; ++k) s = s + mul(row[k], b[k]);
    b[i] = mul(b[i] - s, recip(row[i]));
  }
}

// Solutions for n_rhs right-hand sides at once (columns of b, leading
// dimension ldb): each column takes the operations of solve in the same
// order, while each factor is read once for all columns.
void solve_columns(int n, const std::complex<double>* a, const int* pivots,
                   std::complex<double>* b, int ldb, int n_rhs, int ndim) {
  if (n_rhs == 1) {
    solve(n, a, pivots, b, ndim);
    return;
  }
  // The right-hand sides side by side: row k holds entry k of every column.
  std::vector<cplx> x(static_cast<std::size_t>(n) * n_rhs);
  for (int r = 0; r < n_rhs; ++r)
    for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k) * n_rhs + r] = b[static_cast<long>(r) * ldb + k];
  auto row_of = [&](int k) { return x.data() + static_cast<std::size_t>(k) * n_rhs; };
  // Columns r0..r1-1 through both substitutions; the columns are independent,
  // so slabs of them go to the threads.
  auto substitute = [&](int r0, int r1) {
    for (int i = 0; i < n; ++i) {
      const int p = pivots[i] - 1;
      cplx* xi = row_of(i);
      if (p != i) std::swap_ranges(xi + r0, xi + r1, row_of(p) + r0);
      for (int k = i + 1; k < n; ++k) {
        const cplx l = a[static_cast<long>(k) * ndim + i];
        cplx* xk = row_of(k);
        for (int r = r0; r < r1; ++r) xk[r] = xk[r] - mul(l, xi[r]);
      }
    }
    std::vector<cplx> s(static_cast<std::size_t>(r1 - r0));
    for (int i = n - 1; i >= 0; --i) {
      const cplx* row = a + static_cast<long>(i) * ndim;
      std::fill(s.begin(), s.end(), cplx(0.0));
      for (int k = i + 1; k < n; ++k) {
        const cplx u = row[k];
        const cplx* xk = row_of(k);
        for (int r = r0; r < r1; ++r) s[r - r0] = s[r - r0] + mul(u, xk[r]);
      }
      const cplx rec = recip(row[i]);
      cplx* xi = row_of(i);
      for (int r = r0; r < r1; ++r) xi[r] = mul(xi[r] - s[r - r0], rec);
    }
  };
  const long long work = static_cast<long long>(n) * n * n_rhs;
  const int units = (n_rhs + slab_unit - 1) / slab_unit;
  const int parts = std::min(threads_for(work, trailing_work_per_thread), units);
  auto slab = [&](int part, int) {
    const int r0 = static_cast<int>(static_cast<long long>(units) * part / parts) * slab_unit;
    const int r1 =
        std::min(n_rhs, static_cast<int>(static_cast<long long>(units) * (part + 1) / parts) * slab_unit);
    substitute(r0, r1);
  };
  run_parts(parts, parts, slab);
  for (int r = 0; r < n_rhs; ++r)
    for (int k = 0; k < n; ++k) b[static_cast<long>(r) * ldb + k] = x[static_cast<std::size_t>(k) * n_rhs + r];
}
