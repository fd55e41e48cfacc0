// Radiation patterns of the present solution: the far-zone field of the
// wire and patch currents in one direction over free space, a perfect or a
// reflecting ground (with a cliff into a second medium and a radial-wire
// screen), the fields at a point near the ground, and the pattern request of
// an RP card with its table, average gain, normalised gain table and plot
// records.
#include "solver/patterns.h"

#include <cmath>
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "solver/factor.h"
#include "solver/ground_kernel.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
constexpr int plot_unit = 8;
constexpr double pi = 3.141592654;
constexpr double two_pi = 6.283185308;
constexpr double four_pi = 12.566370616;
constexpr double inv_pi = 0.31830988614222805;
constexpr double inv_two_pi = 0.15915494307111402;
constexpr double deg_to_rad = 0.01745329252;
constexpr double rad_to_deg = 57.29577951;
constexpr double half_pi = 1.570796327;
constexpr double eta0 = 376.7300109863281;           // 376.73, single precision widened
constexpr double element_power = 394.510009765625;   // 394.51, single precision widened
constexpr double sigma_factor = 59.959999084472656;  // 59.96, single precision widened
constexpr double horizon = 90.01000213623047;        // 90.01, single precision widened
constexpr double patch_field = 188.36500549316406;   // 188.365, single precision widened
constexpr double wire_field = 29.97922085;           // far-field factor of the wire currents
constexpr double small_angle = 1.0E-7;               // series forms of the segment integral
constexpr double small_field = 1.0E-20;
constexpr double near_ground_ratio = 0.5;            // largest ground ratio of the surface wave
constexpr double far_distance = 100000.0;            // surface wave ignored beyond (wavelengths)

const char* const head_text[18] = {"    - ", "POWER ", "- DIRE", "CTIVE ", " MAJOR", " MINOR",
                                   " VERT.", " HOR. ", " MAJOR", " AXIS ", " MINOR", " AXIS ",
                                   "   VER", "TICAL ", " HORIZ", "ONTAL ", "      ", "TOTAL "};

// Normalised gains of the present request and the direction of each.
double stored_theta[slot_limit4];
double stored_phi[slot_limit4];

// Reflection coefficients of a ground of ratio z at cos theta ct, sin theta st.
void reflection(cplx z, double ct, double st, cplx& rv, cplx& rh) {
  const cplx s = std::sqrt(1.0 - z * z * st * st);
  rv = -(ct - z * s) / (ct + z * s);
  rh = (z * ct - s) / (z * ct + s);
}

// Integral of the current of segment i along its length against the phase
// of a ray whose direction cosine along the segment is -omega.
cplx segment_integral(int i, double omega) {
  const double el = pi * data.seg_length[i];
  const double u = omega * el;
  const double a = std::fabs(omega) < small_angle ? el * (2.0 - omega * omega * el * el / 3.0)
                                                  : 2.0 * std::sin(u) / omega;
  const double sp = el + u, sm = el - u;
  const double f2 = std::fabs(sp) < small_angle ? 1.0 - sp * sp / 6.0 : std::sin(sp) / sp;
  const double f1 = std::fabs(sm) < small_angle ? 1.0 - sm * sm / 6.0 : std::sin(sm) / sm;
  const double b = (f1 - f2) * el;
  const double c = (f1 + f2) * el;
  const cplx ia(crnt.amp_const_re[i], crnt.amp_const_im[i]);
  const cplx ib(crnt.amp_sin_re[i], crnt.amp_sin_im[i]);
  const cplx ic(crnt.amp_cos_re[i], crnt.amp_cos_im[i]);
  return a * ia - cplx(0.0, b) * ib + c * ic;
}

// The term T of the far-field sums: the integral of segment i along
// direction (rx, ry, rz) with the phase of its centre. sign is +1 for the
// segment, -1 for its image.
cplx segment_term(int i, double rx, double ry, double rz, double sign) {
  const double omega =
      -(rx * data.seg_dir_x[i] + ry * data.seg_dir_y[i] + sign * rz * angl.seg_dir_z[i]);
  const double arg =
      two_pi * (rx * data.seg_x[i] + ry * data.seg_y[i] + sign * rz * data.seg_z[i]);
  return segment_integral(i, omega) * std::polar(1.0, arg);
}

}  // namespace

void fflds(double rx, double ry, double rz, const cplx* currents, cplx& ex, cplx& ey,
           cplx& ez) {
  ex = ey = ez = 0.0;
  for (int k = 1; k <= data.patch_count; ++k) {
    const int s = patch_slot(k);
    const double arg = two_pi * (rx * patch_x(s) + ry * patch_y(s) + rz * patch_z(s));
    const cplx f = patch_area(s) * std::polar(1.0, arg);
    ex += f * currents[3 * k - 3];
    ey += f * currents[3 * k - 2];
    ez += f * currents[3 * k - 1];
  }
  const cplx t = rx * ex + ry * ey + rz * ez;
  const cplx j188(0.0, patch_field);
  ex = (rx * t - ex) * j188;
  ey = (ry * t - ey) * j188;
  ez = (rz * t - ez) * j188;
}

void ffld(double theta, double phi, cplx& eth, cplx& eph) {
  const double st = std::sin(theta), ct = std::cos(theta);
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double rx = st * cp, ry = st * sp, rz = ct;
  const double thx = ct * cp, thy = ct * sp, thz = -st;
  const double phx = -sp, phy = cp;
  const bool ground = gnd.ground_terms == 2;
  const int mode = gnd.far_field_mode;
  cplx rv = -1.0, rh = -1.0;
  if (ground && gnd.ground_type != 1) reflection(gnd.ground_ratio, ct, st, rv, rh);
  cplx wx = 0.0, wy = 0.0, wz = 0.0;
  const int n = data.seg_count;
  if (n > 0) {
    cplx dx = 0.0, dy = 0.0, dz = 0.0;
    for (int i = 1; i <= n; ++i) {
      const cplx t = segment_term(i, rx, ry, rz, 1.0);
      dx += t * data.seg_dir_x[i];
      dy += t * data.seg_dir_y[i];
      dz += t * angl.seg_dir_z[i];
    }
    if (ground && mode <= 1) {
      cplx ix = 0.0, iy = 0.0, iz = 0.0;
      for (int i = 1; i <= n; ++i) {
        const cplx t = segment_term(i, rx, ry, rz, -1.0);
        ix += t * data.seg_dir_x[i];
        iy += t * data.seg_dir_y[i];
        iz += t * angl.seg_dir_z[i];
      }
      const cplx u = (rh - rv) * (phx * ix + phy * iy);
      wx = rv * ix + phx * u;
      wy = rv * iy + phy * u;
      wz = -rv * iz;
    } else if (ground) {
      // Each image ray meets the ground at its own point: the screen, the
      // first or the second medium decides its reflection.
      cplx rv2 = rv, rh2 = rh;
      double cliff_phase = 0.0;
      if (mode != 4) {
        if (gnd.ground_type != 1) reflection(gnd.ground2_ratio, ct, st, rv2, rh2);
        cliff_phase = -ct * gnd.cliff_height * four_pi;
      }
      const double tt = std::tan(theta);
      for (int i = 1; i <= n; ++i) {
        cplx t = segment_term(i, rx, ry, rz, -1.0);
        const double xp = data.seg_x[i] + data.seg_z[i] * tt * cp;
        const double yp = data.seg_y[i] + data.seg_z[i] * tt * sp;
        const double rhop = std::sqrt(xp * xp + yp * yp);
        cplx cv = rv, ch = rh;
        if (mode >= 4 && rhop <= gnd.screen_radius) {
          const double tr = gnd.screen_ref_radius;
          cplx zs = gnd.screen_factor * (rhop + tr) * std::log((rhop + tr) / tr);
          zs = zs * gnd.ground_ratio / (eta0 * gnd.ground_ratio + zs);
          reflection(zs, ct, st, cv, ch);
        } else if (mode != 4) {
          const double edge = (mode == 2 || mode == 5) ? xp : rhop;
          if (edge >= gnd.cliff_distance) {
            cv = rv2;
            ch = rh2;
            t *= std::polar(1.0, cliff_phase);
          }
        }
        const cplx tx = t * data.seg_dir_x[i], ty = t * data.seg_dir_y[i],
                   tz = t * angl.seg_dir_z[i];
        const cplx u = (ch - cv) * (phx * tx + phy * ty);
        wx += cv * tx + phx * u;
        wy += cv * ty + phy * u;
        wz -= cv * tz;
      }
    }
    wx += dx;
    wy += dy;
    wz += dz;
  }
  const cplx jw(0.0, -wire_field);
  if (data.patch_count <= 0) {
    eth = jw * (thx * wx + thy * wy + thz * wz);
    eph = jw * (phx * wx + phy * wy);
    return;
  }
  const cplx* currents = crnt.solution_vector.from(n + 1);
  cplx ex, ey, ez;
  fflds(rx, ry, rz, currents, ex, ey, ez);
  if (ground) {
    cplx gx, gy, gz;
    fflds(rx, ry, -rz, currents, gx, gy, gz);
    cplx pv = -1.0, ph = -1.0;
    if (gnd.ground_type != 1) reflection(gnd.ground_ratio, ct, st, pv, ph);
    const cplx u = (ph - pv) * (phx * gx + phy * gy);
    ex += pv * gx + phx * u;
    ey += pv * gy + phy * u;
    ez -= pv * gz;
  }
  ex += jw * wx;
  ey += jw * wy;
  ez += jw * wz;
  eth = thx * ex + thy * ey + thz * ez;
  eph = phx * ex + phy * ey;
}

void gfld(double rho, double phi, double z, cplx& eth, cplx& eph, cplx& erd, cplx ratio,
          int terms) {
  const double r = std::sqrt(rho * rho + z * z);
  if (terms == 1 || std::abs(ratio) > near_ground_ratio || r > far_distance) {
    const double theta = z < 1.0E-20 ? half_pi : std::atan(rho / z);
    ffld(theta, phi, eth, eph);
    const cplx f = std::polar(1.0, -two_pi * r) / r;
    eth *= f;
    eph *= f;
    erd = 0.0;
    return;
  }
  gwav.gw_ratio = ratio;
  gwav.gw_ratio_sq = ratio * ratio;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double x0 = rho * cp, y0 = rho * sp;
  cplx wx = 0.0, wy = 0.0, wz = 0.0;
  for (int i = 1; i <= data.seg_count; ++i) {
    const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
    const double xs = x0 - data.seg_x[i], ys = y0 - data.seg_y[i];
    const double rhos = std::sqrt(xs * xs + ys * ys);
    double rux = 1.0, ruy = 0.0;
    if (rhos >= 1.0E-6) {
      rux = xs / rhos;
      ruy = ys / rhos;
    }
    double c = 1.0 - dz * dz;
    double cph, sph;
    if (c < 1.0E-6) {
      cph = rux;
      sph = ruy;
    } else {
      c = std::sqrt(c);
      const double cx = dx / c, cy = dy / c;
      cph = cx * rux + cy * ruy;
      sph = cx * ruy - cy * rux;
    }
    for (int pass = 1; pass <= 2; ++pass) {
      const double sign = pass == 1 ? 1.0 : -1.0;
      const double zp = z - sign * data.seg_z[i];
      const double d = std::sqrt(zp * zp + rhos * rhos);
      const double qx = xs / d, qy = ys / d, qz = zp / d;
      // The far-field segment term along the ray from the segment (or its
      // image) to the point.
      const cplx value = segment_term(i, qx, qy, qz, sign) * inv_two_pi;
      if (pass == 1) {
        gwav.gw_direct_phasor = value;
        gwav.gw_direct_dist = d;
        gwav.gw_height_diff = zp;
      } else {
        gwav.gw_image_phasor = value;
        gwav.gw_image_dist = d;
        gwav.gw_height_sum = zp;
      }
    }
    cplx erv, ezv, erh, ezh, eph_h;
    gwave(erv, ezv, erh, ezh, eph_h);
    erh = cph * c * erh + dz * erv;
    eph_h = sph * c * eph_h;
    ezh = cph * c * ezh + dz * ezv;
    wx += rux * erh - ruy * eph_h;
    wy += ruy * erh + rux * eph_h;
    wz += ezh;
  }
  const cplx f = std::polar(1.0, -two_pi * r);
  wx *= f;
  wy *= f;
  wz *= f;
  eth = (z / r) * (cp * wx + sp * wy) - (rho / r) * wz;
  eph = -sp * wx + cp * wy;
  erd = (rho * cp / r) * wx + (rho * sp / r) * wy + (z / r) * wz;
}

namespace {

// Far-field ground parameters of a cliff or a radial screen.
void ground_parameters(int mode) {
  wlist(listing_unit, "(/,/,/,31X,'- - - FAR FIELD GROUND PARAMETERS - - -',/,/)");
  if (mode >= 4) {
    wlist(listing_unit,
          "(40X,'RADIAL WIRE GROUND SCREEN',/,40X,I5,' WIRES',/,40X,'WIRE LENGTH=',F8.2,"
          "' METERS',/,40X,'WIRE RADIUS=',1P,E10.3,' METERS')",
          {gnd.radial_count, save.screen_length_m, save.screen_wire_radius_m});
    if (mode == 4) return;
  }
  const double wl = data.wavelength;
  gnd.cliff_distance = fpat.cliff_dist_m / wl;
  gnd.cliff_height = fpat.cliff_height_m / wl;
  const cplx eps(fpat.ground2_eps, -fpat.ground2_sigma * wl * sigma_factor);
  gnd.ground2_ratio = std::sqrt(1.0 / eps);
  const char* kind = (mode == 2 || mode == 5) ? "LINEAR" : "CIRCLE";
  wlist(listing_unit,
        "(40X,A6,' CLIFF',/,40X,'EDGE DISTANCE=',F9.2,' METERS',/,40X,'HEIGHT=',F8.2,"
        "' METERS',/,40X,'SECOND MEDIUM -',/,40X,'RELATIVE DIELECTRIC CONST.=',F7.3,/,40X,"
        "'CONDUCTIVITY=',1P,E10.3,' MHOS')",
        {kind, fpat.cliff_dist_m, fpat.cliff_height_m, fpat.ground2_eps, fpat.ground2_sigma});
}

// Edges of the averaging cell of a value v with step h (first and last
// values keep their own edge).
void cell_edges(double v, double h, bool first, bool last, double& lo, double& hi) {
  lo = first ? v : v - 0.5 * h;
  hi = last ? v : v + 0.5 * h;
}

// Squared magnitudes t and f and phases (degrees) of E-theta and E-phi,
// and the polarisation ellipse they span: major and minor powers, axial
// ratio, tilt (degrees) and sense.
struct polarization {
  double t, f, tphase, fphase, major, minor, axial, tilt;
  const char* sense;
};

// The polarisation of the field (eth, eph).
polarization polarization_of(cplx eth, cplx eph) {
  polarization p{std::norm(eth), std::norm(eph), cang(eth), cang(eph), 0.0, 0.0, 0.0, 0.0,
                 "      "};
  if (p.t <= small_field && p.f <= small_field) return p;
  const double tmag = std::abs(eth), fmag = std::abs(eph);
  const double tphase = p.tphase, fphase = p.fphase;
  double delta = fphase - tphase;
  const double alt = fphase >= 0.0 ? delta - 360.0 : delta + 360.0;
  if (std::fabs(alt) < std::fabs(delta)) delta = alt;
  const double a = p.t - p.f;
  const double b = 2.0 * tmag * fmag * std::cos(delta * deg_to_rad);
  const double tau = 0.5 * atgn2(b, a);
  const double s = std::sin(tau), c = std::cos(tau);
  p.major = p.t - a * s * s + b * s * c;
  p.minor = p.f + a * s * s - b * s * c;
  if (p.major < 0.0) p.major = 0.0;
  if (p.minor < 0.0) p.minor = 0.0;
  p.axial = p.major > 0.0 ? std::sqrt(p.minor / p.major) : 0.0;
  p.tilt = tau * rad_to_deg;
  if (p.axial <= 1.0E-5)
    p.sense = "LINEAR";
  else
    p.sense = delta <= 0.0 ? "RIGHT " : "LEFT  ";
  return p;
}

// Stores the gain that the normalisation digit selects for the direction
// (theta, phi) as entry count + 1 of the normalised table and keeps the
// largest; only the first 4L gains are kept, and count stops there.
void store_gain(int& count, double& largest, double theta, double phi, double gmajor,
                double gminor, double gvert, double ghor, double gtotal) {
  if (count >= slot_limit4) return;
  ++count;
  double gn = gmajor;
  switch (fpat.normalize_mode) {
    case 2: gn = gminor; break;
    case 3: gn = gvert; break;
    case 4: gn = ghor; break;
    case 5: gn = gtotal; break;
    default: break;
  }
  scratch_real(count) = gn;
  stored_theta[count - 1] = theta;
  stored_phi[count - 1] = phi;
  if (gn > largest) largest = gn;
}

// The normalised gain table of the t stored entries (at most 4L).
void normalized_table(int t, double largest) {
  const double nf = std::fabs(fpat.gain_norm) > small_field ? fpat.gain_norm : largest;
  // Normalisation digits above 5 store the major-axis gain and head the
  // table as such; so does a negative digit (of a negative option field),
  // which stores nothing, instead of a text before the table's first.
  const int mode = fpat.normalize_mode;
  const int kind = mode >= 1 && mode <= 5 ? mode : 1;
  wlist(listing_unit,
        "(/,/,37X,'- - - - NORMALIZED GAIN - - - -',/,/,37X,2A6,'GAIN',/,38X,"
        "'NORMALIZATION FACTOR =',F9.2,' DB',/,/,3(4X,'- - ANGLES - -',6X,'GAIN',7X),/,"
        "3(4X,'THETA',5X,'PHI',8X,'DB',8X),/,3(3X,'DEGREES',2X,'DEGREES',16X))",
        {head_text[2 * kind + 6], head_text[2 * kind + 7], nf});
  const int rows = (t + 2) / 3;
  const int e = 3 * rows - t;
  for (int i = 1; i <= rows; ++i) {
    int entries[3] = {i, rows + i, (e == 2 ? 2 * rows - 1 : 2 * rows) + i};
    int columns = 3;
    if (i == rows && e == 2) columns = 1;
    if (i == rows && e == 1) columns = 2;
    LValue values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < columns; ++c) {
      const int k = entries[c];
      values[3 * c] = stored_theta[k - 1];
      values[3 * c + 1] = stored_phi[k - 1];
      values[3 * c + 2] = scratch_real(k) - nf;
    }
    wlist(listing_unit, "(3(1X,2F9.2,1X,F9.2,6X))",
          std::span<const LValue>(values, static_cast<std::size_t>(3 * columns)));
  }
}

}  // namespace

void rdpat() {
  const int mode = gnd.far_field_mode;
  const double wl = data.wavelength;
  if (mode >= 2 && mode <= 6) ground_parameters(mode);
  double range_factor = 1.0, range_phase = 0.0;
  const bool ranged = fpat.pattern_range >= small_field;
  double power_factor = 0.0, gain_factor = 0.0;
  if (mode == 1) {
    wlist(listing_unit,
          "(/,/,/,28X,' - - - RADIATED FIELDS NEAR GROUND - - -',/,/,8X,'- - - LOCATION - - -',"
          "10X,'- - E(THETA) - -',8X,'- - E(PHI) - -',8X,'- - E(RADIAL) - -',/,7X,'RHO',6X,"
          "'PHI',9X,'Z',12X,'MAG',6X,'PHASE',9X,'MAG',6X,'PHASE',9X,'MAG',6X,'PHASE',/,5X,"
          "'METERS',3X,'DEGREES',4X,'METERS',8X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,"
          "'DEGREES',6X,'VOLTS/M',3X,'DEGREES',/)");
  } else {
    wlist(listing_unit, "(/,/,/,48X,'- - - RADIATION PATTERNS - - -')");
    if (ranged) {
      range_factor = 1.0 / fpat.pattern_range;
      const double q = fpat.pattern_range / wl;
      range_phase = -360.0 * (q - std::trunc(q));
      wlist(listing_unit,
            "(54X,'RANGE=',1P,E13.6,' METERS',/,54X,'EXP(-JKR)/R=',E12.5,' AT PHASE',0P,F7.2,"
            "' DEGREES',/)",
            {fpat.pattern_range, range_factor, range_phase});
    }
    const int g = 2 * fpat.gain_directive + 1;
    const int a = 2 * fpat.axis_mode + 1;
    wlist(listing_unit,
          "(/,2X,'- - ANGLES - -',7X,2A6,'GAINS -',7X,'- - - POLARIZATION - - -',4X,"
          "'- - - E(THETA) - - -',4X,'- - - E(PHI) - - -',/,2X,'THETA',5X,'PHI',7X,A6,2X,A6,"
          "3X,'TOTAL',6X,'AXIAL',5X,'TILT',3X,'SENSE',2(5X,'MAGNITUDE',4X,'PHASE '),/,"
          "2(1X,'DEGREES',1X),3(6X,'DB'),8X,'RATIO',5X,'DEG.',8X,2(6X,'VOLTS/M',4X,'DEGREES'))",
          {head_text[g - 1], head_text[g], head_text[a + 3], head_text[a + 4]});
    // Voltage sources (types 0 and 5, and the negative types that also store
    // a slope source) and the current element are gains against their input
    // power; plane waves against the incident field.
    const int type = fpat.excitation_type;
    if (type <= 0 || type == 5 || type == 4) {
      if (type == 4)
        fpat.pattern_input_power =
            fpat.excitation_extra * fpat.excitation_extra * element_power / (wl * wl);
      const double pin = fpat.pattern_input_power;
      power_factor = 2.0 * pi * wl * wl / (eta0 * pin);
      gain_factor = power_factor;
      if (fpat.gain_directive == 1)
        gain_factor = power_factor * pin / (pin - fpat.structure_loss - fpat.pattern_network_loss);
    } else {
      power_factor = four_pi / (1.0 + fpat.excitation_extra * fpat.excitation_extra);
      gain_factor = power_factor;
    }
  }

  int count = 0;
  double largest = -1.0E10;
  double average_sum = 0.0;
  const double dth = fpat.theta_step * deg_to_rad;
  const double dph = fpat.phi_step * deg_to_rad;
  double phi = fpat.phi_start - fpat.phi_step;
  // The counters are wider than the counts, so that a count of the largest
  // integer ends its loop.
  for (long long ip = 1; ip <= fpat.phi_count; ++ip) {
    phi += fpat.phi_step;
    double theta = fpat.theta_start - fpat.theta_step;
    bool any_row = false;  // every phi runs through the same thetas
    for (long long it = 1; it <= fpat.theta_count; ++it) {
      theta += fpat.theta_step;
      if (gnd.ground_terms == 2 && theta > horizon && mode != 1) {
        // Below the horizon: no row. Theta does not come back above it
        // unless its step is negative.
        if (fpat.theta_step >= 0.0) break;
        continue;
      }
      any_row = true;
      if (mode == 1) {
        cplx eth, eph, erd;
        gfld(fpat.pattern_range / wl, phi * deg_to_rad, theta / wl, eth, eph, erd,
             gnd.ground_ratio, gnd.ground_terms);
        const double emag[3] = {std::abs(eth), std::abs(eph), safe_abs(erd)};
        if (!all_finite({phi, theta, emag[0], emag[1], emag[2]}) || !is_finite(eth) ||
            !is_finite(eph) || !is_finite(erd))
          not_finite_stop("RADIATED FIELD NEAR GROUND IS");
        wlist(listing_unit,
              "(3X,F9.2,2X,F7.2,2X,F9.2,1X,3(3X,1P,E11.4,2X,0P,F7.2))",
              {fpat.pattern_range, phi, theta, emag[0], cang(eth), emag[1], cang(eph), emag[2],
               cang(erd)});
        if (fpat.normalize_mode >= 1) {
          // The normalised table of the fields near the ground: their
          // strengths in dB, the total with the radial field.
          const polarization p = polarization_of(eth, eph);
          const double er = std::norm(erd);
          const double g[5] = {db10(p.major), db10(p.minor), db10(p.t), db10(p.f),
                               db10(p.t + p.f + er)};
          if (!all_finite({g[0], g[1], g[2], g[3], g[4]}))
            not_finite_stop("RADIATED FIELD NEAR GROUND IS");
          store_gain(count, largest, theta, phi, g[0], g[1], g[2], g[3], g[4]);
        }
        continue;
      }
      cplx eth, eph;
      ffld(theta * deg_to_rad, phi * deg_to_rad, eth, eph);
      const polarization p = polarization_of(eth, eph);
      const double t = p.t, f = p.f;
      const double tmag = std::abs(eth), fmag = std::abs(eph);
      double tphase = p.tphase, fphase = p.fphase;
      const double axial = p.axial, tilt = p.tilt;
      const char* sense = p.sense;
      const double gmajor = db10(gain_factor * p.major);
      const double gminor = db10(gain_factor * p.minor);
      const double gvert = db10(gain_factor * t);
      const double ghor = db10(gain_factor * f);
      const double gtotal = db10(gain_factor * (t + f));
      // Checked before anything is kept: the average and the normalised
      // table take them without rows.
      if (!all_finite({theta, phi, gmajor, gminor, gvert, ghor, gtotal, tmag, fmag, axial, tilt}))
        not_finite_stop("RADIATION PATTERN IS");
      if (fpat.normalize_mode >= 1)
        store_gain(count, largest, theta, phi, gmajor, gminor, gvert, ghor, gtotal);
      if (fpat.average_mode != 0) {
        double lo, hi;
        cell_edges(theta * deg_to_rad, dth, it == 1, it == fpat.theta_count, lo, hi);
        double w = std::fabs((std::cos(lo) - std::cos(hi)) * dph);
        if (ip == 1 || ip == fpat.phi_count) w *= 0.5;
        average_sum += w * power_factor * (t + f);
        if (fpat.average_mode == 2) continue;
      }
      const double g1 = fpat.axis_mode == 1 ? gvert : gmajor;
      const double g2 = fpat.axis_mode == 1 ? ghor : gminor;
      double tm = tmag * wl, fm = fmag * wl;
      if (ranged) {
        tm *= range_factor;
        fm *= range_factor;
        tphase += range_phase;
        fphase += range_phase;
      }
      if (!all_finite({tm, fm})) not_finite_stop("RADIATION PATTERN IS");
      wlist(listing_unit,
            "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2))",
            {theta, phi, g1, g2, gtotal, axial, tilt, sense, tm, tphase, fm, fphase});
      if (plot.plot_kind == 3 && (plot.plot_form == 1 || plot.plot_form == 2)) {
        const double abscissa = plot.plot_form == 1 ? theta : phi;
        if (plot.plot_component == 1) unit_write_free(plot_unit, {abscissa, tm, tphase});
        if (plot.plot_component == 2) unit_write_free(plot_unit, {abscissa, fm, fphase});
        if (plot.plot_column >= 1 && plot.plot_column <= 3) {
          const double gain = plot.plot_column == 1 ? g1 : plot.plot_column == 2 ? g2 : gtotal;
          unit_write_free(plot_unit, {abscissa, gain});
        }
      }
    }
    // No theta of this phi lies above the horizon: none of any other does.
    if (!any_row) break;
  }
  if (fpat.average_mode != 0 && mode != 1) {
    const double th1 = fpat.theta_start * deg_to_rad;
    const double th2 = (fpat.theta_start + (fpat.theta_count - 1) * fpat.theta_step) * deg_to_rad;
    const double solid = std::fabs(dph * (fpat.phi_count - 1) * (std::cos(th1) - std::cos(th2)));
    // Over no solid angle (a step of zero) there is no average.
    if (!all_finite({average_sum / solid, solid})) not_finite_stop("AVERAGE POWER GAIN IS");
    wlist(listing_unit,
          "(/,/,3X,'AVERAGE POWER GAIN=',1P,E12.5,7X,'SOLID ANGLE USED IN AVERAGING=(',0P,"
          "F7.4,')*PI STERADIANS.',/,/)",
          {average_sum / solid, solid * inv_pi});
  }
  if (fpat.normalize_mode != 0) normalized_table(count, largest);
}
