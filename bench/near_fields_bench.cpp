// Near-field grid against the matrix fill: PBM_1's dipole at x1 = 3 (301
// segments, 3 wavelengths long, radius 1E-5 wavelengths) laid into the
// blocks in wavelengths, filled in core, then grids of 100 by 100 points
// computed and printed as the NE and NH cards do, the listing going to a
// temporary file: one in the plane of the wire (x from -0.99 to 0.99 m, z
// from -1.98 to 1.98 m), one in a plane 2 m beside it. The currents are a sinusoidal distribution: the cost of a
// grid does not depend on their values. Prints the best of three times of
// each and the ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "blocks.h"
#include "solver/matrix_fill.h"
#include "solver/near_fields.h"
#include "units.h"

namespace {

constexpr int segments = 301;
constexpr double half_length = 1.5;  // wavelengths
constexpr double radius = 0.00001;   // wavelengths

// The dipole along z, its segments linked end to end, and a current of
// sin(k (h - |z|)) on it.
void lay_dipole() {
  data.seg_count = segments;
  data.patch_count = 0;
  data.patch_slot_base = slot_limit;
  data.sym_seg_count = segments;
  data.wavelength = 1.0;
  gnd.ground_terms = 1;
  gnd.image_factor = 1.0;
  zload.load_count = 0;
  const double len = 2.0 * half_length / segments;
  for (int i = 1; i <= segments; ++i) {
    const double z = -half_length + (i - 0.5) * len;
    data.seg_x[i] = data.seg_y[i] = 0.0;
    data.seg_z[i] = z;
    data.seg_length[i] = len;
    data.seg_radius[i] = radius;
    data.seg_dir_x[i] = data.seg_dir_y[i] = 0.0;
    angl.seg_dir_z[i] = 1.0;
    data.end1_link[i] = i == 1 ? 0 : i - 1;
    data.end2_link[i] = i == segments ? 0 : i + 1;
    const double k = 6.283185308;
    crnt.amp_const_re[i] = std::sin(k * (half_length - std::fabs(z)));
    crnt.amp_cos_im[i] = 0.1 * crnt.amp_const_re[i];
    crnt.amp_sin_re[i] = 0.01;
  }
}

// Seconds of the best of three calls of f.
template <class F>
double best_of_three(F f) {
  double best = 1e30;
  for (int rep = 0; rep < 3; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  const std::filesystem::path listing =
      std::filesystem::temp_directory_path() / "near_fields_bench.out";
  if (!unit_open(3, listing.string(), OpenMode::Replace)) return 1;
  lay_dipole();
  matpar = matpar_block{};
  matpar.matrix_case = 1;
  matpar.block_count = 1;
  matpar.block_columns = matpar.last_block_columns = segments;
  const double fill = best_of_three([] { cmset(segments, cmb.matrix_store.from(1), 1.0, 0); });
  fpat.near_mode = 0;
  fpat.near_nx = 100;
  fpat.near_ny = 1;
  fpat.near_nz = 100;
  fpat.near_x0 = -0.99;
  fpat.near_dx = 0.02;
  fpat.near_z0 = -1.98;
  fpat.near_dz = 0.04;
  // Times of the grid as NE and as NH.
  auto both = [](double* t) {
    for (int magnetic = 0; magnetic <= 1; ++magnetic) {
      fpat.near_magnetic = magnetic;
      t[magnetic] = best_of_three([] { nfpat(); });
    }
  };
  double grid[2];
  both(grid);
  // The same number of points in a plane 2 m beside the wire, every
  // segment beyond the KH distance.
  fpat.near_nx = 1;
  fpat.near_ny = 100;
  fpat.near_x0 = 2.0;
  fpat.near_y0 = -0.99;
  fpat.near_dy = 0.02;
  double beside[2];
  both(beside);
  unit_close(3);
  std::filesystem::remove(listing);
  std::printf("fill of %d segments                     %8.3f s\n", segments, fill);
  const char* name[2] = {"NE", "NH"};
  for (int m = 0; m <= 1; ++m)
    std::printf("%s grid of 10000 points in its plane     %8.3f s  (%.1f times the fill)\n",
                name[m], grid[m], grid[m] / fill);
  for (int m = 0; m <= 1; ++m)
    std::printf("%s grid of 10000 points 2 m beside it    %8.3f s  (%.1f times the fill)\n",
                name[m], beside[m], beside[m] / fill);
  return 0;
}
