// The ground of the present frequency: the antenna-environment block of the
// listing, the complex permittivity and reflection inputs of a finite ground,
// the radial-wire screen, and the one-time read of the Sommerfeld grid file
// "GRIDEX.ZOR" with its checks.
#include "model/ground_setup.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "blocks.h"
#include "listing.h"
#include "model/run_listing.h"
#include "solver/ground_kernel.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
constexpr int grid_unit = 21;
// 59.96 (single precision widened): the conductivity factor of the permittivity.
constexpr double sigma_factor = static_cast<double>(59.96f);
// 2367.067 (single precision widened): the radial-screen impedance constant.
constexpr double screen_constant = static_cast<double>(2367.067f);
// Points of the cubic of the interpolation cells: the fewest a region can have.
constexpr int cubic_points = 4;
// Largest relative difference between the grid's permittivity and the ground's.
constexpr double grid_eps_tolerance = 0.001;

static_assert(sizeof(ggrid_block) == grid_file_bytes, "the grid block is the file record");

// Whether the n complex values from v all have finite parts.
bool values_finite(const cplx* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i].real()) || !std::isfinite(v[i].imag())) return false;
  return true;
}

// Opens and reads the grid file into ggrid; the unit stays open.
void read_grid_file() {
  if (!unit_open(grid_unit, "GRIDEX.ZOR", OpenMode::Existing)) {
    wlist(listing_unit, "(' ERROR OPENING SOMMERFELD GROUND FILE - GRIDEX.ZOR')");
    error_stop();
  }
  ggrid_block grid;
  if (unit_read_record_into(grid_unit, &grid, sizeof grid) != RecordRead::ok ||
      !grid_record_valid(grid)) {
    wlist(listing_unit, "(' ERROR READING SOMMERFELD GROUND FILE - GRIDEX.ZOR')");
    error_stop();
  }
  ggrid = grid;
  grid_loaded();
}

// The finite-ground part of the block: permittivity, reflection inputs,
// screen, the grid of the Sommerfeld ground and the parameter lines.
void finite_ground() {
  const double wl = data.wavelength;
  if (save.ground_sigma < 0.0) save.ground_sigma = -save.ground_sigma / (sigma_factor * wl);
  const cplx eps = ground_permittivity(save.ground_eps, save.ground_sigma, wl);
  // A conductivity too large for the wavelength gives no permittivity.
  if (!is_finite(eps)) not_finite_stop("COMPLEX DIELECTRIC CONSTANT IS");
  gnd.ground_ratio = 1.0 / std::sqrt(eps);
  gwav.gw_ratio = gnd.ground_ratio;
  gwav.gw_ratio_sq = gwav.gw_ratio * gwav.gw_ratio;
  if (gnd.radial_count > 0) {
    gnd.screen_radius = save.screen_length_m / wl;
    gnd.screen_wire_radius = save.screen_wire_radius_m / wl;
    gnd.screen_factor = cplx(0.0, screen_constant / gnd.radial_count);
    gnd.screen_ref_radius = gnd.radial_count * gnd.screen_wire_radius;
    wlist(listing_unit,
          "(40X,'RADIAL WIRE GROUND SCREEN',/,40X,I5,' WIRES',/,40X,'WIRE LENGTH=',F8.2,"
          "' METERS',/,40X,'WIRE RADIUS=',1P,E10.3,' METERS')",
          {gnd.radial_count, save.screen_length_m, save.screen_wire_radius_m});
    wlist(listing_unit, "(40X,'MEDIUM UNDER SCREEN -')");
  }
  if (gnd.ground_type == 0) {
    wlist(listing_unit, "(40X,'FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION')");
  } else if (gnd.ground_type == 2) {
    if (ggrid.grid_nx[1] == 0) read_grid_file();
    gnd.image_factor = (eps - 1.0) / (eps + 1.0);
    const cplx grid_eps = ggrid.grid_eps;
    // Written as "not within" so that a permittivity that is not a number fails.
    if (!(safe_abs((grid_eps - eps) / eps) < grid_eps_tolerance)) {
      wlist(listing_unit,
            "(/,' ERROR IN GROUND PARAMETERS -',/,' COMPLEX DIELECTRIC CONSTANT FROM FILE IS',"
            "1P,2E12.5,/,32X,'REQUESTED',2E12.5)",
            {grid_eps.real(), grid_eps.imag(), eps.real(), eps.imag()});
      error_stop();
    }
    wlist(listing_unit, "(40X,'FINITE GROUND.  SOMMERFELD SOLUTION')");
  }
  wlist(listing_unit,
        "(40X,'RELATIVE DIELECTRIC CONST.=',F7.3,/,40X,'CONDUCTIV','ITY=',1P,E10.3,"
        "' MHOS/METER',/,40X,'COMPLEX DIELECTRIC CONSTANT=',2E12.5)",
        {save.ground_eps, save.ground_sigma, eps.real(), eps.imag()});
}

}  // namespace

// (eps, -wavelength * sigma * 59.96).
std::complex<double> ground_permittivity(double eps, double sigma, double wavelength) {
  return cplx(eps, -wavelength * sigma * sigma_factor);
}

// The environment block and the ground of the present frequency.
void ground_setup() {
  wlist(listing_unit, "(/,/,/,34X,'- - - ANTENNA ENVIRONMENT - - -',/)");
  if (gnd.ground_terms == 1) {
    wlist(listing_unit, "(44X,'FREE SPACE')");
    return;
  }
  gnd.image_factor = cplx(1.0, 0.0);
  if (gnd.ground_type == 1) {
    wlist(listing_unit, "(42X,'PERFECT GROUND')");
    return;
  }
  finite_ground();
}

// Point counts, steps, origins, permittivity and values of a grid record.
bool grid_record_valid(const ggrid_block& g) {
  if (!std::isfinite(g.grid_eps.real()) || !std::isfinite(g.grid_eps.imag())) return false;
  // Every value of the three regions, the points beyond the counts too: a
  // value that is not a number would reach the fields through the
  // interpolation and leave the run printing NaN.
  if (!values_finite(g.grid_region1.v, std::size(g.grid_region1.v)) ||
      !values_finite(g.grid_region2.v, std::size(g.grid_region2.v)) ||
      !values_finite(g.grid_region3.v, std::size(g.grid_region3.v)))
    return false;
  const int nx_max[3] = {grid1_nx, grid2_nx, grid3_nx};
  const int ny_max[3] = {grid1_ny, grid2_ny, grid3_ny};
  for (int r = 1; r <= 3; ++r) {
    if (g.grid_nx[r] < cubic_points || g.grid_nx[r] > nx_max[r - 1]) return false;
    if (g.grid_ny[r] < cubic_points || g.grid_ny[r] > ny_max[r - 1]) return false;
    if (!(std::isfinite(g.grid_dx[r]) && g.grid_dx[r] > 0.0)) return false;
    if (!(std::isfinite(g.grid_dy[r]) && g.grid_dy[r] > 0.0)) return false;
    if (!std::isfinite(g.grid_x0[r]) || !std::isfinite(g.grid_y0[r])) return false;
  }
  return true;
}
