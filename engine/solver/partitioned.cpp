// Storage plan of the partitioned matrix of a structure read from a
// numerical Green's function file (fbngf): where the partitions B, C and D
// that couple the new unknowns to the saved ones are held, in the matrix
// store after the saved factors or in blocks on the scratch units.
#include "solver/partitioned.h"

#include <algorithm>

#include "blocks.h"
#include "listing.h"
#include "units.h"

namespace {

constexpr int listing_unit = 3;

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
