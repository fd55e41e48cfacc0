// Near fields: nfpat walks the grid of an NE or NH request and prints the
// field table and plot records; nefld and nhfld sum the electric and
// magnetic fields of every segment and patch current at one point through
// the wire and patch kernels; nhcurl forms the magnetic field as the curl of
// the electric field, the path of the Sommerfeld ground.
#include "solver/near_fields.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "solver/efield.h"
#include "solver/fill.h"
#include "solver/ground_kernel.h"
#include "solver/hfield.h"
#include "solver/patch_kernels.h"
#include "solver/workers.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
constexpr int plot_unit = 8;
constexpr int near_field_plot = 2;  // plot_kind of near-field records
constexpr double degrees_to_radians = 0.01745329252;
// A point within this fraction of a segment's length from its centre along
// the axis, and within this fraction of its squared radius off the axis, is
// inside that wire (both single-precision values widened).
constexpr double inside_axial = static_cast<double>(0.5001f);
constexpr double inside_radial = static_cast<double>(0.9f);
// Central-difference step of the curl (wavelengths) and 1 / (2 step), both
// from the single-precision step.
constexpr double curl_step = static_cast<double>(0.001f);
constexpr double curl_scale = 499.999976251275484;
// j / (2 pi eta0): H from the curl of E in wavelengths (single precision).
constexpr double curl_factor = static_cast<double>(0.00042246f);
// Grid points computed side by side and held before they are printed.
constexpr int batch_points = 1024;
// Source evaluations a thread should have at least, as in the fill: a
// single point of a small structure stays on the calling thread.
constexpr long long evaluations_per_thread = 4000;

// One grid point: its place in metres, its field with the magnitude and
// phase of each component, its table row and the warnings of the kernels
// that computed it.
struct NearPoint {
  double x, y, z;
  cplx f[3];
  double mag[3], phase[3];
  std::string row;
  std::vector<std::string> warnings;
};

// Radius of the first segment whose wire holds the point (x, y, z), 0 when
// the point lies in no wire: the fields are then taken at its surface.
double observation_radius(double x, double y, double z) {
  for (int i = 1; i <= data.seg_count; ++i) {
    const double dx = x - data.seg_x[i], dy = y - data.seg_y[i], dz = z - data.seg_z[i];
    const double axial = dx * data.seg_dir_x[i] + dy * data.seg_dir_y[i] + dz * angl.seg_dir_z[i];
    if (std::fabs(axial) > inside_axial * data.seg_length[i]) continue;
    const double radial_sq = dx * dx + dy * dy + dz * dz - axial * axial;
    const double a = data.seg_radius[i];
    if (radial_sq <= inside_radial * a * a) return a;
  }
  return 0.0;
}

// Current amplitudes of the constant, sine and cosine terms of segment i.
inline cplx amp_const(int i) { return {crnt.amp_const_re[i], crnt.amp_const_im[i]}; }
inline cplx amp_sin(int i) { return {crnt.amp_sin_re[i], crnt.amp_sin_im[i]}; }
inline cplx amp_cos(int i) { return {crnt.amp_cos_re[i], crnt.amp_cos_im[i]}; }

// Adds the segment i's three terms of the fields in dataj to (fx, fy, fz).
void add_segment_field(int i, cplx& fx, cplx& fy, cplx& fz) {
  const cplx k = amp_const(i), s = amp_sin(i), c = amp_cos(i);
  fx += k * dataj.field_const_x + s * dataj.field_sin_x + c * dataj.field_cos_x;
  fy += k * dataj.field_const_y + s * dataj.field_sin_y + c * dataj.field_cos_y;
  fz += k * dataj.field_const_z + s * dataj.field_sin_z + c * dataj.field_cos_z;
}

// Components of the current of patch p along its two tangents (slot s).
void patch_tangent_currents(int p, int s, cplx& c1, cplx& c2) {
  const int n = data.seg_count;
  const cplx jx = crnt.solution_vector[n + 3 * p - 2];
  const cplx jy = crnt.solution_vector[n + 3 * p - 1];
  const cplx jz = crnt.solution_vector[n + 3 * p];
  c1 = patch_t1_x(s) * jx + patch_t1_y(s) * jy + patch_t1_z(s) * jz;
  c2 = patch_t2_x(s) * jx + patch_t2_y(s) * jy + patch_t2_z(s) * jz;
}

// Adds the patch fields in dataj for the tangent currents c1, c2.
void add_patch_field(cplx c1, cplx c2, cplx& fx, cplx& fy, cplx& fz) {
  fx += c1 * dataj.field_const_x + c2 * dataj.field_sin_x;
  fy += c1 * dataj.field_const_y + c2 * dataj.field_sin_y;
  fz += c1 * dataj.field_const_z + c2 * dataj.field_sin_z;
}

// One plot record of a near-field point: the abscissa, then the selected
// component (or all three) as a complex value or as magnitude and phase.
void plot_record(double abscissa, const cplx f[3], const double mag[3], const double phase[3]) {
  const int c = plot.plot_component;
  if (plot.plot_form == 1) {
    if (c >= 1 && c <= 3)
      unit_write_free(plot_unit, {abscissa, f[c - 1].real(), f[c - 1].imag()});
    else if (c == 4)
      unit_write_free(plot_unit, {abscissa, f[0].real(), f[0].imag(), f[1].real(), f[1].imag(),
                                  f[2].real(), f[2].imag()});
  } else if (plot.plot_form == 2) {
    if (c >= 1 && c <= 3)
      unit_write_free(plot_unit, {abscissa, mag[c - 1], phase[c - 1]});
    else if (c == 4)
      unit_write_free(plot_unit,
                      {abscissa, mag[0], phase[0], mag[1], phase[1], mag[2], phase[2]});
  }
}

}  // namespace

void nefld(double x, double y, double z, cplx& ex, cplx& ey, cplx& ez) {
  ex = ey = ez = 0.0;
  const double a = observation_radius(x, y, z);
  for (int i = 1; i <= data.seg_count; ++i) {
    load_wire_source(i);
    if (dataj.extended_kernel != 0) kernel_end_codes(i);
    efld(x, y, z, a, 1);
    add_segment_field(i, ex, ey, ez);
  }
  for (int p = 1; p <= data.patch_count; ++p) {
    const int s = patch_slot(p);
    load_patch_source(s);
    cplx c1, c2;
    patch_tangent_currents(p, s, c1, c2);
    for (int t = 1; t <= gnd.ground_terms; ++t) {
      dataj.patch_image = t;
      unere(x, y, z);
      add_patch_field(c1, c2, ex, ey, ez);
    }
  }
}

void nhcurl(double x, double y, double z, cplx& hx, cplx& hy, cplx& hz) {
  const double d = curl_step;
  cplx e[6][3];  // +x, -x, +y, -y, +z, -z
  nefld(x + d, y, z, e[0][0], e[0][1], e[0][2]);
  nefld(x - d, y, z, e[1][0], e[1][1], e[1][2]);
  nefld(x, y + d, z, e[2][0], e[2][1], e[2][2]);
  nefld(x, y - d, z, e[3][0], e[3][1], e[3][2]);
  nefld(x, y, z + d, e[4][0], e[4][1], e[4][2]);
  nefld(x, y, z - d, e[5][0], e[5][1], e[5][2]);
  const cplx c(0.0, curl_factor);
  hx = c * ((e[2][2] - e[3][2]) - (e[4][1] - e[5][1])) * curl_scale;
  hy = c * ((e[4][0] - e[5][0]) - (e[0][2] - e[1][2])) * curl_scale;
  hz = c * ((e[0][1] - e[1][1]) - (e[2][0] - e[3][0])) * curl_scale;
}

void nhfld(double x, double y, double z, cplx& hx, cplx& hy, cplx& hz) {
  if (gnd.ground_type == 2) {
    nhcurl(x, y, z, hx, hy, hz);
    return;
  }
  hx = hy = hz = 0.0;
  const double a = observation_radius(x, y, z);
  for (int i = 1; i <= data.seg_count; ++i) {
    load_wire_source(i);
    hsfld(x, y, z, a);
    add_segment_field(i, hx, hy, hz);
  }
  for (int p = 1; p <= data.patch_count; ++p) {
    const int s = patch_slot(p);
    load_patch_source(s);
    cplx c1, c2;
    patch_tangent_currents(p, s, c1, c2);
    hintg(x, y, z);
    add_patch_field(c1, c2, hx, hy, hz);
  }
}

namespace {

// The fields and table rows of a batch of grid points, side by side on the
// worker threads. Each point starts from the caller's kernel state with the grid
// interpolation's cell forgotten, so its field does not depend on which
// points its thread computed before: the same on any number of threads.
void compute_batch(std::vector<NearPoint>& points, bool magnetic) {
  const double wl = data.wavelength;
  const kernel_state start = kernel_state_save();
  const long long per_point = (data.seg_count + static_cast<long long>(data.patch_count) *
                                                    gnd.ground_terms) *
                              (magnetic && gnd.ground_type == 2 ? 6 : 1);
  const int count = static_cast<int>(points.size());
  const int threads = threads_for(per_point * count, evaluations_per_thread);
  auto point = [&](int k, int) {
    kernel_state_load(start);
    intrp_cache() = intrp_state{};
    NearPoint& p = points[k];
    std::vector<std::string>* const previous = kernel_warning_sink();
    kernel_warning_sink() = &p.warnings;
    if (magnetic)
      nhfld(p.x / wl, p.y / wl, p.z / wl, p.f[0], p.f[1], p.f[2]);
    else
      nefld(p.x / wl, p.y / wl, p.z / wl, p.f[0], p.f[1], p.f[2]);
    kernel_warning_sink() = previous;
    for (int c = 0; c < 3; ++c) {
      p.mag[c] = safe_abs(p.f[c]);
      p.phase[c] = cang(p.f[c]);
    }
    p.row = format_layout("(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))",
                          {p.x, p.y, p.z, p.mag[0], p.phase[0], p.mag[1], p.phase[1], p.mag[2],
                           p.phase[2]});
  };
  run_parts(count, threads, point);
  kernel_state_load(start);
}

// Whether the place and the field of a point are numbers.
bool point_finite(const NearPoint& p) {
  return all_finite({p.x, p.y, p.z, p.mag[0], p.mag[1], p.mag[2]}) && is_finite(p.f[0]) &&
         is_finite(p.f[1]) && is_finite(p.f[2]);
}

// The rows (each after its kernels' warnings) and plot records of a batch;
// the run stops at the first point whose field is not a number.
void write_batch(const std::vector<NearPoint>& points) {
  for (const NearPoint& p : points) {
    for (const std::string& line : p.warnings) unit_write(listing_unit, line);
    if (!point_finite(p))
      not_finite_stop(fpat.near_magnetic == 1 ? "NEAR MAGNETIC FIELD IS" : "NEAR ELECTRIC FIELD IS");
    unit_write(listing_unit, p.row);
    if (plot.plot_kind != near_field_plot) continue;
    const double abscissa = plot.plot_column == 2 ? p.y : plot.plot_column == 3 ? p.z : p.x;
    plot_record(abscissa, p.f, p.mag, p.phase);
  }
}

}  // namespace

void nfpat() {
  const bool magnetic = fpat.near_magnetic == 1;
  if (magnetic)
    wlist(listing_unit,
          "(/,/,/,35X,'- - - NEAR MAGNETIC FIELDS - - -',/,/,12X,'-  LOCATION  -',21X,'-  HX  -',"
          "15X,'-  HY  -',15X,'-  HZ  -',/,8X,'X',10X,'Y',10X,'Z',10X,'MAGNITUDE',3X,'PHASE',6X,"
          "'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',/,6X,'METERS',5X,'METERS',5X,"
          "'METERS',9X,'AMPS/M',3X,'DEGREES',7X,'AMPS/M',3X,'DEGREES',7X,'AMPS/M',3X,'DEGREES')");
  else
    wlist(listing_unit,
          "(/,/,/,35X,'- - - NEAR ELECTRIC FIELDS - - -',/,/,12X,'-  LOCATION  -',21X,'-  EX  -',"
          "15X,'-  EY  -',15X,'-  EZ  -',/,8X,'X',10X,'Y',10X,'Z',10X,'MAGNITUDE',3X,'PHASE',6X,"
          "'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',/,6X,'METERS',5X,'METERS',5X,"
          "'METERS',8X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES')");
  const bool spherical = fpat.near_mode == 1;
  std::vector<NearPoint> batch;
  // Computes and prints the points held so far.
  auto flush = [&] {
    compute_batch(batch, magnetic);
    write_batch(batch);
    batch.clear();
  };
  double cth = 1.0, sth = 0.0, cph = 1.0, sph = 0.0;
  double zc = fpat.near_z0 - fpat.near_dz;
  for (int iz = 0; iz < fpat.near_nz; ++iz) {
    zc += fpat.near_dz;
    if (spherical) {
      cth = std::cos(zc * degrees_to_radians);
      sth = std::sin(zc * degrees_to_radians);
    }
    double yc = fpat.near_y0 - fpat.near_dy;
    for (int iy = 0; iy < fpat.near_ny; ++iy) {
      yc += fpat.near_dy;
      if (spherical) {
        cph = std::cos(yc * degrees_to_radians);
        sph = std::sin(yc * degrees_to_radians);
      }
      double xc = fpat.near_x0 - fpat.near_dx;
      for (int ix = 0; ix < fpat.near_nx; ++ix) {
        xc += fpat.near_dx;
        if (spherical)
          batch.push_back({xc * sth * cph, xc * sth * sph, xc * cth, {}, {}, {}, {}, {}});
        else
          batch.push_back({xc, yc, zc, {}, {}, {}, {}, {}});
        if (static_cast<int>(batch.size()) == batch_points) flush();
      }
    }
  }
  if (!batch.empty()) flush();
}
