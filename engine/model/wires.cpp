// Wire generators: straight (optionally graded and tapered) wires, arcs in
// the X-Z plane and helices or spirals along Z. Each appends a run of wire
// slots in end-point form (end 1 in seg_x/y/z, end 2 in seg_length,
// seg_dir_x, seg_dir_y), the radius and the tag.
#include "model/wires.h"

#include <cmath>

#include "blocks.h"
#include "listing.h"
#include "model/geometry.h"
#include "units.h"

namespace {

constexpr double ratio_tolerance = 1E-6;          // |length ratio - 1| below this: equal segments
constexpr double deg_to_rad = 0.01745329252;      // degrees to radians
constexpr double max_arc_span = 360.00001;        // largest arc span (exclusive), degrees
constexpr double helix_two_pi = 6.2831852;        // two pi of the helix phase
constexpr double helix_pi = 3.1415926;            // pi of the helix summary
constexpr double helix_inv_pi = 0.31830989161357204;  // 1 / 3.1415926

// Stops on a GH card whose spacing, length and radii make no helix: its
// summary (cone or pitch angle) would not be a number.
[[noreturn]] void not_a_helix() {
  wlist(3, "(' ERROR -- HELIX CARD DOES NOT DESCRIBE A HELIX')");
  error_stop();
}

// Adds ns segments to the count, drops any recorded symmetry and returns the
// first new slot; stops when the new segments would not fit.
int begin_wire(int ns) {
  const int first = data.seg_count + 1;
  const long long total = static_cast<long long>(data.seg_count) + (ns > 0 ? ns : 0);
  check_slot_limit(total, data.patch_count);
  data.seg_count = static_cast<int>(total);
  data.sym_seg_count = data.seg_count;
  data.sym_patch_count = data.patch_count;
  data.symmetry_kind = 0;
  return first;
}

// Stores one segment from p1 to p2 in slot i.
void put_segment(int i, const double p1[3], const double p2[3], double radius, int tag) {
  data.tag_number[i] = tag;
  data.seg_x[i] = p1[0];
  data.seg_y[i] = p1[1];
  data.seg_z[i] = p1[2];
  data.seg_length[i] = p2[0];
  data.seg_dir_x[i] = p2[1];
  data.seg_dir_y[i] = p2[2];
  data.seg_radius[i] = radius;
}

// x to the integer power n by repeated squaring (n >= 0).
double int_power(double x, int n) {
  double result = 1.0;
  double base = x;
  for (unsigned k = static_cast<unsigned>(n); k != 0; k >>= 1) {
    if (k & 1u) result *= base;
    if (k > 1) base *= base;
  }
  return result;
}

}  // namespace

void wire(double x1, double y1, double z1, double x2, double y2, double z2, double radius,
          double length_ratio, double radius_ratio, int ns, int tag) {
  const int first = begin_wire(ns);
  if (ns < 1) return;
  const double d[3] = {x2 - x1, y2 - y1, z2 - z1};
  double step[3];
  double f = 1.0;
  double r = 1.0;
  if (std::fabs(length_ratio - 1.0) < ratio_tolerance) {
    for (int c = 0; c < 3; ++c) step[c] = d[c] / ns;
  } else {
    r = length_ratio;
    const double total = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int c = 0; c < 3; ++c) step[c] = d[c] / total;
    f = total * (1.0 - r) / (1.0 - int_power(r, ns));
  }
  double p[3] = {x1, y1, z1};
  double a = radius;
  for (int i = first; i < first + ns; ++i) {
    const double p1[3] = {p[0], p[1], p[2]};
    for (int c = 0; c < 3; ++c) p[c] = p[c] + f * step[c];
    put_segment(i, p1, p, a, tag);
    a = a * radius_ratio;
    f = f * r;
  }
  const int last = first + ns - 1;
  data.seg_length[last] = x2;
  data.seg_dir_x[last] = y2;
  data.seg_dir_y[last] = z2;
}

void arc(int tag, int ns, double arc_radius, double first_angle, double last_angle,
         double wire_radius) {
  const int first = begin_wire(ns);
  if (std::fabs(last_angle - first_angle) >= max_arc_span) {
    wlist(3, "(' ERROR -- ARC ANGLE EXCEEDS 360. DEGREES')");
    error_stop();
  }
  if (ns < 1) return;
  double theta = first_angle * deg_to_rad;
  const double delta = (last_angle - first_angle) * deg_to_rad / ns;
  double p[3] = {arc_radius * std::cos(theta), 0.0, arc_radius * std::sin(theta)};
  for (int i = first; i < first + ns; ++i) {
    theta = theta + delta;
    const double p1[3] = {p[0], p[1], p[2]};
    p[0] = arc_radius * std::cos(theta);
    p[2] = arc_radius * std::sin(theta);
    put_segment(i, p1, p, wire_radius, tag);
  }
}

void helix(double s, double h, double a1, double& b1, double a2, double& b2, double wire_radius,
           int ns, int tag) {
  const int first = begin_wire(ns);
  const double height = std::fabs(h);
  const double dz = std::fabs(h / ns);
  const bool taper = a2 != a1;
  if (taper) {
    if (b2 == 0.0) b2 = a2;
  }
  if (b1 == 0.0) b1 = a1;
  // Point of the helix at height z.
  auto point = [&](double z, double out[3]) {
    const double phi = helix_two_pi * z / s;
    double a = a1, b = b1;
    if (taper) {
      a = a1 + z * (a2 - a1) / height;
      b = b1 + z * (b2 - b1) / height;
    }
    out[0] = a * std::cos(phi);
    out[1] = b * std::sin(phi);
    out[2] = z;
    if (h <= 0.0) {
      const double x = out[0];
      out[0] = out[1];
      out[1] = x;
    }
  };
  double z1 = 0.0;
  for (int i = first; i < first + ns; ++i) {
    if (i > first) z1 = z1 + dz;
    const double z2 = z1 + dz;
    double p1[3], p2[3];
    point(z1, p1);
    point(z2, p2);
    put_segment(i, p1, p2, wire_radius, tag);
  }
  if (a1 != a2) {
    const double cone = std::atan(a2 / (height * a1 / (a2 - a1) + height));
    if (!std::isfinite(cone)) not_a_helix();
    wlist(3, "(5X,'THE CONE ANGLE OF THE SPIRAL IS',F10.4)", {cone});
    return;
  }
  // Circumference of the section: a circle, or for an elliptic section the
  // close approximation pi (3(a+b) - sqrt((3a+b)(a+3b))) of the ellipse.
  double circumference;
  if (a1 == b1) {
    circumference = helix_pi * 2.0 * a1;
  } else {
    const double a = std::fabs(a1), b = std::fabs(b1);
    circumference = helix_pi * (3.0 * (a + b) - std::sqrt((3.0 * a + b) * (a + 3.0 * b)));
  }
  const double pitch = std::atan(s / circumference);
  if (!std::isfinite(pitch) || !std::isfinite(circumference / std::cos(pitch))) not_a_helix();
  wlist(3, "(5X,'THE PITCH ANGLE IS',F10.4,/,5X,'THE LENGTH OF WIRE/TURN IS',F10.4)",
        {pitch * 180.0 * helix_inv_pi, circumference / std::cos(pitch)});
}
