// Electric field of a wire segment: efld with its image and ground terms,
// the thin-wire kernel eksc and the extended kernel ekscx with their end
// terms gx and gxx, the Romberg integration intx of the integrand gf, the
// convergence test, and the end-code rule of the extended kernel.
#include "solver/efield.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "solver/ground_kernel.h"

namespace {

constexpr double eta = element_eta;
const cplx kernel_c{0.0, 4.771341189};              // eta / (8 pi^2)
constexpr double sommerfeld_limit = 0.949999988079071044921875;  // 0.95 in single precision
constexpr double floor_fraction = 0.00999999977648258209228515625;  // 0.01 in single precision
constexpr double series_limit = 0.20000000298023223876953125;  // 0.2 in single precision
// Tenth part of the smallest regular step, as a fraction of the interval: a remainder this short
// at the upper end is rounding, not a step still to be taken.
constexpr double min_step_fraction = 1.52587890625e-6;  // 0.1 / 65536
constexpr double romberg_tolerance = 1e-4;
constexpr int max_subdivision = 65536;
constexpr int max_romberg_steps = 4 * max_subdivision;  // bound on the steps of one integral

// Applies reflection coefficients rv and rh (horizontal part along px, py)
// to one image field (fx, fy, fz).
void reflect(cplx rv, cplx rh, double px, double py, cplx& fx, cplx& fy, cplx& fz) {
  // efld passes py with its sign turned, so the horizontal unit vector normal to the plane of
  // incidence is (py, px), and p is the field along it. p is taken before fx and fy are
  // overwritten. rh is the horizontal coefficient less rv, so that component ends with the full
  // horizontal coefficient.
  const cplx p = px * fy + py * fx;
  fx = rv * fx + rh * p * py;
  fy = rv * fy + rh * p * px;
  fz = rv * fz;
}

}  // namespace

// Returned by reference, so a caller sets or clears the collector by assignment. The pointer owns
// nothing: the vector must outlive the time it is set.
std::vector<std::string>*& kernel_warning_sink() {
  thread_local std::vector<std::string>* sink = nullptr;
  return sink;
}

void kernel_warning(std::string_view layout, std::initializer_list<LValue> values) {
  std::vector<std::string>* sink = kernel_warning_sink();
  if (sink)
    sink->push_back(format_layout(layout, values));
  else
    wlist(3, layout, values);
}

// Walks up from z1 in steps of len / nsub. A step is first judged on three points and, failing
// that, on five; failing again it is halved in place from the same z. Values at shared points are
// carried over, since the evaluations of f are the main cost.
cplx romberg(double z1, double ze, cplx (*f)(double)) {
  // Downward, empty and undefined intervals: the steps below only move up.
  if (!std::isfinite(z1) || !std::isfinite(ze)) return {std::nan(""), std::nan("")};
  if (ze < z1) return -romberg(ze, z1, f);
  if (ze == z1) return 0.0;
  const double len = ze - z1;
  const double min_step = len * min_step_fraction;
  cplx sum = 0.0;
  int nsub = 1;
  int nok = 0;
  double z = z1;
  cplx f0 = f(z);
  // Every step covers at least len / max_subdivision, so the steps end well
  // within this count; it ends them also where rounding stops z moving.
  for (int step = 0; step < max_romberg_steps; ++step) {
    double dz = len / nsub;
    if (z + dz > ze) {
      // Cuts the last step to end on ze. nsub keeps its value, so the cut does not count as a
      // refinement.
      dz = ze - z;
      if (std::abs(dz) <= min_step) break;
    }
    cplx f2 = f(z + dz * 0.5);
    cplx f4 = f(z + dz);
    cplx accepted;
    for (;;) {
      // Trapezoid rule on one and two panels, then their extrapolation. For f = t*t on 0 to 1: t00
      // = 0.5, t01 = 0.375, t10 = (1.5 - 0.5) / 3 = 1/3, which is exact.
      const cplx t00 = (f0 + f4) * (dz * 0.5);
      const cplx t01 = (t00 + dz * f2) * 0.5;
      const cplx t10 = (4.0 * t01 - t00) / 3.0;
      // An estimate that is not finite cannot be made finite by smaller
      // steps: it is taken as it stands.
      if (!std::isfinite(t10.real()) || !std::isfinite(t10.imag())) {
        accepted = t10;
        nok += 2;
        break;
      }
      double dr, di;
      test(t01.real(), t10.real(), dr, t01.imag(), t10.imag(), di, 0.0);
      if (dr <= romberg_tolerance && di <= romberg_tolerance) {
        accepted = t10;
        // Acceptance on three points counts double, so two such steps in a row reach the 4 that
        // doubles the step size, against four steps accepted on five points.
        nok += 2;
        break;
      }
      const cplx f1 = f(z + dz * 0.25);
      const cplx f3 = f(z + dz * 0.75);
      const cplx t02 = (t01 + (dz * 0.5) * (f1 + f3)) * 0.5;
      const cplx t11 = (4.0 * t02 - t01) / 3.0;
      const cplx t20 = (16.0 * t11 - t10) / 15.0;
      test(t11.real(), t20.real(), dr, t11.imag(), t20.imag(), di, 0.0);
      if (dr <= romberg_tolerance && di <= romberg_tolerance) {
        accepted = t20;
        nok += 1;
        break;
      }
      nok = 0;
      if (nsub >= max_subdivision) {
        // At the smallest step the best estimate is taken unconverged and the integration goes on,
        // so a difficult spot costs accuracy and a warning but does not stop the run.
        kernel_warning("(' STEP SIZE LIMITED AT Z=',F10.5)", {z});
        accepted = t20;
        nok = 1;
        break;
      }
      nsub *= 2;
      dz *= 0.5;
      // The half step ends at the old midpoint and has the old quarter point as its middle, so its
      // first test needs no new evaluation. f4 must take f2 before f2 is replaced.
      f4 = f2;
      f2 = f1;
    }
    sum += accepted;
    z += dz;
    if (z >= ze - min_step) break;
    f0 = f4;
    if (nok >= 4 && nsub > 1) {
      nsub /= 2;
      // Starts at 1, not 0: after a doubling, two steps accepted on three points (1 + 2 + 2) allow
      // the next one.
      nok = 1;
    }
  }
  return sum;
}

// Both parts are measured against the larger part of the second estimate, so a small part need not
// converge to its own scale: 1 + 0.0010j against 1 + 0.0011j gives di = 1e-4, not 0.1.
void test(double ar, double br, double& dr, double ai, double bi, double& di, double fmin) {
  const double den = std::max({std::abs(br), std::abs(bi), fmin});
  // With practically nothing to measure against, the estimates count as agreeing; this also avoids
  // a division by zero.
  if (den < 1e-37) {
    dr = di = 0.0;
    return;
  }
  dr = std::abs(ar - br) / den;
  di = std::abs(ai - bi) / den;
}

// Takes the point and the self flag from tmi, because romberg passes only t; eksc and ekscx set
// them before calling intx. The distance r must not be zero. For the self term (kernel_self = 0)
// the peak 1/r is taken out of the cosine part, and intx adds its integral back.
void gf(double t, double& fc, double& fs) {
  const double d = t - tmi.kernel_axial;
  const double r = std::sqrt(d * d + tmi.kernel_radial_sq);
  const double rc = std::cos(r);
  fs = std::sin(r) / r;
  if (tmi.kernel_self != 0) {
    fc = rc / r;
  } else if (r >= series_limit) {
    fc = (rc - 1.0) / r;
  } else {
    // Near r = 0 the difference cos(r) - 1 loses its digits, so its series -r/2 + r^3/24 - r^5/720
    // is used. At r = 0.1 both forms give -0.0499583.
    const double r2 = r * r;
    fc = r * ((0.0416666667 - r2 * 0.00138888889) * r2 - 0.5);
  }
}

namespace {

// gf as one complex value (cosine part, sine part) for the integration.
cplx gf_complex(double t) {
  double fc, fs;
  gf(t, fc, fs);
  return {fc, fs};
}

}  // namespace

void intx(double z1, double z2, double rhok, int nd, double& sr, double& si) {
  // The self term has the match point at the centre, so the integrand is even and the half from z1
  // to 0 is enough. This needs z1 = -z2 and an axial position of 0, and nd must agree with
  // tmi.kernel_self.
  const double ze = nd == 0 ? 0.0 : z2;
  const cplx s = romberg(z1, ze, gf_complex);
  sr = s.real();
  si = s.imag();
  if (nd == 0) {
    const double len = ze - z1;
    // Adds the integral of 1/r over the half length, which gf left out, before doubling. For len =
    // 0.3 and rhok = 0.4 it is ln((0.5 + 0.3) / 0.4) = ln 2. rhok must be positive.
    sr = 2.0 * (sr + std::log((std::sqrt(len * len + rhok * rhok) + len) / rhok));
    si = 2.0 * si;
  }
}

void gx(double zz, double rho, double k, cplx& g, cplx& gp) {
  const double r2 = zz * zz + rho * rho;
  const double r = std::sqrt(r2);
  const double rk = r * k;
  g = cplx(std::cos(rk), -std::sin(rk)) / r;
  // The derivative of g by distance, divided by r: multiplied by zz or rho it gives the derivative
  // in that direction.
  gp = -cplx(1.0, rk) * g / r2;
}

void gxx(double zz, double rho, double a, double a2, double k, int inside, cplx& ga, cplx& gad,
         cplx& gr, cplx& grd, cplx& gk, cplx& gkz) {
  const double r2 = zz * zz + rho * rho;
  const double r = std::sqrt(r2);
  const double r4 = r2 * r2;
  const double rk = r * k;
  const double rk2 = rk * rk;
  const double rho2 = rho * rho;
  // t1 and t2 carry the corrections in a squared. With a = 0 and the point outside, ga, gad, gr,
  // grd and gk reduce to the thin-wire terms that ekscx builds from gx.
  const double t1 = 0.25 * a2 * rho2 / r4;
  const double t2 = 0.5 * a2 / r2;
  const cplx c1(1.0, rk);
  const cplx c2(3.0 - rk2, 3.0 * rk);
  const cplx c3(6.0 * rk2 - 15.0, rk2 * rk - 15.0 * rk);
  const cplx g = cplx(std::cos(rk), -std::sin(rk)) / r;
  const cplx h = g / r2;
  ga = g * (1.0 + t1 * c2) - t2 * c1 * g;
  const cplx p = h * (t1 * c3 - c1);
  const cplx q = t2 * c2 * h;
  gad = zz * (p + q);
  gkz = -zz * c1 * h;
  if (inside == 1) {
    // Here rho is the source radius and a the distance of the point from the axis, so gr, grd and
    // gk are proportional to a and vanish on the axis without a special case.
    gr = -0.5 * a * c1 * h;
    grd = zz * 0.5 * a * c2 * h / r2;
    gk = rho2 * 0.5 * a * c2 * h / r2 - a * c1 * h;
  } else {
    gk = rho * (p + 2.0 * q);
    if (rho > 1e-10) {
      gr = g * (1.0 + t1 * c2) / rho;
      grd = zz * p / rho;
    } else {
      gr = grd = 0.0;
    }
  }
}

// The sine and cosine terms follow in closed form from the Green's function at the two ends; only
// the constant term needs an integral. tmi must be filled before intx runs, as gf reads it.
void eksc(double s, double z, double rho, double k, int nd, cplx& ezs, cplx& ers, cplx& ezc,
          cplx& erc, cplx& ezk, cplx& erk) {
  tmi.kernel_self = nd;
  tmi.kernel_axial = z * k;
  const double rhok = rho * k;
  tmi.kernel_radial_sq = rhok * rhok;
  const double h = 0.5 * s;
  const double hk = k * h;
  const double sh = std::sin(hk), ch = std::cos(hk);
  // Axial offsets of the two ends from the observation point: for s = 0.2 and z = 0.3 they are
  // -0.4 and -0.2.
  const double z1 = -(h + z), z2 = h - z;
  cplx g1, g1p, g2, g2p;
  gx(z1, rho, k, g1, g1p);
  gx(z2, rho, k, g2, g2p);
  const cplx p1 = z1 * g1p, p2 = z2 * g2p;
  ezs = kernel_c * (k * ch * (g2 - g1) - sh * (p1 + p2));
  ezc = -kernel_c * (ch * (p2 - p1) + k * sh * (g2 + g1));
  erk = kernel_c * rho * (g2p - g1p);
  double sr, si;
  intx(-hk, hk, rhok, nd, sr, si);
  // The integral is done in lengths times k, but dt / r has no scale, so it needs no conversion
  // back. The minus on si comes from exp(-j r).
  ezk = -kernel_c * (k * k * cplx(sr, -si) + p2 - p1);
  if (rho < 1e-10) {
    ers = erc = 0.0;
    return;
  }
  const cplx q1 = z1 * p1, q2 = z2 * p2;
  const cplx cr = kernel_c / rho;
  ers = -cr * (sh * (q2 + q1 + g2 + g1) - k * ch * (z2 * g2 - z1 * g1));
  erc = -cr * (k * sh * (z1 * g1 + z2 * g2) + ch * (g2 + q2 - q1 - g1));
}

void ekscx(double b, double s, double z, double rho, double k, int nd, int c1, int c2,
           cplx& ezs, cplx& ers, cplx& ezc, cplx& erc, cplx& ezk, cplx& erk) {
  double rho_k, a;  // kernel radius and the other radius
  int inside;
  // The larger of source radius and radial distance becomes the kernel radius, the smaller one the
  // correction radius a. b = 0.002 and rho = 0.001 give rho_k = 0.002, a = 0.001, inside = 1;
  // equal values count as outside.
  if (b > rho) {
    rho_k = b;
    a = rho;
    inside = 1;
  } else {
    rho_k = rho;
    a = b;
    inside = 0;
  }
  tmi.kernel_self = nd;
  tmi.kernel_axial = z * k;
  const double rhok = rho_k * k;
  tmi.kernel_radial_sq = rhok * rhok;
  const double h = 0.5 * s;
  const double hk = k * h;
  const double sh = std::sin(hk), ch = std::cos(hk);
  const double z1 = -(h + z), z2 = h - z;
  cplx ga[2], gad[2], gr[2], grd[2], gk[2], gkz[2];
  const double ze[2] = {z1, z2};
  const int code[2] = {c1, c2};
  for (int e = 0; e < 2; ++e) {
    // Only code 2 is told apart here; 0 and 1 both take the extended terms. The thin-wire end uses
    // the true rho, not rho_k, and a zero gkz so that it adds nothing to the correction t below.
    if (code[e] == 2) {
      cplx g, gp;
      gx(ze[e], rho, k, g, gp);
      ga[e] = g;
      gad[e] = ze[e] * gp;
      // On the axis the radial terms are left out, as in gxx (they would
      // divide by zero and only ever multiply a zero radial direction).
      if (rho > 1e-10) {
        gr[e] = g / rho;
        grd[e] = ze[e] * gp / rho;
      } else {
        gr[e] = grd[e] = 0.0;
      }
      gk[e] = rho * gp;
      gkz[e] = 0.0;
    } else {
      gxx(ze[e], rho_k, a, a * a, k, inside, ga[e], gad[e], gr[e], grd[e], gk[e], gkz[e]);
    }
  }
  ezs = kernel_c * (k * ch * (ga[1] - ga[0]) - sh * (gad[0] + gad[1]));
  ezc = -kernel_c * (ch * (gad[1] - gad[0]) + k * sh * (ga[1] + ga[0]));
  ers = -kernel_c *
        (sh * (z1 * grd[0] + z2 * grd[1] + gr[1] + gr[0]) - k * ch * (z2 * gr[1] - z1 * gr[0]));
  erc = -kernel_c *
        (k * sh * (z2 * gr[1] + z1 * gr[0]) + ch * (z2 * grd[1] - z1 * grd[0] + gr[1] - gr[0]));
  erk = kernel_c * (gk[1] - gk[0]);
  double sr, si;
  intx(-hk, hk, rhok, nd, sr, si);
  const double t = (a * k) * (a * k) / 4.0;
  ezk = -kernel_c * (k * k * (1.0 - t) * cplx(sr, -si) + gad[1] - gad[0] - t * (gkz[1] - gkz[0]));
}

double element_cos_moment(double s) {
  // The moment depends on the length alone: kept for the next call with the
  // same length (one copy per thread).
  thread_local double last_length = 0.0, last_moment = 0.0;
  if (s != last_length) {
    last_length = s;
    last_moment = std::sin(pi_far * s) * inv_pi_far;
  }
  return last_moment;
}

// The first pass stores the direct field in dataj, the second subtracts the image field, and for
// ground type 2 a correction is added last. The source geometry, radius, kernel choice and
// approx_distance must be in dataj beforehand, and the end codes too for the extended kernel.
void efld(double x, double y, double z, double a, int nd) {
  const double dx = x - dataj.src_x;
  const double dy = y - dataj.src_y;
  int ndp = nd;
  for (int pass = 1; pass <= gnd.ground_terms; ++pass) {
    const double sig = pass == 1 ? 1.0 : -1.0;
    // The image is a different segment even when the point lies on the source, so the self-term
    // shortcut of intx must not be used.
    if (pass == 2) ndp = 1;
    // Mirrors height and vertical direction only. The subtraction at the end of the pass reverses
    // the image current, which leaves horizontal current opposed and vertical current in the same
    // sense.
    const double ux = dataj.src_dir_x, uy = dataj.src_dir_y, uz = sig * dataj.src_dir_z;
    const double dz = z - sig * dataj.src_z;
    const double zp = dx * ux + dy * uy + dz * uz;
    const double wx = dx - zp * ux, wy = dy - zp * uy, wz = dz - zp * uz;
    // The radius a puts the point on the surface of the observed wire. The vector (ex, ey, ez) is
    // then shorter than 1: an offset of 3 with a = 4 gives rho = 5 and length 0.6. On the source's
    // own axis it is zero, leaving only the axial field.
    const double rho = std::sqrt(wx * wx + wy * wy + wz * wz + a * a);
    double ex = 0.0, ey = 0.0, ez = 0.0;
    if (rho > 1e-10) {
      const double inv_rho = 1.0 / rho;
      ex = wx * inv_rho;
      ey = wy * inv_rho;
      ez = wz * inv_rho;
    }
    const double r = std::sqrt(zp * zp + rho * rho);
    cplx ezs, ers, ezc, erc, ezk, erk;
    const bool near = r < dataj.approx_distance;
    if (near) {
      if (dataj.extended_kernel == 1)
        ekscx(dataj.src_radius, dataj.src_length, zp, rho, kernel_k, ndp, dataj.end1_kernel[1],
              dataj.end2_kernel[1], ezs, ers, ezc, erc, ezk, erk);
      else
        eksc(dataj.src_length, zp, rho, kernel_k, ndp, ezs, ers, ezc, erc, ezk, erk);
    } else {
      element_field(dataj.src_length, r, zp, rho, ezk, erk, ezc, erc);
      ezs = ers = 0.0;
    }
    cplx kx = ex * erk + ux * ezk, ky = ey * erk + uy * ezk, kz = ez * erk + uz * ezk;
    // The current element has no sine-term field.
    cplx sx = 0.0, sy = 0.0, sz = 0.0;
    if (near) {
      sx = ex * ers + ux * ezs;
      sy = ey * ers + uy * ezs;
      sz = ez * ers + uz * ezs;
    }
    cplx cx = ex * erc + ux * ezc, cy = ey * erc + uy * ezc, cz = ez * erc + uz * ezc;
    if (pass == 1) {
      dataj.field_const_x = kx;
      dataj.field_const_y = ky;
      dataj.field_const_z = kz;
      dataj.field_sin_x = sx;
      dataj.field_sin_y = sy;
      dataj.field_sin_z = sz;
      dataj.field_cos_x = cx;
      dataj.field_cos_y = cy;
      dataj.field_cos_z = cz;
      continue;
    }
    // Reflection coefficients are applied for types 0 and below; the other types keep the plain
    // image, scaled by image_factor alone.
    if (gnd.ground_type <= 0) {
      cplx zr = gnd.ground_ratio;
      const double rhoh = std::sqrt(dx * dx + dy * dy);
      if (gnd.radial_count != 0) {
        // Point where the ray reflects from the ground: source at x = 0, height 3, and observer at
        // x = 4, height 1 give xs = 12 / 4 = 3.
        const double xs = (z * dataj.src_x + x * dataj.src_z) / (z + dataj.src_z);
        const double ys = (z * dataj.src_y + y * dataj.src_z) / (z + dataj.src_z);
        const double rhos =
            std::sqrt(xs * xs + ys * ys + gnd.screen_ref_radius * gnd.screen_ref_radius);
        if (rhos <= gnd.screen_radius) {
          const cplx zs = gnd.screen_factor * rhos * std::log(rhos / gnd.screen_ref_radius);
          // Screen impedance in parallel with that of the ground, relative to eta. At the centre
          // of the screen rhos equals the reference radius, the logarithm is 0, and so is zr.
          zr = zs * zr / (eta * zr + zs);
        }
      }
      // Values for a point straight above the image, where the plane of incidence is undefined: px
      // = py = 0 leaves rv alone to act in reflect.
      double px = 0.0, py = 0.0, cth = 1.0;
      cplx q = 1.0;
      if (rhoh > 1e-6) {
        px = dx / rhoh;
        py = -dy / rhoh;
        cth = dz / r;
        q = std::sqrt(1.0 - zr * zr * (1.0 - cth * cth));
      }
      const cplx rv = (cth - zr * q) / (cth + zr * q);
      // rv is taken off because reflect has already applied it to the whole field. With zr = 0 the
      // result is rv = 1 and rh = 0, the full image.
      const cplx rh = -(zr * cth - q) / (zr * cth + q) - rv;
      reflect(rv, rh, px, py, kx, ky, kz);
      reflect(rv, rh, px, py, sx, sy, sz);
      reflect(rv, rh, px, py, cx, cy, cz);
    }
    const cplx f = gnd.image_factor;
    dataj.field_const_x -= f * kx;
    dataj.field_const_y -= f * ky;
    dataj.field_const_z -= f * kz;
    dataj.field_sin_x -= f * sx;
    dataj.field_sin_y -= f * sy;
    dataj.field_sin_z -= f * sz;
    dataj.field_cos_x -= f * cx;
    dataj.field_cos_y -= f * cy;
    dataj.field_cos_z -= f * cz;
  }
  if (gnd.ground_type != 2) return;

  // Sommerfeld/Norton correction.
  const double shl = std::sqrt(dataj.src_dir_x * dataj.src_dir_x + dataj.src_dir_y * dataj.src_dir_y);
  // A vertical source has no horizontal direction; the x axis is put in so that the unit vector
  // stays defined.
  if (shl < 1e-5) {
    incom.src_horiz_len = 0.0;
    incom.src_horiz_x = 1.0;
    incom.src_horiz_y = 0.0;
  } else {
    incom.src_horiz_len = shl;
    incom.src_horiz_x = dataj.src_dir_x / shl;
    incom.src_horiz_y = dataj.src_dir_y / shl;
  }
  const double vx = dataj.src_dir_x, vy = dataj.src_dir_y, vz = -dataj.src_dir_z;
  const double ddz = z + dataj.src_z;
  // Normal to the plane through the image axis and the observation point. The point is moved by a
  // along it, onto the wire surface, with the sign chosen so that it does not move down.
  const double nx = vy * ddz - vz * dy, ny = vz * dx - vx * ddz, nz = vx * dy - vy * dx;
  const double n2 = nx * nx + ny * ny + nz * nz;
  if (n2 > 1e-10) {
    double f = a / std::sqrt(n2);
    if (nz < 0.0) f = -f;
    incom.obs_x = x + f * nx;
    incom.obs_y = y + f * ny;
    incom.obs_z = z + f * nz;
  } else {
    // On the line of the image axis that plane is undefined, so the point moves sideways, at right
    // angles to the source's horizontal direction.
    incom.obs_x = x - incom.src_horiz_y * a;
    incom.obs_y = y + incom.src_horiz_x * a;
    incom.obs_z = z;
  }
  const double r2 = dx * dx + dy * dy + ddz * ddz;
  cplx g[9];
  // r2 is a squared distance, so the change to the single evaluation comes at about 0.975
  // wavelength from the image.
  if (r2 > sommerfeld_limit) {
    incom.ground_field_method = 2;
    sflds(0.0, g);
  } else {
    incom.ground_field_method = 1;
    // Uses the constant-term field of the direct and image passes, so it must come after both.
    const double fmin =
        floor_fraction * std::sqrt(std::norm(dataj.field_const_x) + std::norm(dataj.field_const_y) +
                                   std::norm(dataj.field_const_z));
    const double hs = 0.5 * dataj.src_length;
    rom2(-hs, hs, g, fmin);
    const double vd = vx * dx + vy * dy + vz * ddz;
    const double rho2 = r2 - vd * vd;
    const double rr = rho2 > 1e-10 ? std::sqrt(rho2 / (a * a + rho2)) : 0.0;
    if (rr <= sommerfeld_limit) {
      for (int t = 0; t < 9; t += 3) {
        // Scales the part of the correction across the image axis by rr and keeps the axial part
        // whole, since rr + (1 - rr) = 1. An offset of 3 with a = 4 gives rr = 0.6, the same
        // shortening as in the passes above.
        const cplx along = (1.0 - rr) * (vx * g[t] + vy * g[t + 1] + vz * g[t + 2]);
        g[t] = rr * g[t] + along * vx;
        g[t + 1] = rr * g[t + 1] + along * vy;
        g[t + 2] = rr * g[t + 2] + along * vz;
      }
    }
  }
  dataj.field_const_x += g[0];
  dataj.field_const_y += g[1];
  dataj.field_const_z += g[2];
  dataj.field_sin_x += g[3];
  dataj.field_sin_y += g[4];
  dataj.field_sin_z += g[5];
  dataj.field_cos_x += g[6];
  dataj.field_cos_y += g[7];
  dataj.field_cos_z += g[8];
}

void kernel_end_codes(int j) {
  const double dxj = data.seg_dir_x[j], dyj = data.seg_dir_y[j], dzj = angl.seg_dir_z[j];
  // Code of one end: link c, and the partner link that closes the pair.
  auto code = [&](int c, bool end1) {
    if (c == 0) return 1;
    // A link to itself marks an end on the ground. The horizontal part of the direction may be up
    // to 1e-4 for the segment to count as vertical.
    if (c == j) return dxj * dxj + dyj * dyj <= 1e-8 ? 0 : 2;
    // A patch joint names no segment: thin-wire terms.
    if (c > 10000) return 2;
    const int x = c < 0 ? -c : c;
    int back;
    if (end1)
      back = c < 0 ? data.end1_link[x] : data.end2_link[x];
    else
      back = c < 0 ? data.end2_link[x] : data.end1_link[x];
    // The partner must link straight back, which a junction of three or more ends does not do. If
    // end 2 of segment 5 links to 6, end 1 of 6 must hold 5; if it links to -6, the directions
    // oppose and end 2 of 6 must hold -5.
    const int expect = c < 0 ? -j : j;
    if (back != expect) return 2;
    const double dot = dxj * data.seg_dir_x[x] + dyj * data.seg_dir_y[x] + dzj * angl.seg_dir_z[x];
    // The absolute value admits partners that run the opposite way; the limit corresponds to a
    // bend of about 0.08 degrees.
    if (std::abs(dot) >= 0.999999 && std::abs(data.seg_radius[x] / data.seg_radius[j] - 1.0) <= 1e-6)
      return 0;
    return 2;
  };
  // Entry 1 is the one efld hands to ekscx, so this must run again whenever the source segment
  // changes under the extended kernel.
  dataj.end1_kernel[1] = code(data.end1_link[j], true);
  dataj.end2_kernel[1] = code(data.end2_link[j], false);
}
