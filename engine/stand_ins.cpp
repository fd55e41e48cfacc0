// Stand-ins for the routines that the run control calls and that are not
// built yet. Each writes one listing line that names what is missing. Those
// whose absence would give wrong numbers then stop the run (status 1); the
// output-only ones return, so the card loop and the stages run end to end.
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "listing.h"
#include "units.h"
#include "solver/coupling.h"
#include "solver/ground_kernel.h"
#include "solver/excitation.h"
#include "solver/matrix_fill.h"
#include "solver/networks.h"
#include "solver/patterns.h"
#include "units.h"

namespace {

// Writes the listing line naming what is not built yet.
void not_built(const char* what) {
  wlist(3, "(' ',A,' IS NOT BUILT YET')", {what});
}

}  // namespace

void couple(const std::complex<double>*, double) { not_built("COUPLING CALCULATION (CP)"); }

// The Sommerfeld/Norton ground is not built yet: a run that asks for it
// stops with one listing line.
[[noreturn]] static void sommerfeld_stop() {
  wlist(3, "(' SOMMERFELD/NORTON GROUND IS NOT BUILT YET - RUN STOPPED')");
  error_stop();
}

void sflds(double, std::complex<double>*) { sommerfeld_stop(); }

void rom2(double, double, std::complex<double>*, double) { sommerfeld_stop(); }

// The Norton ground wave is not built yet: a pattern near a lossy ground
// stops with a listing line that says so.
void gwave(std::complex<double>&, std::complex<double>&, std::complex<double>&,
           std::complex<double>&, std::complex<double>&) {
  wlist(3, "(' GROUND WAVE FIELDS NEAR A FINITE GROUND ARE NOT AVAILABLE YET')");
  error_stop();
}
