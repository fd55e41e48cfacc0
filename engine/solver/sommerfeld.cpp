// The Sommerfeld/Norton ground: the ground correction sflds of one current
// element (grid interpolation) or of a whole segment (Norton's formulas),
// its Romberg integration rom2 along the segment, the bicubic grid
// interpolation intrp with its one-cell cache, the attenuation function
// fbar and Norton's ground-wave fields gwave.
#include "solver/ground_kernel.h"

#include <atomic>
#include <cmath>
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "solver/efield.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
constexpr double two_pi = 6.283185308;
constexpr double pi_s = 3.141592654;
constexpr double half_pi = 1.570796327;
// 4.77134 (single precision widened): eta / (8 pi^2) of the image dipole.
constexpr double image_constant = 4.7713398933410645;
// -188.367 (single precision widened): -eta / 2 of the ground-wave fields.
constexpr double wave_constant = -188.36700439453125;
constexpr double sixth = 0.1666666667;           // the interpolation's 1/6
constexpr double step_floor = 1.52587890625e-09;  // 1e-4 / 65536 of the interval
constexpr double romberg_tolerance = 1e-4;
constexpr int max_steps = 65536;
constexpr int max_rom2_steps = 4 * max_steps;  // bound on the steps of one integral
constexpr double direction_floor = 1e-10;  // cos and sin of the azimuth set to 0 below
constexpr double vertical_rho = 1e-12;     // the elevation is pi/2 below this rho
constexpr double angle_floor = 1e-20;      // floor of the squared cosines of gwave

// Generation of the contents of ggrid; each thread's cell names the one it
// was built from.
std::atomic<int> grid_generation{0};

// Euclidean norm of the constant-term components (the first three).
double norm3(const cplx* v) {
  return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]));
}

// Grid values of region r at point (i, j) of function f (1-based), with the
// strides of the array dimensions.
cplx grid_value(int r, int i, int j, int f) {
  switch (r) {
    case 1: return ggrid.grid_region1(i, j, f);
    case 2: return ggrid.grid_region2(i, j, f);
    default: return ggrid.grid_region3(i, j, f);
  }
}

// Point index of coordinate v in a region starting at v0 with step dv
// (truncated towards zero; a point far outside, or not a number, takes an
// index far outside, which the cell rules clamp to the region's edge).
int point_index(double v, double v0, double dv) {
  constexpr double far = 1.0e9;
  double q = std::trunc((v - v0) / dv);
  if (!(q > -far)) q = -far;
  if (q > far) q = far;
  return static_cast<int>(q) + 1;
}

// Cell index of point index i: the centre ixeg and the threshold ixs of the
// last cell (-10000 for the others).
void cell_of(int i, int nm2, int nms, int& centre, int& threshold) {
  centre = ((i - 1) / 3) * 3 + 2;
  if (centre < 2) centre = 2;
  if (centre > nm2) {
    centre = nm2;
    threshold = nms;
  } else {
    threshold = -10000;
  }
}

}  // namespace

intrp_state& intrp_cache() {
  thread_local intrp_state state;
  return state;
}

void grid_loaded() { grid_generation.fetch_add(1, std::memory_order_relaxed); }

void intrp(double x, double y, cplx& f1, cplx& f2, cplx& f3, cplx& f4) {
  intrp_state& s = intrp_cache();
  const int generation = grid_generation.load(std::memory_order_relaxed);
  if (s.grid != generation) {
    s = intrp_state{};
    s.grid = generation;
  }
  bool cached = false;
  int ix = 0, iy = 0;
  if (x >= s.x0 && y >= s.y0) {
    ix = point_index(x, s.x0, s.dx);
    iy = point_index(y, s.y0, s.dy);
    cached = ix >= s.ixs && iy >= s.iys && std::abs(ix - s.ixeg) < 2 && std::abs(iy - s.iyeg) < 2;
  }
  if (!cached) {
    int region = 1;
    if (x > ggrid.grid_x0[2]) region = y > ggrid.grid_y0[3] ? 3 : 2;
    if (region != s.region) {
      s.region = region;
      s.dx = ggrid.grid_dx[region];
      s.dy = ggrid.grid_dy[region];
      s.x0 = ggrid.grid_x0[region];
      s.y0 = ggrid.grid_y0[region];
      s.nxm2 = ggrid.grid_nx[region] - 2;
      s.nym2 = ggrid.grid_ny[region] - 2;
      s.nxms = ((s.nxm2 + 1) / 3) * 3 + 1;
      s.nyms = ((s.nym2 + 1) / 3) * 3 + 1;
    }
    // A point below the region's first distance or angle takes its first
    // cell (the index formula truncates towards zero).
    ix = point_index(x, s.x0, s.dx);
    iy = point_index(y, s.y0, s.dy);
    cell_of(ix, s.nxm2, s.nxms, s.ixeg, s.ixs);
    cell_of(iy, s.nym2, s.nyms, s.iyeg, s.iys);
    for (int f = 0; f < 4; ++f) {
      for (int row = 0; row < 4; ++row) {
        const int j = s.iyeg - 1 + row;
        const cplx p1 = grid_value(s.region, s.ixeg - 1, j, f + 1);
        const cplx p2 = grid_value(s.region, s.ixeg, j, f + 1);
        const cplx p3 = grid_value(s.region, s.ixeg + 1, j, f + 1);
        const cplx p4 = grid_value(s.region, s.ixeg + 2, j, f + 1);
        cplx* c = s.coef[f][row];
        c[3] = (p4 - p1 + 3.0 * (p2 - p3)) * sixth;
        c[2] = (p1 - 2.0 * p2 + p3) * 0.5;
        c[1] = p3 - (2.0 * p1 + 3.0 * p2 + p4) * sixth;
        c[0] = p2;
      }
    }
    s.xc = s.x0 + s.dx * (s.ixeg - 1);
    s.yc = s.y0 + s.dy * (s.iyeg - 1);
  }
  const double u = (x - s.xc) / s.dx, v = (y - s.yc) / s.dy;
  cplx out[4];
  for (int f = 0; f < 4; ++f) {
    cplx q[4];
    for (int row = 0; row < 4; ++row) {
      const cplx* c = s.coef[f][row];
      q[row] = ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
    }
    const cplx d3 = (q[3] - q[0]) + 3.0 * (q[1] - q[2]);
    const cplx d2 = 3.0 * (q[0] - 2.0 * q[1] + q[2]);
    const cplx d1 = 6.0 * q[2] - 2.0 * q[0] - 3.0 * q[1] - q[3];
    out[f] = ((d3 * v + d2) * v + d1) * v * sixth + q[1];
  }
  f1 = out[0];
  f2 = out[1];
  f3 = out[2];
  f4 = out[3];
}

cplx fbar(cplx p) {
  cplx z = cplx(0.0, 1.0) * std::sqrt(p);
  if (safe_abs(z) <= 3.0) {
    // Series of erf: z - z^3/3 + z^5/(5 2!) - ...
    const cplx z2 = z * z;
    cplx sum = z, pw = z;
    for (int i = 1; i <= 100; ++i) {
      pw = -pw * z2 / static_cast<double>(i);
      const cplx term = pw / static_cast<double>(2 * i + 1);
      sum += term;
      if (std::norm(term) / std::norm(sum) < 1e-12) break;
    }
    return 1.0 - 1.772453851 * z * (1.0 - 1.128379167 * sum) * std::exp(z2);
  }
  // Asymptotic series, on the half plane Re z >= 0 (the other half through
  // erfc(-z) = 2 - erfc(z)).
  const bool negated = z.real() < 0.0;
  if (negated) z = -z;
  const cplx zs = 0.5 / (z * z);
  cplx term = 1.0, sum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    term = -static_cast<double>(2 * i - 1) * term * zs;
    sum += term;
  }
  if (negated) sum -= 3.544907702 * z * std::exp(z * z);
  return -sum;
}

void gwave(cplx& erv, cplx& ezv, cplx& erh, cplx& ezh, cplx& eph) {
  const gwav_block& w = gwav;
  const cplx u = w.gw_ratio, u2 = w.gw_ratio_sq;
  const double sppp = w.gw_height_diff / w.gw_direct_dist;
  double cppp2 = 1.0 - sppp * sppp;
  if (cppp2 < angle_floor) cppp2 = angle_floor;
  const double cppp = std::sqrt(cppp2);
  const double spp = w.gw_height_sum / w.gw_image_dist;
  double cpp2 = 1.0 - spp * spp;
  if (cpp2 < angle_floor) cpp2 = angle_floor;
  const double cpp = std::sqrt(cpp2);
  const cplx rk1(0.0, -two_pi * w.gw_direct_dist), rk2(0.0, -two_pi * w.gw_image_dist);
  const cplx t1 = 1.0 - u2 * cpp2;
  const cplx t2 = std::sqrt(t1);
  const cplx t3 = (1.0 - 1.0 / rk1) / rk1;
  const cplx t4 = (1.0 - 1.0 / rk2) / rk2;
  // Vertical element.
  const cplx p1 = rk2 * u2 * t1 / (2.0 * cpp2);
  const cplx rv = (spp - u * t2) / (spp + u * t2);
  const cplx omr = 1.0 - rv;
  const cplx fv = fbar(4.0 * p1 / (omr * omr));
  // Horizontal element.
  const cplx q1 = rk2 * t1 / (2.0 * u2 * cpp2);
  const cplx rh = (t2 - u * spp) / (t2 + u * spp);
  const cplx gh = fbar(4.0 * q1 / ((1.0 + rh) * (1.0 + rh)));
  const cplx xr1 = w.gw_direct_phasor / w.gw_direct_dist;
  const cplx xr2 = w.gw_image_phasor / w.gw_image_dist;
  const cplx cons(0.0, wave_constant);
  ezv = (cppp2 * xr1 + cpp2 * rv * xr2 + cpp2 * omr * fv * xr2 - 2.0 * u * t2 * spp * xr2 / rk2 -
         (1.0 - 3.0 * sppp * sppp) * t3 * xr1 - (1.0 - 3.0 * spp * spp) * t4 * xr2) *
        cons;
  const cplx x1 = cppp * sppp * xr1;
  const cplx x2 = spp * cpp * rv * xr2;
  const cplx x3 = t2 * omr * cpp * u * fv * xr2;
  const cplx x4 = spp * cpp * omr * xr2 / rk2;
  const cplx x5 = 3.0 * sppp * cppp * t3 * xr1;
  const cplx x6 = 0.5 * u * cpp * t2 * omr * xr2 / rk2;
  const cplx x7 = 3.0 * spp * cpp * t4 * xr2;
  erv = -(x1 + x2 - x3 + x4 - x5 + x6 - x7) * cons;
  ezh = -(x1 - x2 + x3 - x4 - x5 - x6 + x7) * cons;
  const cplx tt = 1.0 - u2 * (1.0 + rv) - u2 * omr * fv;
  const cplx a = (u2 * t1 - spp * spp - 1.0 / rk2) * fv + 1.0 / rk2;
  erh = (sppp * sppp * xr1 - spp * spp * rv * xr2 - u2 * t1 * omr * fv * xr2 -
         (1.0 - 3.0 * cppp2) * t3 * xr1 + tt * (1.0 - 3.0 * cpp2) * t4 * xr2 +
         a * (1.0 - 1.0 / rk2) * cpp2 * u2 * omr * xr2) *
        cons;
  // The direct term of the phi field is the transverse field (1 - t3) xr1
  // of the element: its direction is normal to every path in the plane
  // through the element's normal (not sppp^2 xr1, which would leave a phi
  // field on the surface of a perfect conductor).
  eph = -(xr1 - rh * xr2 + (1.0 + rh) * gh * xr2 - t3 * xr1 + tt * t4 * xr2 +
          0.5 * u2 * omr * a * xr2 / rk2) *
        cons;
}

void sflds(double t, cplx* e) {
  const double xt = dataj.src_x + t * dataj.src_dir_x;
  const double yt = dataj.src_y + t * dataj.src_dir_y;
  const double zt = dataj.src_z + t * dataj.src_dir_z;
  const double dx = incom.obs_x - xt, dy = incom.obs_y - yt;
  const double rho2 = dx * dx + dy * dy;
  const double rho = std::sqrt(rho2);
  double rhx = 1.0, rhy = 0.0, phx = 0.0, phy = 1.0;
  if (rho > 0.0) {
    rhx = dx / rho;
    rhy = dy / rho;
    phx = -rhy;
    phy = rhx;
  }
  double cph = rhx * incom.src_horiz_x + rhy * incom.src_horiz_y;
  double sph = rhy * incom.src_horiz_x - rhx * incom.src_horiz_y;
  if (std::fabs(cph) < direction_floor) cph = 0.0;
  if (std::fabs(sph) < direction_floor) sph = 0.0;
  // The image path: from the image of the element point to the observation
  // point.
  gwav.gw_height_sum = incom.obs_z + zt;
  gwav.gw_image_dist = std::sqrt(gwav.gw_height_sum * gwav.gw_height_sum + rho2);
  const double r = gwav.gw_image_dist, zph = gwav.gw_height_sum;
  const double rk = two_pi * r;
  gwav.gw_image_phasor = cplx(std::cos(rk), -std::sin(rk));
  const double shl = incom.src_horiz_len;
  if (incom.ground_field_method == 1) {
    const double theta = rho < vertical_rho ? half_pi : std::atan(zph / rho);
    cplx erv, ezv, erh, eph;
    intrp(r, theta, erv, ezv, erh, eph);
    const cplx p = gwav.gw_image_phasor / r;
    const double cz = dataj.src_dir_z, ch = shl * cph;
    const cplx er = (cz * erv + ch * erh) * p;
    const cplx ez = (cz * ezv - ch * erv) * p;
    const cplx ephi = shl * sph * eph * p;
    e[0] = rhx * er + phx * ephi;
    e[1] = rhy * er + phy * ephi;
    e[2] = ez;
    const double sn = std::sin(two_pi * t), cs = std::cos(two_pi * t);
    for (int c = 0; c < 3; ++c) {
      e[3 + c] = sn * e[c];
      e[6 + c] = cs * e[c];
    }
    return;
  }
  // Norton's formulas for the whole segment at its centre; the image field
  // that the kernel has already added is taken out again.
  gwav.gw_height_diff = 1.0;
  gwav.gw_direct_dist = 1.0;
  gwav.gw_direct_phasor = 0.0;
  cplx erv, ezv, erh, ezh, eph;
  gwave(erv, ezv, erh, ezh, eph);
  const double r2 = r * r;
  const cplx t1 = cplx(0.0, -image_constant) * gnd.image_factor * gwav.gw_image_phasor / (r2 * r);
  const cplx t2 = 2.0 * t1 * cplx(1.0, rk);
  const cplx t1p = t1 * cplx(1.0 - rk * rk, rk);
  const cplx t3 = (t1p + t2) * rho * zph / r2;
  const cplx t4 = (zph * zph * t2 - rho2 * t1p) / r2;
  const cplx t5 = (rho2 * t2 - zph * zph * t1p) / r2;
  erv -= t3;
  ezv -= t4;
  erh += t5;
  ezh += t3;
  eph += t1p;
  erv *= dataj.src_dir_z;
  ezv *= dataj.src_dir_z;
  erh *= shl * cph;
  ezh *= shl * cph;
  eph *= shl * sph;
  const double len = dataj.src_length;
  const cplx er = erh + erv;
  e[0] = (rhx * er + phx * eph) * len;
  e[1] = (rhy * er + phy * eph) * len;
  e[2] = (ezh + ezv) * len;
  const double moment = std::sin(pi_s * len) / (pi_s * len);
  for (int c = 0; c < 3; ++c) {
    e[3 + c] = 0.0;
    e[6 + c] = moment * e[c];
  }
}

void rom2(double a, double b, cplx* sum, double dmin) { rom2_of(a, b, sum, dmin, sflds); }

void rom2_of(double a, double b, cplx* sum, double dmin, void (*field)(double, cplx*)) {
  // Limits that are not finite give sums that are not numbers: the steps
  // below could not move through them.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    for (int c = 0; c < 9; ++c) sum[c] = cplx(std::nan(""), std::nan(""));
    return;
  }
  const double s = b - a;
  if (s < 0.0) {
    stop_gate();  // the fill may integrate on several threads
    wlist(listing_unit, "(' ERROR - B LESS THAN A IN ROM2')");
    error_stop();
  }
  for (int c = 0; c < 9; ++c) sum[c] = 0.0;
  if (s == 0.0) return;
  const double ep = s * step_floor;
  const double zend = b - ep;
  int ns = 1, nt = 0;
  double z = a;
  cplx g1[9], g2[9], g3[9], g4[9], g5[9];
  cplx t00[9], t01[9], t10[9], t02[9], t11[9], t20[9];
  field(z, g1);
  // Every step covers at least s / max_steps, so the steps end well within
  // this count; it ends them also where rounding stops z moving.
  for (int step = 0; step < max_rom2_steps; ++step) {
    double dz = s / ns;
    if (z + dz > b) {
      dz = b - z;
      if (dz <= ep) return;
    }
    double dzot = 0.5 * dz;
    field(z + dzot, g3);
    field(z + dz, g5);
    const cplx* accepted;
    for (;;) {
      for (int c = 0; c < 9; ++c) {
        t00[c] = (g1[c] + g5[c]) * dzot;
        t01[c] = 0.5 * (t00[c] + dz * g3[c]);
        t10[c] = (4.0 * t01[c] - t00[c]) * 0.3333333333333333;
      }
      double tr, ti;
      test(norm3(t01), norm3(t10), tr, 0.0, 0.0, ti, dmin);
      // An estimate that is not finite cannot be made finite by smaller
      // steps: it is taken as it stands.
      if (tr <= romberg_tolerance || !std::isfinite(tr)) {
        accepted = t10;
        nt += 2;
        break;
      }
      field(z + 0.25 * dz, g2);
      field(z + 0.75 * dz, g4);
      for (int c = 0; c < 9; ++c) {
        t02[c] = 0.5 * (t01[c] + dzot * (g2[c] + g4[c]));
        t11[c] = (4.0 * t02[c] - t01[c]) * 0.3333333333333333;
        t20[c] = (16.0 * t11[c] - t10[c]) * 0.06666666666666667;
      }
      test(norm3(t11), norm3(t20), tr, 0.0, 0.0, ti, dmin);
      if (tr <= romberg_tolerance) {
        accepted = t20;
        nt += 1;
        break;
      }
      nt = 0;
      if (ns >= max_steps) {
        kernel_warning("(' ROM2 -- STEP SIZE LIMITED AT Z =',1P,E12.5)", {z});
        accepted = t20;
        nt += 1;
        break;
      }
      ns *= 2;
      dz *= 0.5;
      dzot = 0.5 * dz;
      for (int c = 0; c < 9; ++c) {
        g5[c] = g3[c];
        g3[c] = g2[c];
      }
    }
    for (int c = 0; c < 9; ++c) sum[c] += accepted[c];
    z += dz;
    if (z > zend) return;
    for (int c = 0; c < 9; ++c) g1[c] = g5[c];
    if (nt >= 4 && ns > 1) {
      ns /= 2;
      nt = 1;
    }
  }
}
