// Out-of-core factorisation and solution on the scratch units (facio, lfactr,
// lunscr, ltsolv) and the block copier (blckot, blckin).
//
// facio pairs every column block with each later block. lfactr performs the
// elimination of one block by another as a blocked computation: the earlier
// block's interchanges are applied to the later block, a unit lower
// triangular solve forms its eliminated rows and one block product updates
// the rows below; the columns that choose their pivots are factored as a
// recursive panel. In exact arithmetic this is the column-by-column
// left-looking elimination: the same pivots, the same factors. Inside the
// computation a block's multipliers carry every interchange of that block;
// the factors that leave lfactr hold each column's multipliers in the row
// order of its own step, and lunscr applies the later interchanges.
//
// Matrices here are column-major: element (i, j) of a block with leading
// dimension ld lies at a[i + j*ld], 0-based.
#include "solver/out_of_core.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "solver/factor_update.h"
#include "solver/pivot_arith.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
// Rows of a triangular solve done directly rather than split in two.
constexpr int triangle_leaf = 16;
// Columns of a panel factored column by column rather than split in two.
constexpr int panel_leaf = 8;

// A column-major array with its leading dimension.
struct Cols {
  cplx* a;
  long ld;
  cplx* at(int i, int j) const { return a + i + j * ld; }
};

// C(m x n) := C - A(m x k) * B(k x n), column-major, through the row-major
// block update (the row-major view of a column-major array is its transpose).
void cm_update(int m, int n, int k, const cplx* a, long lda, const cplx* b, long ldb, cplx* c,
               long ldc) {
  block_update(n, m, k, b, static_cast<int>(ldb), a, static_cast<int>(lda), c,
               static_cast<int>(ldc));
}

// Exchanges rows j and rx(j) (0-based j, 1-based rx) in columns c0..c0+nc-1,
// for j = j0..j1-1 in increasing order.
void apply_interchanges(const Cols& m, const int* rx, int j0, int j1, int c0, int nc) {
  for (int c = c0; c < c0 + nc; ++c) {
    cplx* col = m.at(0, c);
    for (int j = j0; j < j1; ++j) {
      const int p = rx[j] - 1;
      if (p != j) std::swap(col[j], col[p]);
    }
  }
}

// Gives the multipliers of the panel's columns c0..c0+w-1 (pivot rows p0..)
// the later interchanges of the panel (forward), or takes them back to the
// row order of their own step (undo).
void panel_order(const Cols& m, const int* rx, int p0, int c0, int w, bool forward) {
  if (forward) {
    for (int t = 1; t < w; ++t) {
      const int j = p0 + t, p = rx[j] - 1;
      if (p == j) continue;
      for (int c = c0; c < c0 + t; ++c) std::swap(*m.at(j, c), *m.at(p, c));
    }
  } else {
    for (int t = w - 1; t >= 1; --t) {
      const int j = p0 + t, p = rx[j] - 1;
      if (p == j) continue;
      for (int c = c0; c < c0 + t; ++c) std::swap(*m.at(j, c), *m.at(p, c));
    }
  }
}

// Overwrites rows r0..r0+w-1 of columns b0..b0+nc-1 with L^-1 times them, L
// being the unit lower triangle of order w at (r0, l0).
void lower_solve(const Cols& m, int r0, int l0, int w, int b0, int nc) {
  if (w <= triangle_leaf) {
    for (int c = b0; c < b0 + nc; ++c) {
      cplx* bc = m.at(r0, c);
      for (int k = 0; k < w - 1; ++k) {
        const cplx t = bc[k];
        const cplx* lk = m.at(r0, l0 + k);
        for (int i = k + 1; i < w; ++i) bc[i] = bc[i] - mul(lk[i], t);
      }
    }
    return;
  }
  const int w1 = w / 2;
  lower_solve(m, r0, l0, w1, b0, nc);
  cm_update(w - w1, nc, w1, m.at(r0 + w1, l0), m.ld, m.at(r0, b0), m.ld, m.at(r0 + w1, b0), m.ld);
  lower_solve(m, r0 + w1, l0 + w1, w - w1, b0, nc);
}

// Chooses the pivot of column c among rows p..n-1 (the last of equal
// magnitudes), exchanges it into row p of the column and scales the
// multipliers below it; records the interchange and warns of a small pivot.
void pivot_column(const Cols& m, int n, int c, int p, int* rx) {
  cplx* col = m.at(0, c);
  double big = sq_mag(col[p]);
  int r = p;
  for (int i = p + 1; i < n; ++i) {
    const double v = sq_mag(col[i]);
    if (v >= big) {
      big = v;
      r = i;
    }
  }
  rx[p] = r + 1;
  std::swap(col[p], col[r]);
  if (p + 1 < n) {
    const cplx rec = recip(col[p]);
    for (int i = p + 1; i < n; ++i) col[i] = mul(col[i], rec);
  }
  if (big < small_pivot) warn_pivot(p + 1, big);
}

// Factors columns c0..c0+w-1 whose pivot rows are p0..p0+w-1 (all earlier
// eliminations already applied), with every interchange carried across the
// w columns.
void factor_panel(const Cols& m, int n, int c0, int p0, int w, int* rx) {
  if (w <= panel_leaf) {
    for (int t = 0; t < w; ++t) {
      const int c = c0 + t, p = p0 + t;
      cplx* col = m.at(0, c);
      // Eliminate by the panel's earlier columns (their interchanges first).
      for (int k = 0; k < t; ++k) {
        const int pk = p0 + k, r = rx[pk] - 1;
        if (r != pk) std::swap(col[pk], col[r]);
      }
      for (int k = 0; k < t; ++k) {
        const cplx s = col[p0 + k];
        const cplx* lk = m.at(0, c0 + k);
        for (int i = p0 + k + 1; i < n; ++i) col[i] = col[i] - mul(lk[i], s);
      }
      pivot_column(m, n, c, p, rx);
      // The new interchange on the panel's earlier multipliers.
      const int r = rx[p] - 1;
      if (r != p)
        for (int k = 0; k < t; ++k) std::swap(*m.at(p, c0 + k), *m.at(r, c0 + k));
    }
    return;
  }
  const int w1 = w / 2;
  factor_panel(m, n, c0, p0, w1, rx);
  apply_interchanges(m, rx, p0, p0 + w1, c0 + w1, w - w1);
  lower_solve(m, p0, c0, w1, c0 + w1, w - w1);
  cm_update(n - p0 - w1, w - w1, w1, m.at(p0 + w1, c0), m.ld, m.at(p0, c0 + w1), m.ld,
            m.at(p0 + w1, c0 + w1), m.ld);
  factor_panel(m, n, c0 + w1, p0 + w1, w - w1, rx);
  apply_interchanges(m, rx, p0 + w1, p0 + w, c0, w1);
}

// Factors a panel and leaves its multipliers in the row order of their own
// step.
void factor_block_panel(const Cols& m, int n, int c0, int p0, int w, int* rx) {
  factor_panel(m, n, c0, p0, w, rx);
  panel_order(m, rx, p0, c0, w, false);
}

// Writes the end-of-file line of a block read and stops.
[[noreturn]] void end_of_file(int unit, int nblks, int tag) {
  wlist(listing_unit, "('  EOF ON UNIT',I3,'  NBLKS= ',I3,'  NEOF= ',I5)", {unit, nblks, tag});
  error_stop();
}

// Writes the record-length line of a block read and stops.
[[noreturn]] void wrong_length(int unit, int nblks, int tag) {
  wlist(listing_unit, "('  RECORD LENGTH ERROR ON UNIT',I3,'  NBLKS= ',I3,'  NEOF= ',I5)",
        {unit, nblks, tag});
  error_stop();
}

}  // namespace

// Elimination of block q2 by block q1 in the two-block buffer.
void lfactr(std::complex<double>* a, int n, int q1, int q2, int* rxk) {
  const int nb = matpar.sym_block_columns;
  const bool both = q1 == 1 && q2 == 2;
  const bool next = q2 == q1 + 1;
  const int w2 = q2 == matpar.sym_block_count ? matpar.sym_last_block_columns : nb;
  const Cols m{a, n};
  if (both) {
    factor_block_panel(m, n, 0, 0, nb + w2, rxk);
    return;
  }
  const int p0 = (q1 - 1) * nb;  // first pivot row of block q1
  const int below = p0 + nb;     // first row below block q1's pivots
  panel_order(m, rxk, p0, 0, nb, true);
  apply_interchanges(m, rxk, p0, below, nb, w2);
  lower_solve(m, p0, 0, nb, nb, w2);
  cm_update(n - below, w2, nb, m.at(below, 0), n, m.at(p0, nb), n, m.at(below, nb), n);
  panel_order(m, rxk, p0, 0, nb, false);
  if (next) factor_block_panel(m, n, nb, below, w2, rxk);
}

// Factorisation of n_sec mode matrices in blocks on the scratch units.
void facio(std::complex<double>* a, int n, int n_sec, int* rx, int u1, int u2, int u3, int u4) {
  const int nbk = matpar.sym_block_count;
  const int wb = 2 * matpar.sym_block_columns * n;
  double total = 0.0;
  unit_rewind(u1);
  unit_rewind(u2);
  for (int k = 0; k < n_sec; ++k) {
    int* rxk = rx + static_cast<long>(k) * n;
    int ur = u1, uw = u3;
    for (int q1 = 1; q1 <= nbk - 1; ++q1) {
      unit_rewind(u3);
      unit_rewind(u4);
      blckin(a, ur, 1, wb, 1, 17);
      for (int q2 = q1 + 1; q2 <= nbk; ++q2) {
        blckin(a, ur, wb + 1, 2 * wb, 1, 18);
        double t1 = 0.0, t2 = 0.0;
        second(t1);
        lfactr(a, n, q1, q2, rxk);
        second(t2);
        total += elapsed_seconds(t1, t2);
        if (q2 == q1 + 1) blckot(a, u2, 1, wb, 1, 19);
        if (q1 == nbk - 1 && q2 == nbk) uw = u2;
        blckot(a, uw, wb + 1, 2 * wb, 1, 20);
      }
      if (q1 % 2 == 1) {
        ur = u3;
        uw = u4;
      } else {
        ur = u4;
        uw = u3;
      }
    }
  }
  unit_rewind(u1);
  unit_rewind(u2);
  unit_rewind(u3);
  unit_rewind(u4);
  wlist(listing_unit, "(' CP TIME TAKEN FOR FACTORIZATION = ',1P,E12.5)", {total});
}

// Factors in solution order, forwards and block-reversed, and the permutation.
void lunscr(std::complex<double>* a, int n, int n_sec, int* perm, const int* rx, int f1, int f2,
            int f3) {
  const int nb = matpar.sym_block_columns, nbk = matpar.sym_block_count;
  const int wb = 2 * nb * n;
  unit_rewind(f1);
  unit_rewind(f2);
  unit_rewind(f3);
  for (int k = 0; k < n_sec; ++k) {
    const long ka = static_cast<long>(k) * n;
    // The later interchanges on the multipliers of each block.
    for (int q = 1; q <= nbk; ++q) {
      blckin(a, f1, 1, wb, 1, 121);
      // Column t of the block (pivot c0+t+1) takes the interchanges of rows
      // o = c0+t+2 .. n in increasing order.
      const int c0 = (q - 1) * nb;
      for (int t = 0; t < nb; ++t) {
        cplx* col = a + static_cast<long>(t) * n;
        for (int o = c0 + t + 2; o <= n; ++o) {
          const int v = rx[ka + o - 1];
          if (v != o) std::swap(col[o - 1], col[v - 1]);
        }
      }
      blckot(a, f2, 1, wb, 1, 122);
    }
    // The same blocks from the last to the first.
    for (int i = 1; i <= nbk; ++i) {
      unit_backspace(f2);
      if (i > 1) unit_backspace(f2);
      blckin(a, f2, 1, wb, 1, 123);
      blckot(a, f3, 1, wb, 1, 124);
    }
    int* pk = perm + ka;
    const int* rk = rx + ka;
    for (int i = 0; i < n; ++i) pk[i] = i + 1;
    for (int i = 0; i < n; ++i) std::swap(pk[i], pk[rk[i] - 1]);
    if (n_sec != 1)
      for (int i = 1; i <= nbk - 1; ++i) blckin(a, f2, 1, wb, 1, 125);
  }
  unit_rewind(f1);
  unit_rewind(f2);
  unit_rewind(f3);
}

// Forward and backward passes over the blocks of one mode, then the
// permutation.
void ltsolv(std::complex<double>* a, int n, const int* perm, std::complex<double>* b, int ld,
            int n_rhs, int f1, int f2) {
  const int nb = matpar.sym_block_columns, nbk = matpar.sym_block_count;
  const int nl = matpar.sym_last_block_columns;
  const int wb = 2 * nb * n;
  for (int q = 1; q <= nbk; ++q) {
    blckin(a, f1, 1, wb, 1, 121);
    const int cols = q == nbk ? nl : nb;
    const int c0 = (q - 1) * nb;
    for (int r = 0; r < n_rhs; ++r) {
      cplx* x = b + static_cast<long>(r) * ld;
      for (int t = 0; t < cols; ++t) {
        const int c = c0 + t;
        const cplx* col = a + static_cast<long>(t) * n;
        cplx s = 0.0;
        for (int i = 0; i < c; ++i) s = s + mul(col[i], x[i]);
        x[c] = mul(x[c] - s, recip(col[c]));
      }
    }
  }
  for (int q = nbk; q >= 1; --q) {
    blckin(a, f2, 1, wb, 1, 122);
    const int cols = q == nbk ? nl : nb;
    const int c0 = (q - 1) * nb;
    for (int r = 0; r < n_rhs; ++r) {
      cplx* x = b + static_cast<long>(r) * ld;
      for (int t = cols - 1; t >= 0; --t) {
        const int c = c0 + t;
        const cplx* col = a + static_cast<long>(t) * n;
        cplx s = 0.0;
        for (int i = c + 1; i < n; ++i) s = s + mul(col[i], x[i]);
        x[c] = x[c] - s;
      }
    }
  }
  cplx* d = scratm.scratch_vector.from(1);
  for (int r = 0; r < n_rhs; ++r) {
    cplx* x = b + static_cast<long>(r) * ld;
    for (int i = 0; i < n; ++i) d[perm[i] - 1] = x[i];
    for (int i = 0; i < n; ++i) x[i] = d[i];
  }
}

// One block written as one record.
void blckot(const std::complex<double>* array, int unit, int i1, int i2, int, int) {
  const long first = (i1 + 1) / 2, last = (i2 + 1) / 2;
  unit_write_record(unit, array + first - 1, sizeof(cplx) * static_cast<std::size_t>(last - first + 1));
}

// nblks records read into one block, each checked for its length.
void blckin(std::complex<double>* array, int unit, int i1, int i2, int nblks, int tag) {
  const long first = (i1 + 1) / 2, last = (i2 + 1) / 2;
  const std::size_t bytes = sizeof(cplx) * static_cast<std::size_t>(last - first + 1);
  for (int k = 0; k < nblks; ++k) {
    switch (unit_read_record_into(unit, array + first - 1, bytes)) {
      case RecordRead::ok:
        break;
      case RecordRead::wrong_length:
        wrong_length(unit, nblks, tag);
      case RecordRead::end:
      case RecordRead::bad_frame:  // the file ends inside the record
        end_of_file(unit, nblks, tag);
    }
  }
}

// Rows of a column-major array as one record, packed in place first.
void write_rows(int unit, std::complex<double>* a, int ld, int rows, int cols) {
  if (rows < ld)
    for (int c = 1; c < cols; ++c)
      std::copy(a + static_cast<long>(c) * ld, a + static_cast<long>(c) * ld + rows,
                a + static_cast<long>(c) * rows);
  blckot(a, unit, 1, static_cast<int>(2L * rows * cols), 1, 0);
}

// One record into rows of a column-major array, spread out in place after.
void read_rows(int unit, std::complex<double>* a, int ld, int rows, int cols, int tag) {
  blckin(a, unit, 1, static_cast<int>(2L * rows * cols), 1, tag);
  if (rows < ld)
    for (int c = cols - 1; c >= 1; --c)
      std::copy_backward(a + static_cast<long>(c) * rows, a + static_cast<long>(c) * rows + rows,
                         a + static_cast<long>(c) * ld + rows);
}
