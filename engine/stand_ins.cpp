// Stand-ins for the routines that the run control calls and that are not
// built yet. Each writes one listing line that names what is missing. Those
// whose absence would give wrong numbers then stop the run (status 1); the
// output-only ones return, so the card loop and the stages run end to end.
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "listing.h"
#include "units.h"
#include "solver/excitation.h"
#include "solver/matrix_fill.h"
#include "solver/networks.h"
#include "solver/partition_fill.h"
#include "solver/partitioned.h"
#include "solver/patterns.h"
#include "units.h"

namespace {

// Writes the listing line naming what is not built yet.
void not_built(const char* what) {
  wlist(3, "(' ',A,' IS NOT BUILT YET')", {what});
}

// The line, then the stop of a run whose numbers would be wrong.
[[noreturn]] void not_built_stop(const char* what) {
  not_built(what);
  error_stop();
}

}  // namespace

void cmngf(std::complex<double>*, std::complex<double>*, std::complex<double>*, int, int, int,
           double, int) {
  not_built_stop("MATRIX FILL OF NEW WIRES WITH A N.G.F.");
}

void facgf(std::complex<double>*, std::complex<double>*, std::complex<double>*,
           std::complex<double>*, std::complex<double>*, int*, int*, int, int, int, int, int,
           int) {
  not_built_stop("FACTORISATION OF THE PARTITIONED N.G.F. MATRIX");
}

