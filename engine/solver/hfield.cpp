// Magnetic field of a wire segment: hsfld with its image over a perfect or
// reflecting ground, the filament field hsflx (closed-form sine and cosine
// terms, integrated constant term) and the integral hfk of its integrand gh.
#include "solver/hfield.h"

#include <cmath>
#include <complex>

#include "blocks.h"
#include "solver/efield.h"

namespace {

constexpr cplx jay{0.0, 1.0};  // the imaginary unit
constexpr double four_pi = 12.566370616;
constexpr double inv_eight_pi = 0.03978873577094479;  // 1 / 25.13274123
constexpr double eta = 376.730010986328125;           // 376.73 held in single precision

}  // namespace

// Takes its geometry from tmh, which hfk sets first. r is k times distance and must not be zero;
// hsflx ensures this by returning early near the axis.
void gh(double t, double& fr, double& fi) {
  const double d = t - tmh.hkernel_axial;
  const double r2 = d * d + tmh.hkernel_radial_sq;
  const double r = std::sqrt(r2);
  const double r3 = r2 * r;
  const double rs = std::sin(r), rc = std::cos(r);
  fr = rc / r3 + rs / r2;
  fi = rc / r2 - rs / r3;
}

namespace {

// gh as one complex value for the integration.
cplx gh_complex(double t) {
  double fr, fi;
  gh(t, fr, fi);
  return {fr, fi};
}

}  // namespace

void hfk(double t1, double t2, double rhok, double zk, double& sr, double& si) {
  tmh.hkernel_axial = zk;
  tmh.hkernel_radial_sq = rhok * rhok;
  const cplx s = romberg(t1, t2, gh_complex);
  // The factor 0.5 is k / (4 pi) with k = 2 pi, lengths being in wavelengths.
  sr = 0.5 * rhok * s.real();
  si = 0.5 * rhok * s.imag();
}

void hsflx(double s, double rho, double zp, cplx& hk, cplx& hs, cplx& hc) {
  // The azimuthal field vanishes on the axis, where the closed forms below would divide by zero.
  if (rho < 1e-10) {
    hk = hs = hc = 0.0;
    return;
  }
  const double k = kernel_k;
  // The sine current is odd about the centre, so only hs changes sign with zp; the work is done
  // for zp >= 0.
  const double g = zp >= 0.0 ? 1.0 : -1.0;
  zp = std::abs(zp);
  const double h = 0.5 * s;
  const double ap = h + zp;  // from the far end
  const double am = zp - h;  // from the near end
  // Beside the segment am is negative or tiny, and q = 1 forces the general form. With s = 0.1 and
  // rho = 5e-6, zp = 0.06 gives am = 0.01 and q = 0.0005, the near-axis form; zp = 0.03 gives am =
  // -0.02 and q = 1.
  const double q = am >= 1e-7 ? rho / am : 1.0;
  const double hkk = k * h;
  const double cs = std::cos(hkk), ss = std::sin(hkk);
  double sr, si;
  hfk(-hkk, hkk, rho * k, zp * k, sr, si);
  hk = cplx(sr, si);
  if (q < 0.001) {
    // Close to the axis beyond the near end.
    const cplx t1 = std::polar(1.0, hkk) / (am * am);
    const cplx t2 = std::polar(1.0, -hkk) / (ap * ap);
    const double t3 = k * (1.0 / ap - 1.0 / am);
    const cplx e = std::polar(1.0, -k * zp) * rho * inv_eight_pi;
    hs = g * (ss * (t1 + t2) + t3) * e;
    hc = (cs * (t1 - t2) - jay * t3) * e;
    return;
  }
  const double ra = std::sqrt(ap * ap + rho * rho);
  const double rb = std::sqrt(am * am + rho * rho);
  const cplx e1 = std::polar(1.0, -k * ra);
  const cplx e2 = std::polar(1.0, -k * rb);
  const cplx g1 = ap * e1 / ra;
  const cplx g2 = am * e2 / rb;
  const cplx c = -jay / (four_pi * rho);
  // Near the axis beyond the end these brackets cancel to order rho squared while c grows as 1 /
  // rho, hence the separate form above.
  hs = g * c * ((e2 - e1) * cs - jay * ss * (g1 + g2));
  hc = c * (-ss * (e1 + e2) - jay * cs * (g2 - g1));
}

// The first pass assigns the direct field and a later one subtracts the image from it, so the
// order matters.
void hsfld(double x, double y, double z, double a) {
  const double dx = x - dataj.src_x;
  const double dy = y - dataj.src_y;
  for (int pass = 1; pass <= gnd.ground_terms; ++pass) {
    const double sig = pass == 1 ? 1.0 : -1.0;
    const double ux = dataj.src_dir_x, uy = dataj.src_dir_y, uz = sig * dataj.src_dir_z;
    const double dz = z - sig * dataj.src_z;
    const double zp = dx * ux + dy * uy + dz * uz;
    const double wx = dx - zp * ux, wy = dy - zp * uy, wz = dz - zp * uz;
    // The radius a keeps rho off zero on the observation wire's axis. It also shortens the
    // azimuthal vector below, which is zero when w is zero.
    const double rho = std::sqrt(wx * wx + wy * wy + wz * wz + a * a);
    if (rho <= 1e-10) {
      // The direct pass must clear the fields left by the previous source; an image pass just adds
      // nothing.
      if (pass == 1) {
        dataj.field_const_x = dataj.field_const_y = dataj.field_const_z = 0.0;
        dataj.field_sin_x = dataj.field_sin_y = dataj.field_sin_z = 0.0;
        dataj.field_cos_x = dataj.field_cos_y = dataj.field_cos_z = 0.0;
      }
      continue;
    }
    // Azimuthal direction u x w / rho.
    double phx = (uy * wz - uz * wy) / rho;
    double phy = (uz * wx - ux * wz) / rho;
    double phz = (ux * wy - uy * wx) / rho;
    cplx hk, hs, hc;
    hsflx(dataj.src_length, rho, zp, hk, hs, hc);
    if (pass == 1) {
      dataj.field_const_x = phx * hk;
      dataj.field_const_y = phy * hk;
      dataj.field_const_z = phz * hk;
      dataj.field_sin_x = phx * hs;
      dataj.field_sin_y = phy * hs;
      dataj.field_sin_z = phz * hs;
      dataj.field_cos_x = phx * hc;
      dataj.field_cos_y = phy * hc;
      dataj.field_cos_z = phz * hc;
      continue;
    }
    cplx drx = phx, dry = phy, drz = phz;  // reflected direction
    if (gnd.ground_type != 1) {
      cplx zr = gnd.ground_ratio;
      if (gnd.radial_count != 0) {
        // Specular point, weighted by the heights: with z = 1, src_z = 3, src_x = 0 and x = 4, xs
        // = 3.
        const double xs = (z * dataj.src_x + x * dataj.src_z) / (z + dataj.src_z);
        const double ys = (z * dataj.src_y + y * dataj.src_z) / (z + dataj.src_z);
        const double rhos =
            std::sqrt(xs * xs + ys * ys + gnd.screen_ref_radius * gnd.screen_ref_radius);
        if (rhos <= gnd.screen_radius) {
          const cplx zs = gnd.screen_factor * rhos * std::log(rhos / gnd.screen_ref_radius);
          // Screen impedance zs in parallel with the ground's eta * zr, normalised again by eta.
          zr = zs * zr / (eta * zr + zs);
        }
      }
      const double rhoh = std::sqrt(dx * dx + dy * dy);
      // Directly above the image there is no plane of incidence. These defaults mean normal
      // incidence, where rv and rb are both (1 - zr) / (1 + zr) and hor vanishes.
      double px = 0.0, py = 0.0, cth = 1.0;
      cplx q = 1.0;
      if (rhoh > 1e-6) {
        px = dx / rhoh;
        py = -dy / rhoh;
        cth = dz / std::sqrt(rho * rho + zp * zp);
        q = std::sqrt(1.0 - zr * zr * (1.0 - cth * cth));
      }
      const cplx rv = (cth - zr * q) / (cth + zr * q);
      const cplx rb = -(zr * cth - q) / (zr * cth + q);
      // The horizontal normal to the plane of incidence is (py, px), in that order. The part of
      // the direction along it is scaled by rv, the rest by rb. For dy = 0 and dx > 0, drx = rb *
      // phx and dry = rv * phy.
      const cplx hor = (rv - rb) * (phx * py + phy * px);
      drx = rb * phx + hor * py;
      dry = rb * phy + hor * px;
      drz = rb * phz;
    }
    // Subtracting turns the mirrored direction (ux, uy, -uz) into (-ux, -uy, uz), the image
    // current over a perfect conductor.
    dataj.field_const_x -= drx * hk;
    dataj.field_const_y -= dry * hk;
    dataj.field_const_z -= drz * hk;
    dataj.field_sin_x -= drx * hs;
    dataj.field_sin_y -= dry * hs;
    dataj.field_sin_z -= drz * hs;
    dataj.field_cos_x -= drx * hc;
    dataj.field_cos_y -= dry * hc;
    dataj.field_cos_z -= drz * hc;
  }
}
