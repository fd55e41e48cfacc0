// Surface-patch field kernels: hintg (magnetic field of a patch element and
// its image), unere (electric field of a patch element or its image) and
// pcint (electric field of a wire-joined patch on a 10 by 10 grid).
#include "solver/patch_kernels.h"

#include <cmath>
#include <complex>

#include "blocks.h"
#include "solver/efield.h"

namespace {

constexpr double four_pi_h = 12.56637062;   // 4 pi as the magnetic kernel takes it
constexpr double four_pi_j = 12.566370616;  // 4 pi as the junction current takes it
const cplx patch_c{0.0, -4.771341188};      // -j eta / (8 pi^2)

// Horizontal reflection direction (px, py), cos theta and the root Q of the
// reflection coefficients for a point at offset (rx, ry, rz), distance r.
void reflection_geometry(double rx, double ry, double rz, double r, cplx z, double& px,
                         double& py, double& cth, cplx& q) {
  const double rhoh = std::sqrt(rx * rx + ry * ry);
  if (rhoh > 1e-6) {
    // The sign on py means (py, px), taken in that order, is the horizontal unit vector across the
    // offset. For (3, 4) the pair is px = 0.6, py = -0.8, and (-0.8, 0.6) is perpendicular to (3,
    // 4). The callers therefore pair px with y components and py with x components.
    px = rx / rhoh;
    py = -ry / rhoh;
    cth = rz / r;
    q = std::sqrt(1.0 - z * z * (1.0 - cth * cth));
  } else {
    // Straight above the source no horizontal direction is defined; zeros here cancel the cross
    // term in the callers and avoid dividing by rhoh.
    px = py = 0.0;
    cth = 1.0;
    q = 1.0;
  }
}

}  // namespace

// Sums the direct and image contributions itself, one pass each. The field of a unit current along
// t1 is left in the field_const members and that along t2 in the field_sin members.
void hintg(double x, double y, double z) {
  dataj.field_const_x = dataj.field_const_y = dataj.field_const_z = 0.0;
  dataj.field_sin_x = dataj.field_sin_y = dataj.field_sin_z = 0.0;
  const double area = src_area();
  for (int pass = 1; pass <= gnd.ground_terms; ++pass) {
    const double sig = pass == 1 ? 1.0 : -1.0;
    const double rx = x - dataj.src_x, ry = y - dataj.src_y, rz = z - sig * dataj.src_z;
    const double r2 = rx * rx + ry * ry + rz * rz;
    // A coincident point contributes nothing in this pass, since g divides by r cubed; the other
    // pass still counts.
    if (r2 < 1e-20) continue;
    const double r = std::sqrt(r2);
    const double t = kernel_k * r;
    const cplx g = -area * cplx(1.0, t) * std::polar(1.0, -t) / (four_pi_h * r2 * r);
    const cplx vx = g * rx, vy = g * ry, vz = g * rz;
    const double t1[3] = {src_t1_x(), src_t1_y(), sig * src_t1_z()};
    const double t2[3] = {src_t2_x(), src_t2_y(), sig * src_t2_z()};
    cplx h1[3] = {vy * t1[2] - vz * t1[1], vz * t1[0] - vx * t1[2], vx * t1[1] - vy * t1[0]};
    cplx h2[3] = {vy * t2[2] - vz * t2[1], vz * t2[0] - vx * t2[2], vx * t2[1] - vy * t2[0]};
    if (pass == 2) {
      if (gnd.ground_type == 1) {
        // Only the z part of the tangents was mirrored, so negating the field yields the image
        // current (-tx, -ty, tz) of a perfect conductor.
        for (int c = 0; c < 3; ++c) {
          h1[c] = -h1[c];
          h2[c] = -h2[c];
        }
      } else {
        const cplx zr = gnd.ground_ratio;
        double px, py, cth;
        cplx q;
        reflection_geometry(rx, ry, rz, r, zr, px, py, cth, q);
        // With zr = 0, q is 1, b is -1 and rv is 1, so the update below reduces to the plain sign
        // change of ground type 1.
        const cplx b = (zr * cth - q) / (zr * cth + q);
        const cplx rv = (cth - zr * q) / (cth + zr * q);
        for (cplx* h : {h1, h2}) {
          // Taken before h[0] and h[1] change. The component across the plane of incidence ends up
          // scaled by -rv, the rest by b.
          const cplx hor = (-rv - b) * (px * h[1] + py * h[0]);
          h[0] = b * h[0] + hor * py;
          h[1] = b * h[1] + hor * px;
          h[2] = b * h[2];
        }
      }
    }
    dataj.field_const_x += h1[0];
    dataj.field_const_y += h1[1];
    dataj.field_const_z += h1[2];
    dataj.field_sin_x += h2[0];
    dataj.field_sin_y += h2[1];
    dataj.field_sin_z += h2[2];
  }
}

// Gives one contribution per call, direct or image as patch_image selects, and overwrites the
// field members, so a caller wanting both must add them up.
void unere(double x, double y, double z) {
  double zs = dataj.src_z, t1z = src_t1_z(), t2z = src_t2_z();
  if (dataj.patch_image == 2) {
    zs = -zs;
    t1z = -t1z;
    t2z = -t2z;
  }
  const double rx = x - dataj.src_x, ry = y - dataj.src_y, rz = z - zs;
  const double r2 = rx * rx + ry * ry + rz * rz;
  if (r2 <= 1e-20) {
    dataj.field_const_x = dataj.field_const_y = dataj.field_const_z = 0.0;
    dataj.field_sin_x = dataj.field_sin_y = dataj.field_sin_z = 0.0;
    return;
  }
  const double r = std::sqrt(r2);
  const double t = kernel_k * r;
  const cplx w = patch_c * src_area() * std::polar(1.0, -t);
  // tt1 multiplies the current direction and tt2 the offset vector times its dot product with that
  // direction.
  const cplx tt1 = w * cplx(t * t - 1.0, -t) / (r2 * r);
  const cplx tt2 = w * cplx(3.0 - t * t, 3.0 * t) / (r2 * r2 * r);
  const double ta[3] = {src_t1_x(), src_t1_y(), t1z};
  const double tb[3] = {src_t2_x(), src_t2_y(), t2z};
  const double rv_[3] = {rx, ry, rz};
  cplx e1[3], e2[3];
  const cplx d1 = (rx * ta[0] + ry * ta[1] + rz * ta[2]) * tt2;
  const cplx d2 = (rx * tb[0] + ry * tb[1] + rz * tb[2]) * tt2;
  for (int c = 0; c < 3; ++c) {
    e1[c] = rv_[c] * d1 + ta[c] * tt1;
    e2[c] = rv_[c] * d2 + tb[c] * tt1;
  }
  if (dataj.patch_image != 1) {
    if (gnd.ground_type == 1) {
      for (int c = 0; c < 3; ++c) {
        e1[c] = -e1[c];
        e2[c] = -e2[c];
      }
    } else {
      const cplx zr = gnd.ground_ratio;
      double px, py, cth;
      cplx q;
      reflection_geometry(rx, ry, rz, r, zr, px, py, cth, q);
      const cplx b = (zr * cth - q) / (zr * cth + q);
      const cplx rv = (cth - zr * q) / (cth + zr * q);
      for (cplx* e : {e1, e2}) {
        // The roles are the reverse of those in hintg: the component across the plane of incidence
        // is scaled by b, the rest by -rv.
        const cplx hor = (b + rv) * (px * e[1] + py * e[0]);
        e[0] = -rv * e[0] + hor * py;
        e[1] = -rv * e[1] + hor * px;
        e[2] = -rv * e[2];
      }
    }
  }
  dataj.field_const_x = e1[0];
  dataj.field_const_y = e1[1];
  dataj.field_const_z = e1[2];
  dataj.field_sin_x = e2[0];
  dataj.field_sin_y = e2[1];
  dataj.field_sin_z = e2[2];
}

void pcint(double x, double y, double z, double dx, double dy, double dz, cplx* e) {
  const double xc = dataj.src_x, yc = dataj.src_y, zc = dataj.src_z;
  const double area_keep = src_area();
  const double s = 0.5 * std::sqrt(area_keep);  // half the sub-patch side
  const double d = s * 4.0 * 0.1;                // grid step
  const double sub_area = 4.0 * s * s;
  const double t1[3] = {src_t1_x(), src_t1_y(), src_t1_z()};
  const double t2[3] = {src_t2_x(), src_t2_y(), src_t2_z()};
  // Centre of the whole joined patch.
  const double ox = xc - s * (t1[0] + t2[0]);
  // The source centre must be that of the sub-patch on the +t1, +t2 side, as the joined patch's
  // centre lies s back along both tangents.
  const double oy = yc - s * (t1[1] + t2[1]);
  const double oz = zc - s * (t1[2] + t2[2]);
  for (int i = 0; i < 9; ++i) e[i] = 0.0;
  // unere reads its source from dataj, so each grid cell is posed as a small patch there; 100
  // cells of 0.16 s^2 cover the four sub-patches' 16 s^2.
  src_area() = d * d;
  // First cell centre, half a step inside the edge at 2s. The ten values run to -1.8s and skip
  // zero, which keeps uv below from vanishing.
  double u = 1.8 * s;
  for (int iu = 0; iu < 10; ++iu, u -= d) {
    double v = 1.8 * s;
    for (int iv = 0; iv < 10; ++iv, v -= d) {
      dataj.src_x = ox + u * t1[0] + v * t2[0];
      dataj.src_y = oy + u * t1[1] + v * t2[1];
      dataj.src_z = oz + u * t1[2] + v * t2[2];
      unere(x, y, z);
      const cplx f1 = dx * dataj.field_const_x + dy * dataj.field_const_y + dz * dataj.field_const_z;
      const cplx f2 = dx * dataj.field_sin_x + dy * dataj.field_sin_y + dz * dataj.field_sin_z;
      // Bilinear weights, each 1 at its own sub-patch centre and 0 at the other three, in the
      // order (+,+), (-,+), (-,-), (+,-) of (u, v). Beyond the centres they extrapolate: u = v =
      // 1.8s gives 1.96, -0.56, 0.16, -0.56, still summing to 1.
      const double w[4] = {(s + v) * (s + u) / sub_area, (s + v) * (s - u) / sub_area,
                           (s - v) * (s - u) / sub_area, (s - v) * (s + u) / sub_area};
      const double uv = kernel_k * (u * u + v * v);
      // Current spreading radially from the junction, less the bilinear interpolation of its
      // values at the four centres, which the sub-patch currents already represent.
      const double ju = u / uv - (w[0] - w[1] - w[2] + w[3]) / (four_pi_j * s);
      const double jv = v / uv - (w[0] + w[1] - w[2] - w[3]) / (four_pi_j * s);
      for (int k = 0; k < 4; ++k) {
        // e[0..3] collect the t1 currents of the four sub-patches, e[4..7] their t2 currents and
        // e[8] the junction current.
        e[k] += w[k] * f1;
        e[4 + k] += w[k] * f2;
      }
      e[8] += ju * f1 + jv * f2;
    }
  }
  // The shared source data must be put back, or later kernel calls would see the last grid cell as
  // the patch.
  dataj.src_x = xc;
  dataj.src_y = yc;
  dataj.src_z = zc;
  src_area() = area_keep;
}
