// The partitioned matrix of a structure read from a numerical Green's
// function file with new unknowns: its storage plan (fbngf: where the
// partitions B, C and D that couple the new unknowns to the saved ones are
// held, in the matrix store after the saved factors or in blocks on the
// scratch units), the re-blocking of B from rows to columns (reblk), and the
// Schur complement of the new unknowns, S = M22 - M21 M11^-1 M12 (M11 the
// saved matrix, M12 = B, M21 and M22 held transposed in C and D), formed
// and factored in core or out of core (facgf).
#include "solver/partitioned.h"

#include <algorithm>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver/pivot_arith.h"
#include "solver/workers.h"
#include "units.h"

namespace {

constexpr int listing_unit = 3;
// Scratch units of the partitions: S and its factors, D, the saved
// factors, B by rows and then the saved inverse times B, C, B by columns.
constexpr int unit_s = 11, unit_d = 12, unit_saved = 13, unit_b = 14, unit_c = 15,
              unit_bcol = 16;

// Products a thread of the Schur complement should have at least (complex
// multiply-adds), as for the factorisation's updates.
constexpr long long products_per_thread = 1 << 19;

// d(e, k) -= sum over l of c(e, l) b(k, l) for e < h, k < g: rows of c and b
// hold n values each, row e of d starts at d + e * ldd. Each sum runs over l
// in order from zero; the rows of d go to the threads, and four entries of a
// row are formed side by side (their sums independent of one another).
void subtract_products(int h, int g, int n, const cplx* c, const cplx* b, cplx* d, int ldd) {
  if (h <= 0 || g <= 0) return;
  auto row = [&](int e, int) {
    const cplx* ce = c + static_cast<long>(e) * n;
    cplx* de = d + static_cast<long>(e) * ldd;
    int k = 0;
    for (; k + 4 <= g; k += 4) {
      const cplx* b0 = b + static_cast<long>(k) * n;
      const cplx *b1 = b0 + n, *b2 = b1 + n, *b3 = b2 + n;
      cplx s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (int l = 0; l < n; ++l) {
        const cplx x = ce[l];
        s0 = s0 + mul(x, b0[l]);
        s1 = s1 + mul(x, b1[l]);
        s2 = s2 + mul(x, b2[l]);
        s3 = s3 + mul(x, b3[l]);
      }
      de[k] = de[k] - s0;
      de[k + 1] = de[k + 1] - s1;
      de[k + 2] = de[k + 2] - s2;
      de[k + 3] = de[k + 3] - s3;
    }
    for (; k < g; ++k) {
      const cplx* bk = b + static_cast<long>(k) * n;
      cplx sum = 0.0;
      for (int l = 0; l < n; ++l) sum = sum + mul(ce[l], bk[l]);
      de[k] = de[k] - sum;
    }
  };
  const long long work = static_cast<long long>(h) * g * n;
  run_parts(h, std::min(threads_for(work, products_per_thread), h), row);
}

// Rows of row block j of B.
int b_rows_of(int j) { return j == matpar.ngf_b_blocks ? matpar.ngf_b_last_rows : matpar.ngf_b_rows; }

// Writes the storage error of the partitions and stops.
[[noreturn]] void partition_storage_error(long long storage, int neq, int neq2) {
  wlist(listing_unit,
        "(' ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICIES','  IRESRV,IMAT,NEQ,NEQ2 =',"
        "4I5)",
        {storage, matpar.matrix_words, neq, neq2});
  error_stop();
}

}  // namespace

// Plans the partitions B, C, D of neq saved and neq2 new unknowns.
void fbngf(int neq, int neq2, long long storage, int& sb, int& sc, int& sd, int& sw) {
  // The pivots of the Schur complement follow the saved ones in the pivot
  // arrays; a structure whose unknowns would run past them cannot be held.
  if (static_cast<long long>(neq) + neq2 > slot_limit2) partition_storage_error(storage, neq, neq2);
  const long long words = matpar.matrix_words;
  const long long avail = storage - words;
  const long long old_n = neq, new_n = neq2;
  const long long total = 2 * old_n * new_n + new_n * new_n;
  const bool old_on_file = matpar.matrix_case >= 3;
  long long x = old_n * new_n;  // words of B and of C
  if (total <= avail || (old_on_file && total <= storage && old_n * new_n <= avail)) {
    matpar.ngf_case = total <= avail ? 1 : 2;
    sb = matpar.ngf_case == 1 ? static_cast<int>(words + 1) : 1;
    matpar.ngf_b_blocks = 1;
    matpar.ngf_b_rows = matpar.ngf_b_last_rows = neq;
    matpar.ngf_bcd_blocks = 1;
    matpar.ngf_bcd_rows = matpar.ngf_bcd_last_rows = neq2;
  } else {
    const long long as = old_on_file ? storage : avail;
    matpar.ngf_case = new_n * new_n <= as ? 3 : 4;
    long long w = std::min(as / (2 * old_n + new_n), as / (2 * new_n));
    if (old_on_file && old_n > 0) w = std::min(w, avail / old_n);
    if (w < 1) partition_storage_error(storage, neq, neq2);
    const int wi = static_cast<int>(w);
    matpar.ngf_bcd_rows = wi;
    matpar.ngf_bcd_blocks = (neq2 - 1) / wi + 1;
    matpar.ngf_bcd_last_rows = neq2 - wi * ((neq2 - 1) / wi);
    // Rows of B per block; a saved structure without unknowns has one empty block.
    const int r = static_cast<int>(std::max(1LL, std::min((as - old_n * w) / new_n, old_n)));
    matpar.ngf_b_rows = r;
    matpar.ngf_b_blocks = neq > 0 ? (neq - 1) / r + 1 : 1;
    matpar.ngf_b_last_rows = neq > 0 ? neq - r * ((neq - 1) / r) : 0;
    sb = old_on_file ? 1 : static_cast<int>(words + 1);
    x = old_n * w;
  }
  sc = static_cast<int>(sb + x);
  sd = static_cast<int>(sc + x);
  sw = static_cast<int>(words + 1);
  wlist(listing_unit, "(/,/,' N.G.F. - NUMBER OF NEW UNKNOWNS IS',I4)", {neq2});
  if (matpar.ngf_case == 1) return;
  wlist(listing_unit, "(' FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =',I2)", {matpar.ngf_case});
  wlist(listing_unit,
        "(' B FILLED BY ROWS -',15X,'NO. BLOCKS =',I3,3X,'ROWS PER BLOCK =',I3,3X,"
        "'ROWS IN LAST BLOCK =',I3)",
        {matpar.ngf_b_blocks, matpar.ngf_b_rows, matpar.ngf_b_last_rows});
  wlist(listing_unit,
        "(' B BY COLUMNS, C AND D BY ROWS -',2X,'NO. BLOCKS =',I3,4X,'R/C PER BLOCK =',I3,4X,"
        "'R/C IN LAST BLOCK =',I3)",
        {matpar.ngf_bcd_blocks, matpar.ngf_bcd_rows, matpar.ngf_bcd_last_rows});
}

// B by rows on unit 14 to B by column blocks on unit 16.
void reblk(std::complex<double>* b, std::complex<double>* c, int neq, int b_rows, int neq2) {
  unit_rewind(unit_bcol);
  for (int i = 1; i <= matpar.ngf_bcd_blocks; ++i) {
    const int h = ngf_block_columns(i);
    const int s = (i - 1) * matpar.ngf_bcd_rows;
    unit_rewind(unit_b);
    for (int j = 1; j <= matpar.ngf_b_blocks; ++j) {
      const int o = b_rows_of(j);
      const int t = (j - 1) * matpar.ngf_b_rows;
      read_rows(unit_b, c, b_rows, o, neq2, 0);
      for (int col = 0; col < h; ++col)
        std::copy(c + static_cast<long>(s + col) * b_rows, c + static_cast<long>(s + col) * b_rows + o,
                  b + static_cast<long>(col) * neq + t);
    }
    blckot(b, unit_bcol, 1, static_cast<int>(2L * neq * h), 1, 0);
  }
  unit_rewind(unit_b);
  unit_rewind(unit_bcol);
}

// Forms the Schur complement of the new unknowns and factors it.
void facgf(std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           std::complex<double>* d, std::complex<double>* w, int* pivots, int* rx, int ns,
           int nold, int ms, int mold, int neq, int neq2) {
  if (neq2 == 0) return;
  const int nc = matpar.ngf_case;
  const int width = matpar.ngf_bcd_rows, blocks = matpar.ngf_bcd_blocks;
  int u = unit_b;
  if (nc >= 3) {
    reblk(b, c, neq, matpar.ngf_b_rows, neq2);
    u = unit_bcol;
  }
  if (nc == 2) unit_rewind(unit_b);
  // The saved inverse times B, a column block at a time.
  for (int i = 1; i <= blocks; ++i) {
    const int h = ngf_block_columns(i);
    const int words = static_cast<int>(2L * neq * h);
    if (nc > 1) blckin(w, u, 1, words, 1, 0);
    solves(a, pivots, w, neq, h, ns, nold, ms, mold, unit_saved, unit_saved);
    if (nc == 2) unit_rewind(unit_b);
    if (nc > 1) blckot(w, unit_b, 1, words, 1, 0);
  }
  if (nc != 1) {
    unit_rewind(unit_s);
    unit_rewind(unit_d);
    unit_rewind(unit_c);
    unit_rewind(u);
  }
  // D - C^T (saved inverse B), block of new equations by block of new unknowns.
  for (int i = 1; i <= blocks; ++i) {
    const int h = ngf_block_columns(i);
    if (nc != 1) {
      blckin(c, unit_c, 1, static_cast<int>(2L * neq * h), 1, 0);
      blckin(d, unit_d, 1, static_cast<int>(2L * neq2 * h), 1, 0);
      unit_rewind(unit_b);
    }
    for (int j = 1; j <= blocks; ++j) {
      const int g = ngf_block_columns(j);
      const int s = (j - 1) * width;
      if (nc > 1) blckin(b, unit_b, 1, static_cast<int>(2L * neq * g), 1, 0);
      subtract_products(h, g, neq, c, b, d + s, neq2);
    }
    if (nc > 1) blckot(d, unit_s, 1, static_cast<int>(2L * neq2 * width), 1, 0);
  }
  if (nc != 1) {
    unit_rewind(unit_s);
    unit_rewind(unit_d);
    unit_rewind(unit_b);
    unit_rewind(unit_c);
  }
  // Factors of S, after the saved pivots.
  if (nc == 1) {
    factr(neq2, d, pivots + neq, neq2);
  } else if (nc <= 3) {
    // The blocks of S side by side; each record is a full-width block.
    std::vector<cplx> block(static_cast<std::size_t>(neq2) * width);
    for (int i = 1; i <= blocks; ++i) {
      blckin(block.data(), unit_s, 1, static_cast<int>(2L * neq2 * width), 1, 0);
      std::copy(block.begin(), block.begin() + static_cast<long>(neq2) * ngf_block_columns(i),
                b + static_cast<long>(i - 1) * width * neq2);
    }
    unit_rewind(unit_s);
    factr(neq2, b, pivots + neq, neq2);
    blckot(b, unit_s, 1, static_cast<int>(2L * neq2 * neq2), 1, 0);
    unit_rewind(unit_s);
  } else {
    const matpar_block held = use_schur_blocks();
    facio(b, neq2, 1, rx + neq, unit_s, unit_d, unit_bcol, unit_s);
    lunscr(b, neq2, 1, pivots + neq, rx + neq, unit_d, unit_s, unit_bcol);
    restore_plan(held);
  }
}

// The block plan of S in place of the saved matrix's.
matpar_block use_schur_blocks() {
  const matpar_block held = matpar;
  matpar.sym_block_count = matpar.ngf_bcd_blocks;
  matpar.sym_block_columns = matpar.ngf_bcd_rows;
  matpar.sym_last_block_columns = matpar.ngf_bcd_last_rows;
  matpar.matrix_case = 3;
  return held;
}

// The saved matrix's block plan back.
void restore_plan(const matpar_block& held) {
  matpar.sym_block_count = held.sym_block_count;
  matpar.sym_block_columns = held.sym_block_columns;
  matpar.sym_last_block_columns = held.sym_last_block_columns;
  matpar.matrix_case = held.matrix_case;
}

// Columns of block i of the new equations (and of the new unknowns).
int ngf_block_columns(int i) {
  return i == matpar.ngf_bcd_blocks ? matpar.ngf_bcd_last_rows : matpar.ngf_bcd_rows;
}
