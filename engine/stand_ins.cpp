// Stand-ins for the routines that the run control calls and that are not
// built yet. Each does nothing (or the least the run control needs), so the
// card loop and the stages can run end to end.
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "model/ngf_file.h"
#include "listing.h"
#include "units.h"
#include "solver/coupling.h"
#include "solver/ground_kernel.h"
#include "solver/excitation.h"
#include "solver/loads.h"
#include "solver/matrix_fill.h"
#include "solver/near_fields.h"
#include "solver/networks.h"
#include "solver/partition_fill.h"
#include "solver/partitioned.h"
#include "solver/patterns.h"
#include "units.h"

// Reading a numerical Green's function file (GF card) is not built yet: the
// run stops with a listing line that says so.
void gfil(int) {
  wlist(3, "(' GF CARD - READING A NUMERICAL GREEN FUNCTION FILE IS NOT AVAILABLE YET')");
  error_stop();
}

void fbngf(int, int, long long, int& sb, int& sc, int& sd, int& sw) { sb = sc = sd = sw = 1; }

void gfout() {}

void load(const arr1<int, slot_limit>&, const arr1<int, slot_limit>&,
          const arr1<int, slot_limit>&, const arr1<int, slot_limit>&,
          const arr1<double, slot_limit>&, const arr1<double, slot_limit>&,
          const arr1<double, slot_limit>&) {}

void cmngf(std::complex<double>*, std::complex<double>*, std::complex<double>*, int, int, int,
           double, int) {}

void facgf(std::complex<double>*, std::complex<double>*, std::complex<double>*,
           std::complex<double>*, std::complex<double>*, int*, int*, int, int, int, int, int,
           int) {}

void couple(const std::complex<double>*, double) {}

void nfpat() {}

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
