// The Sommerfeld/Norton ground: the time to make one grid file (on one
// thread and on eight) for a few grounds, and the fill of horizontal wires
// near the ground, 51 and 301 segments, over the Sommerfeld ground against
// the reflection-coefficient ground of the same permittivity. The structures
// are laid into the blocks in wavelengths and filled in core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "blocks.h"
#include "grid_file.h"
#include "solver/factor.h"
#include "solver/ground_kernel.h"
#include "solver/matrix_fill.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// A straight horizontal wire along x, centred at the origin, of length len
// at height h (wavelengths), in nseg segments linked end to end.
void horizontal_wire(double len, double h, int nseg) {
  data.seg_count = 0;
  data.patch_count = 0;
  data.patch_slot_base = slot_limit;
  for (int i = 1; i <= nseg; ++i) {
    data.seg_x[i] = -0.5 * len + (i - 0.5) * len / nseg;
    data.seg_y[i] = 0.0;
    data.seg_z[i] = h;
    data.seg_length[i] = len / nseg;
    data.seg_radius[i] = 0.001;
    data.seg_dir_x[i] = 1.0;
    data.seg_dir_y[i] = 0.0;
    angl.seg_dir_z[i] = 0.0;
    data.end1_link[i] = i == 1 ? 0 : i - 1;
    data.end2_link[i] = i == nseg ? 0 : i + 1;
  }
  data.seg_count = nseg;
  data.sym_seg_count = nseg;
  data.sym_patch_count = 0;
  data.symmetry_kind = 0;
  zload.load_count = 0;
}

// The ground of type 0 or 2 for the permittivity eps.
void set_ground(int type, cplx eps) {
  gnd.ground_terms = 2;
  gnd.ground_type = type;
  gnd.radial_count = 0;
  gnd.ground_ratio = 1.0 / std::sqrt(eps);
  gwav.gw_ratio = gnd.ground_ratio;
  gwav.gw_ratio_sq = gnd.ground_ratio * gnd.ground_ratio;
  gnd.image_factor = type == 2 ? (eps - 1.0) / (eps + 1.0) : cplx(1.0);
}

// The best of three fills of the structure in the blocks, in seconds.
double fill_time() {
  const int n = data.seg_count;
  matpar = matpar_block{};
  fblock(n, n, static_cast<long long>(slot_limit) * slot_limit, 0, 0);
  double best = 1e30;
  for (int rep = 0; rep < 3; ++rep) {
    const auto t0 = clock_type::now();
    cmset(n, cmb.matrix_store.from(1), 1.0, 0);
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

}  // namespace

int main() {
  static sommerfeld_grid grid;
  const struct {
    const char* name;
    cplx eps;
  } grounds[] = {
      {"average ground (10, 0.01 S/m at 14.2 MHz)", run_permittivity(10.0, 0.01, 14.2)},
      {"poor lossless ground (4, 0)", run_permittivity(4.0, 0.0, 14.2)},
      {"sea water (80, 4 S/m at 7 MHz)", run_permittivity(80.0, 4.0, 7.0)},
  };
  std::printf("grid file (267 points):\n");
  for (const auto& g : grounds) {
    double t[2];
    const int threads[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
      const auto t0 = clock_type::now();
      make_grid(g.eps, grid, threads[k]);
      t[k] = seconds_since(t0);
    }
    std::printf("  %-44s %7.3f s on 1 thread  %7.3f s on 8\n", g.name, t[0], t[1]);
  }

  const cplx eps = grounds[0].eps;
  make_grid(eps, grid, 8);
  std::memcpy(static_cast<void*>(&ggrid), &grid, sizeof grid);  // the record is the block
  grid_loaded();
  const struct {
    const char* name;
    double len, h;
    int nseg;
  } wires[] = {
      {"half-wave wire 0.1 high", 0.5, 0.1, 51},
      {"three-wavelength wire 0.1 high", 3.0, 0.1, 301},
      {"three-wavelength wire 1.0 high", 3.0, 1.0, 301},
  };
  std::printf("fill, average ground:\n");
  for (const auto& w : wires) {
    horizontal_wire(w.len, w.h, w.nseg);
    set_ground(0, eps);
    const double t0 = fill_time();
    set_ground(2, eps);
    const double t2 = fill_time();
    std::printf("  %-34s %4d segments  reflection %8.4f s  Sommerfeld %8.4f s  ratio %.2f\n",
                w.name, w.nseg, t0, t2, t2 / t0);
  }
  return 0;
}
