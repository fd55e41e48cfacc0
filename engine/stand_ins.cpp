// Stand-ins for the routines that the run control calls and that are not
// built yet. Each does nothing (or the least the run control needs), so the
// card loop and the stages can run end to end.
#include <complex>

#include "blocks.h"
#include "model/card_reader.h"
#include "model/geometry.h"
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

// Reads the geometry cards up to GE. It builds no geometry: a GW card only
// numbers its segments (count and tag), so that the program-control cards can
// name them.
void datagn() {
  data.seg_count = 0;
  data.patch_count = 0;
  std::string code;
  int i1 = 0, i2 = 0;
  double f[7];
  for (;;) {
    readgm(2, code, i1, i2, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    if (code == "GE") break;
    if (code == "GW") {
      for (int k = 0; k < i2 && data.seg_count < slot_limit; ++k)
        data.tag_number[++data.seg_count] = i1;
    }
  }
  data.first_new_seg = 1;
  data.first_new_patch = 1;
  data.sym_seg_count = data.seg_count;
  data.sym_patch_count = data.patch_count;
}

void fbngf(int, int, long long, int& sb, int& sc, int& sd, int& sw) { sb = sc = sd = sw = 1; }

void gfout() {}

void load(const arr1<int, slot_limit>&, const arr1<int, slot_limit>&,
          const arr1<int, slot_limit>&, const arr1<int, slot_limit>&,
          const arr1<double, slot_limit>&, const arr1<double, slot_limit>&,
          const arr1<double, slot_limit>&) {}

void cmset(int, std::complex<double>*, double, int) {}

void cmngf(std::complex<double>*, std::complex<double>*, std::complex<double>*, int, int, int,
           double, int) {}

void facgf(std::complex<double>*, std::complex<double>*, std::complex<double>*,
           std::complex<double>*, std::complex<double>*, int*, int*, int, int, int, int, int,
           int) {}

void etmns(double, double, double, double, double, double, int, std::complex<double>*) {}

void netwk(std::complex<double>*, std::complex<double>*, std::complex<double>*,
           std::complex<double>*, int*, std::complex<double>*) {}

void couple(const std::complex<double>*, double) {}

void nfpat() {}

void rdpat() {}

// The Sommerfeld/Norton ground is not built yet: a run that asks for it
// stops with one listing line.
[[noreturn]] static void sommerfeld_stop() {
  wlist(3, "(' SOMMERFELD/NORTON GROUND IS NOT BUILT YET - RUN STOPPED')");
  error_stop();
}

void sflds(double, std::complex<double>*) { sommerfeld_stop(); }

void rom2(double, double, std::complex<double>*, double) { sommerfeld_stop(); }
