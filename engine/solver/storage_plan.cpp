// Storage plan of the interaction matrix (in core or in column blocks on
// scratch files, with or without symmetric submatrices held at once) and the
// transform between symmetric sections and modes.
#include <algorithm>
#include <cmath>

#include "blocks.h"
#include "listing.h"
#include "solver/factor.h"
#include "units.h"

namespace {

// 2*pi as the plan's transform takes it.
constexpr double two_pi = 6.2831853072;

// Writes the storage error for nrow, ncol and stops.
[[noreturn]] void storage_error(int nrow, int ncol) {
  wlist(3, "(' ERROR - INSUFFICIENT STORAGE FOR MATRIX',2I5)", {nrow, ncol});
  error_stop();
}

// Writes the symmetry error for nrow, ncol and stops.
[[noreturn]] void symmetry_error(int nrow, int ncol) {
  wlist(3, "(' SYMMETRY ERROR - NROW,NCOL=',2I5)", {nrow, ncol});
  error_stop();
}

// The +-1 transform of reflection planes: [T T; T -T] doubled up to n_sec.
void plane_transform(int n_sec) {
  int doublings = 0;
  if (n_sec == 2)
    doublings = 1;
  else if (n_sec == 4)
    doublings = 2;
  else if (n_sec == 8)
    doublings = 3;
  else
    error_stop();
  smat.sym_transform(1, 1) = 1.0;
  int k = 1;
  for (int d = 0; d < doublings; ++d) {
    for (int i = 1; i <= k; ++i) {
      for (int j = 1; j <= k; ++j) {
        cplx v = smat.sym_transform(j, i);
        smat.sym_transform(j, k + i) = v;
        smat.sym_transform(k + j, i) = v;
        smat.sym_transform(k + j, k + i) = -v;
      }
    }
    k *= 2;
  }
}

// The rotational transform: exp(j*(i-1)*(j-1)*2pi/n_sec) for i, j >= 2.
void rotational_transform(int n_sec) {
  double step = two_pi / n_sec;
  for (int i = 2; i <= n_sec; ++i) {
    for (int j = i; j <= n_sec; ++j) {
      double phase = step * (i - 1) * (j - 1);
      cplx v(std::cos(phase), std::sin(phase));
      smat.sym_transform(i, j) = v;
      smat.sym_transform(j, i) = v;
    }
  }
}

// Blocks of a given width over nrow columns: count and width of the last.
void split_columns(int nrow, int width, int& count, int& last) {
  count = (nrow - 1) / width + 1;
  last = nrow - width * (count - 1);
}

}  // namespace

// Chooses the storage case and block sizes of the matrix and builds the
// symmetry transform.
void fblock(int nrow, int ncol, long long storage, long long reserve, int symmetry_kind) {
  long long avail = storage - reserve;
  long long rows = nrow;
  long long cols = ncol;
  if (rows * cols <= avail) {
    matpar.block_count = 1;
    matpar.block_columns = nrow;
    matpar.last_block_columns = nrow;
    matpar.matrix_words = static_cast<int>(rows * cols);
    if (nrow == ncol) {
      matpar.matrix_case = 1;
      return;
    }
    matpar.matrix_case = 2;
  } else if (nrow == ncol) {
    matpar.matrix_case = 3;
    long long width = std::min(storage / (2 * cols), avail / cols);
    if (width < 1) storage_error(nrow, ncol);
    int w = static_cast<int>(width);
    matpar.block_columns = w;
    split_columns(nrow, w, matpar.block_count, matpar.last_block_columns);
    matpar.sym_block_count = matpar.block_count;
    matpar.sym_block_columns = w;
    matpar.sym_last_block_columns = matpar.last_block_columns;
    matpar.matrix_words = static_cast<int>(cols * width);
    wlist(3,
          "(/,/,' MATRIX FILE STORAGE -  NO. BLOCKS=',I5,' COLUMNS PER BLOCK=',I5,"
          "' COLUMNS IN LAST BLOCK=',I5)",
          {matpar.block_count, matpar.block_columns, matpar.last_block_columns});
    return;
  } else {
    long long width = storage / cols;
    if (width < 1) storage_error(nrow, ncol);
    if (width > rows) width = rows;
    int w = static_cast<int>(width);
    matpar.block_columns = w;
    split_columns(nrow, w, matpar.block_count, matpar.last_block_columns);
    wlist(3,
          "(/,/,' MATRIX FILE STORAGE -  NO. BLOCKS=',I5,' COLUMNS PER BLOCK=',I5,"
          "' COLUMNS IN LAST BLOCK=',I5)",
          {matpar.block_count, matpar.block_columns, matpar.last_block_columns});
    if (rows * rows <= avail) {
      matpar.matrix_case = 4;
      matpar.sym_block_count = 1;
      matpar.sym_block_columns = nrow;
      matpar.sym_last_block_columns = nrow;
      matpar.matrix_words = static_cast<int>(rows * rows);
      wlist(3, "(' SUBMATRICIES FIT IN CORE')");
    } else {
      matpar.matrix_case = 5;
      long long sw = std::min(storage / (2 * rows), avail / rows);
      if (sw < 1) storage_error(nrow, ncol);
      int s = static_cast<int>(sw);
      matpar.sym_block_columns = s;
      split_columns(nrow, s, matpar.sym_block_count, matpar.sym_last_block_columns);
      wlist(3,
            "(' SUBMATRIX PARTITIONING -  NO. BLOCKS=',I5,' COLUMNS PER BLOCK=',I5,"
            "' COLUMNS IN LAST BLOCK=',I5)",
            {matpar.sym_block_count, matpar.sym_block_columns, matpar.sym_last_block_columns});
      matpar.matrix_words = static_cast<int>(rows * sw);
    }
  }

  // Symmetry transform. A section count of zero unknowns cannot divide ncol.
  if (nrow <= 0) symmetry_error(nrow, ncol);
  int n_sec = ncol / nrow;
  if (n_sec * nrow != ncol) symmetry_error(nrow, ncol);
  if (symmetry_kind > 0) {
    plane_transform(n_sec);
  } else {
    if (n_sec > max_sym_sections) symmetry_error(nrow, ncol);
    rotational_transform(n_sec);
  }
}
