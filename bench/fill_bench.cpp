// Fill and factorisation times of the interaction matrix: PBM_2's ten
// parallel half-wave dipoles (490 segments), PBM_1's dipole at x1 = 3 (301
// segments) and a straight wire of 1500 segments, 15 wavelengths long.
// The structures are laid straight into the blocks in wavelengths, as the
// frequency loop leaves them, and filled in core without symmetry.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/matrix_fill.h"

namespace {

double kh_distance = 1.0;

// Wavelength of the antenna decks at 299.79564 MHz (299.8 held in single
// precision divided by the frequency).
constexpr double deck_wavelength = 299.79998779296875 / 299.79564;

// Appends a straight wire along z at (x, 0) from z1 to z2 (metres) in nseg
// segments of radius r, its segments linked end to end.
void add_wire(double x, double z1, double z2, int nseg, double r, double wl) {
  const int first = data.seg_count + 1;
  for (int k = 0; k < nseg; ++k) {
    const int i = first + k;
    const double za = z1 + (z2 - z1) * k / nseg, zb = z1 + (z2 - z1) * (k + 1) / nseg;
    data.seg_x[i] = x / wl;
    data.seg_y[i] = 0.0;
    data.seg_z[i] = 0.5 * (za + zb) / wl;
    data.seg_length[i] = (zb - za) / wl;
    data.seg_radius[i] = r / wl;
    data.seg_dir_x[i] = 0.0;
    data.seg_dir_y[i] = 0.0;
    angl.seg_dir_z[i] = 1.0;
    data.end1_link[i] = k == 0 ? 0 : i - 1;
    data.end2_link[i] = k == nseg - 1 ? 0 : i + 1;
  }
  data.seg_count += nseg;
}

void clear() {
  data.seg_count = 0;
  data.patch_count = 0;
  data.patch_slot_base = slot_limit;
  gnd.ground_terms = 1;
  gnd.image_factor = 1.0;
  zload.load_count = 0;
}

// Fills and factors the structure in the blocks; prints the times.
void run(const char* name) {
  const int n = data.seg_count;
  data.sym_seg_count = n;
  data.sym_patch_count = 0;
  data.symmetry_kind = 0;
  matpar = matpar_block{};
  fblock(n, n, static_cast<long long>(slot_limit) * slot_limit, 0, 0);
  static std::vector<int> work(2 * slot_limit + 1);
  using clock = std::chrono::steady_clock;
  // The best of three fills and factorisations (the machine may be shared).
  double fill = 1e30, factor = 1e30;
  for (int rep = 0; rep < 3; ++rep) {
    const auto t0 = clock::now();
    cmset(n, cmb.matrix_store.from(1), kh_distance, 0);
    const auto t1 = clock::now();
    factrs(n, n, cmb.matrix_store.from(1), save.pivot_rows.from(1), work.data(), 11, 12, 13, 14);
    const auto t2 = clock::now();
    fill = std::min(fill, std::chrono::duration<double>(t1 - t0).count());
    factor = std::min(factor, std::chrono::duration<double>(t2 - t1).count());
  }
  std::printf("%-44s %5d segments  fill %8.3f s  factor %8.3f s  fill/factor %.2f\n", name, n,
              fill, factor, fill / factor);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kh_distance = std::atof(argv[1]);
  clear();
  for (int k = -9; k <= 9; k += 2) add_wire(10.0 * k / 2, -0.25, 0.25, 49, 0.00001, deck_wavelength);
  run("PBM_2, ten dipoles, spacing 10");
  clear();
  for (int k = -9; k <= 9; k += 2) add_wire(5.0 * k / 2, -0.25, 0.25, 49, 0.00001, deck_wavelength);
  run("PBM_2, ten dipoles, spacing 5");
  clear();
  add_wire(0.0, -1.5, 1.5, 301, 0.00001, deck_wavelength);
  run("PBM_1, dipole at x1 = 3");
  clear();
  add_wire(0.0, -7.5, 7.5, 1500, 0.001, 1.0);
  run("straight wire, 15 wavelengths");
  return 0;
}
