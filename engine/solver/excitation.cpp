// Excitation vectors of the moment equations and the currents of a solved
// vector: applied-field and current-slope-discontinuity voltage sources,
// incident plane waves with their ground reflection, the elementary current
// source, and the conversion of a solution into segment current amplitudes
// and patch current components.
#include "solver/excitation.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "blocks.h"
#include "solver/basis.h"
#include "solver/efield.h"
#include "solver/fill.h"
#include "solver/hfield.h"

namespace {

constexpr double two_pi = 6.283185308;
constexpr double inv_eta = 0.002654420938;            // 1/376.73
constexpr double element_field = 59.95800018310547;   // 59.958, single precision widened
constexpr double inv_four_pi = 0.07957747153555701;   // 1/(4 pi)
constexpr double tiny_distance = 1e-30;               // squared distance of a coincident point
constexpr double euler_gamma = 0.5772156649015329;    // Euler's constant
// Reach, in half segments, of the charge that a slope source leaves on an
// arm, less the arm's line constant: four half segments (the two segments
// of the source's own current) at a line constant of 2. Fitted: the reach
// that balances the input power against the radiated power at the apex of a
// V grows with the line constant (2.7 half segments at segments of 12.5
// radii, 10 at 2500). With it a V of 120 degrees or more balances within
// 1 %; a sharper one within 2 % down to 40 degrees and 4 % down to 2 degrees
// while the centres of its two apex segments lie more than eight radii apart,
// and not at all where they come within a few radii.
constexpr double span_base = 2.0;
// Arms folded onto each other (cosine of their angle 1) have no line
// constant; the cosine is held this far below 1.
constexpr double folded_arms = 1e-12;

// 1-based entry i of a vector passed by its first element.
inline cplx& at(cplx* e, int i) { return e[i - 1]; }

// Voltage-source excitation: applied-field sources and slope sources.
void voltage_sources(cplx* e) {
  const int n = data.seg_count;
  const int m = data.patch_count;
  for (int i = 1; i <= n + 2 * m; ++i) at(e, i) = 0.0;
  for (int i = 1; i <= vsorc.applied_src_count; ++i) {
    const int s = vsorc.applied_src_seg[i];
    at(e, s) = -vsorc.applied_src_voltage[i] / (data.wavelength * data.seg_length[s]);
  }
  for (int i = 1; i <= vsorc.slope_src_count; ++i)
    qdsrc(vsorc.slope_src_seg[i], vsorc.slope_src_voltage[i], e);
}

// Incident plane wave (type 1 linear, 2 right, 3 left elliptic) with the
// wave reflected by the ground when there is one.
void plane_wave(double theta, double phi, double eta, double axial_ratio, int type, cplx* e) {
  const double ct = std::cos(theta), st = std::sin(theta);
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double ce = std::cos(eta), se = std::sin(eta);
  const double cr[3] = {ct * cp * ce - sp * se, ct * sp * ce + cp * se, -st * ce};
  const double k[3] = {-st * cp, -st * sp, -ct};
  const double hr[3] = {k[1] * cr[2] - k[2] * cr[1], k[2] * cr[0] - k[0] * cr[2],
                        k[0] * cr[1] - k[1] * cr[0]};
  cplx c[3], h[3];
  double q = 0.0;
  if (type == 2) q = -axial_ratio;
  if (type == 3) q = axial_ratio;
  for (int i = 0; i < 3; ++i) {
    c[i] = cplx(cr[i], q * hr[i]);
    h[i] = cplx(hr[i], -q * cr[i]);
  }
  const bool ground = gnd.ground_terms != 1;
  cplx rv = -1.0, rh = -1.0;
  if (ground && gnd.ground_type != 1) {
    const cplx z = gnd.ground_ratio;
    const cplx w = std::sqrt(1.0 - z * z * st * st);
    rh = (z * ct - w) / (z * ct + w);
    rv = -(ct - z * w) / (ct + z * w);
  }
  const int n = data.seg_count;
  for (int i = 1; i <= n; ++i) {
    const double x = data.seg_x[i], y = data.seg_y[i], zc = data.seg_z[i];
    const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
    const double alpha = -two_pi * (k[0] * x + k[1] * y + k[2] * zc);
    cplx v = -(c[0] * dx + c[1] * dy + c[2] * dz) * std::polar(1.0, alpha);
    if (ground) {
      const cplx p = cp * c[1] - sp * c[0];
      const cplx d = (rh - rv) * p;
      const cplx g[3] = {rv * c[0] - sp * d, rv * c[1] + cp * d, -rv * c[2]};
      const double alpha2 = -two_pi * (k[0] * x + k[1] * y - k[2] * zc);
      v -= (g[0] * dx + g[1] * dy + g[2] * dz) * std::polar(1.0, alpha2);
    }
    at(e, i) = v;
  }
  for (int kp = 1; kp <= data.patch_count; ++kp) {
    const int s = patch_slot(kp);
    const double x = patch_x(s), y = patch_y(s), zc = patch_z(s);
    const double t1[3] = {patch_t1_x(s), patch_t1_y(s), patch_t1_z(s)};
    const double t2[3] = {patch_t2_x(s), patch_t2_y(s), patch_t2_z(s)};
    const double sign = patch_sign(s);
    const double alpha = -two_pi * (k[0] * x + k[1] * y + k[2] * zc);
    const cplx f = std::polar(1.0, alpha) * sign * inv_eta;
    cplx& e1 = at(e, n + 2 * kp - 1);
    cplx& e2 = at(e, n + 2 * kp);
    e1 = (h[0] * t2[0] + h[1] * t2[1] + h[2] * t2[2]) * f;
    e2 = (h[0] * t1[0] + h[1] * t1[1] + h[2] * t1[2]) * f;
    if (ground) {
      const cplx p = cp * h[1] - sp * h[0];
      const cplx d = (rv - rh) * p;
      const cplx g[3] = {-rh * h[0] + sp * d, -rh * h[1] - cp * d, rh * h[2]};
      const double alpha2 = -two_pi * (k[0] * x + k[1] * y - k[2] * zc);
      const cplx f2 = std::polar(1.0, alpha2) * sign * inv_eta;
      e1 += (g[0] * t2[0] + g[1] * t2[1] + g[2] * t2[2]) * f2;
      e2 += (g[0] * t1[0] + g[1] * t1[1] + g[2] * t1[2]) * f2;
    }
  }
}

// Elementary current source at (x0, y0, z0) in wavelengths, oriented by
// alpha and beta (radians), of moment p6 (divided by the wavelength
// squared). An observation point on the source itself gets 0.
void current_element(double x0, double y0, double z0, double alpha, double beta, double p6,
                     cplx* e) {
  const double us[3] = {std::cos(beta) * std::cos(alpha), std::sin(beta) * std::cos(alpha),
                        std::sin(alpha)};
  const double a = element_field * p6;
  const double b = p6 * inv_four_pi;
  const int n = data.seg_count;
  const int m = data.patch_count;
  for (int idx = 1; idx <= n + m; ++idx) {
    const bool patch = idx > n;
    const int s = patch ? patch_slot(idx - n) : idx;
    const double rvec[3] = {data.seg_x[s] - x0, data.seg_y[s] - y0, data.seg_z[s] - z0};
    const double r2 = rvec[0] * rvec[0] + rvec[1] * rvec[1] + rvec[2] * rvec[2];
    if (r2 < tiny_distance) {
      if (patch) {
        at(e, n + 2 * (idx - n) - 1) = 0.0;
        at(e, n + 2 * (idx - n)) = 0.0;
      } else {
        at(e, idx) = 0.0;
      }
      continue;
    }
    const double r = std::sqrt(r2);
    const double rh[3] = {rvec[0] / r, rvec[1] / r, rvec[2] / r};
    const double c = rh[0] * us[0] + rh[1] * us[1] + rh[2] * us[2];
    const double sn = std::sqrt(1.0 - c * c);
    double v[3] = {rh[0] - c * us[0], rh[1] - c * us[1], rh[2] - c * us[2]};
    const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (vl < tiny_distance) {
      v[0] = 1.0;
      v[1] = v[2] = 0.0;
    } else {
      for (double& vi : v) vi /= vl;
    }
    const cplx f = std::polar(1.0, -two_pi * r);
    if (!patch) {
      const cplx er = a * c * f * cplx(1.0 / r2, -1.0 / (two_pi * r2 * r));
      const cplx et =
          (a / 2.0) * sn * f * cplx(1.0 / r2, two_pi / r - 1.0 / (two_pi * r2 * r));
      const cplx eu = c * er - sn * et;
      const cplx ev = sn * er + c * et;
      const double d[3] = {data.seg_dir_x[s], data.seg_dir_y[s], angl.seg_dir_z[s]};
      at(e, idx) = -(ev * (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) +
                     eu * (us[0] * d[0] + us[1] * d[1] + us[2] * d[2]));
    } else {
      const int kp = idx - n;
      const cplx hm = b * f * cplx(1.0 / r2, two_pi / r) * sn * patch_sign(s);
      const double w[3] = {us[1] * v[2] - us[2] * v[1], us[2] * v[0] - us[0] * v[2],
                           us[0] * v[1] - us[1] * v[0]};
      const double t1 = w[0] * patch_t1_x(s) + w[1] * patch_t1_y(s) + w[2] * patch_t1_z(s);
      const double t2 = w[0] * patch_t2_x(s) + w[1] * patch_t2_y(s) + w[2] * patch_t2_z(s);
      at(e, n + 2 * kp - 1) = hm * t2;
      at(e, n + 2 * kp) = hm * t1;
    }
  }
}

// Line constant of one arm at a slope source: ln(h/a) - gamma + (a/h)^2 for
// the segment of half length h and radius a next to the source point. It is
// the constant of the voltage that the solved currents of a straight wire
// carry, measured from their radiated power: it depends on h/a alone (the
// same to 0.3 % for wires of 0.25 to 1.5 wavelengths and radii of 1E-5 to
// 1E-3 wavelength), tends to ln(h/a) - gamma on thin wires (the form
// ln(2/(beta a)) - gamma of the charge-potential relation at beta = 2/h, as
// the basis functions take it at beta = k), and the term (a/h)^2 is its
// remainder (power balanced within 0.3 % for segments of ten radii or more).
double arm_line_constant(int m) {
  const double h = 0.5 * data.seg_length[m];
  const double q = data.seg_radius[m] / h;
  return -std::log(q) - euler_gamma + q * q;
}

// Local line constant of the two arms that meet at end 1 of segment s:
// the mean of the arms' own constants, less the potential that the charge
// of one arm, over the two segments that the source's current spans, sets
// at the match point of the other, above that of a straight wire. Arms at
// an angle couple more strongly and lower it. A free end or a patch joint
// has no second arm; a ground end has the image of s as its second arm.
double slope_line_constant(int s, int end1_link) {
  const double own = arm_line_constant(s);
  const double ds[3] = {data.seg_dir_x[s], data.seg_dir_y[s], angl.seg_dir_z[s]};
  double other = own;
  double away[3];  // direction of the other arm, pointing away from the source point
  if (end1_link == s) {
    away[0] = ds[0], away[1] = ds[1], away[2] = -ds[2];
  } else if (end1_link != 0 && std::abs(end1_link) <= data.seg_count) {
    const int m = std::abs(end1_link);
    const double sign = end1_link > 0 ? -1.0 : 1.0;  // +m: end 2 of m meets the source point
    away[0] = sign * data.seg_dir_x[m], away[1] = sign * data.seg_dir_y[m];
    away[2] = sign * angl.seg_dir_z[m];
    other = arm_line_constant(m);
  } else {
    return own;
  }
  double c = away[0] * ds[0] + away[1] * ds[1] + away[2] * ds[2];  // cos of the arms' angle
  c = std::min(c, 1.0 - folded_arms);
  const double mean = 0.5 * (own + other);
  // The source's current lies on s; at a step of radius the basis functions
  // leave the charges of the two arms in the ratio of their junction
  // constants, and the jump that gives the arms equal and opposite charges
  // is the larger by that share.
  const double bs = junction_charge_constant(s);
  const double bo = end1_link == s ? bs : junction_charge_constant(std::abs(end1_link));
  const double share = 2.0 * bs / (bs + bo);
  // Reach of the arm's charge in half segments: the two segments of the
  // source's own current, and further the thinner the wire.
  const double r = span_base + mean;
  // Potential of a line charge of length r at unit distance from its end,
  // at the angle of the arms, and on a straight wire.
  const double bent = std::log((r - c + std::sqrt(r * r - 2.0 * r * c + 1.0)) / (1.0 - c));
  const double straight = std::log(1.0 + r);
  return (mean - 0.5 * (bent - straight)) * share;
}

}  // namespace

// Source current factor of a slope source of voltage v on segment s: the
// voltage across end 1 of s sets the jump of the current's slope there
// through the local line constant of the two arms; leaves the components
// of the basis function centred on s (without its free-end term at end 1)
// in segj.
cplx slope_source_factor(int s, cplx v) {
  const int saved = data.end1_link[s];
  data.end1_link[s] = 0;
  tbf(s, 0);
  data.end1_link[s] = saved;
  const int j = segj.bf_count;
  const double h = 0.5 * data.seg_length[s];
  const double shape = segj.bf_sin_coef[j] * std::cos(two_pi * h) +
                       segj.bf_cos_coef[j] * std::sin(two_pi * h);
  return cplx(0.0, -0.01666666667) * v /
         (slope_line_constant(s, saved) * shape * data.wavelength);
}

void qdsrc(int s, cplx v, cplx* e) {
  const cplx c = slope_source_factor(s, v);
  const int used = ++vsorc.slope_used_count;
  vsorc.slope_used_voltage[used] = v;
  vsorc.slope_used_seg[used] = s;
  const int n = data.seg_count;
  // The components are copied: the field kernels may use segj themselves.
  const int count = segj.bf_count;
  int comp_seg[max_bf_components];
  double comp_const[max_bf_components], comp_sin[max_bf_components], comp_cos[max_bf_components];
  for (int j = 1; j <= count; ++j) {
    comp_seg[j - 1] = segj.bf_segment[j];
    comp_const[j - 1] = segj.bf_const_coef[j];
    comp_sin[j - 1] = segj.bf_sin_coef[j];
    comp_cos[j - 1] = segj.bf_cos_coef[j];
  }
  for (int j = 0; j < count; ++j) {
    const int m = comp_seg[j];
    load_wire_source(m);
    if (dataj.extended_kernel != 0) kernel_end_codes(m);
    for (int i = 1; i <= n; ++i) {
      efld(data.seg_x[i], data.seg_y[i], data.seg_z[i], data.seg_radius[i], i - m);
      const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
      const cplx ek =
          dataj.field_const_x * dx + dataj.field_const_y * dy + dataj.field_const_z * dz;
      const cplx es = dataj.field_sin_x * dx + dataj.field_sin_y * dy + dataj.field_sin_z * dz;
      const cplx ec = dataj.field_cos_x * dx + dataj.field_cos_y * dy + dataj.field_cos_z * dz;
      at(e, i) -= c * (comp_const[j] * ek + comp_sin[j] * es + comp_cos[j] * ec);
    }
    for (int k = 1; k <= data.patch_count; ++k) {
      const int ps = patch_slot(k);
      hsfld(patch_x(ps), patch_y(ps), patch_z(ps), 0.0);
      const cplx hx = comp_const[j] * dataj.field_const_x + comp_sin[j] * dataj.field_sin_x +
                      comp_cos[j] * dataj.field_cos_x;
      const cplx hy = comp_const[j] * dataj.field_const_y + comp_sin[j] * dataj.field_sin_y +
                      comp_cos[j] * dataj.field_cos_y;
      const cplx hz = comp_const[j] * dataj.field_const_z + comp_sin[j] * dataj.field_sin_z +
                      comp_cos[j] * dataj.field_cos_z;
      const double sign = patch_sign(ps);
      at(e, n + 2 * k - 1) +=
          c * (hx * patch_t2_x(ps) + hy * patch_t2_y(ps) + hz * patch_t2_z(ps)) * sign;
      at(e, n + 2 * k) +=
          c * (hx * patch_t1_x(ps) + hy * patch_t1_y(ps) + hz * patch_t1_z(ps)) * sign;
    }
    if (zload.load_count > 0 || zload.ngf_load_count > 0)
      at(e, m) += c * zload.load_impedance[m] * (comp_const[j] + comp_cos[j]);
  }
}

void etmns(double p1, double p2, double p3, double p4, double p5, double p6, int type,
           cplx* e) {
  vsorc.slope_used_count = 0;
  if (type < 1 || type == 5) {
    voltage_sources(e);
  } else if (type <= 3) {
    plane_wave(p1, p2, p3, p6, type, e);
  } else {
    current_element(p1, p2, p3, p4, p5, p6, e);
  }
}

void cabc(cplx* e) {
  const int n = data.seg_count;
  if (n > 0) {
    for (int i = 1; i <= n; ++i) {
      crnt.amp_const_re[i] = crnt.amp_const_im[i] = 0.0;
      crnt.amp_sin_re[i] = crnt.amp_sin_im[i] = 0.0;
      crnt.amp_cos_re[i] = crnt.amp_cos_im[i] = 0.0;
    }
    // Adds a times the components now in segj to the amplitudes.
    auto add_components = [](cplx a) {
      for (int j = 1; j <= segj.bf_count; ++j) {
        const int m = segj.bf_segment[j];
        const cplx ac = a * segj.bf_const_coef[j];
        const cplx as = a * segj.bf_sin_coef[j];
        const cplx ak = a * segj.bf_cos_coef[j];
        crnt.amp_const_re[m] += ac.real();
        crnt.amp_const_im[m] += ac.imag();
        crnt.amp_sin_re[m] += as.real();
        crnt.amp_sin_im[m] += as.imag();
        crnt.amp_cos_re[m] += ak.real();
        crnt.amp_cos_im[m] += ak.imag();
      }
    };
    for (int i = 1; i <= n; ++i) {
      const cplx a = at(e, i);
      tbf(i, 1);
      add_components(a);
    }
    for (int k = 1; k <= vsorc.slope_used_count; ++k) {
      const cplx c = slope_source_factor(vsorc.slope_used_seg[k], vsorc.slope_used_voltage[k]);
      add_components(c);
    }
    for (int i = 1; i <= n; ++i)
      at(e, i) = cplx(crnt.amp_const_re[i] + crnt.amp_cos_re[i],
                      crnt.amp_const_im[i] + crnt.amp_cos_im[i]);
  }
  for (int k = data.patch_count; k >= 1; --k) {
    const int s = patch_slot(k);
    const cplx u1 = at(e, n + 2 * k - 1);
    const cplx u2 = at(e, n + 2 * k);
    at(e, n + 3 * k - 2) = patch_t1_x(s) * u1 + patch_t2_x(s) * u2;
    at(e, n + 3 * k - 1) = patch_t1_y(s) * u1 + patch_t2_y(s) * u2;
    at(e, n + 3 * k) = patch_t1_z(s) * u1 + patch_t2_z(s) * u2;
  }
}
