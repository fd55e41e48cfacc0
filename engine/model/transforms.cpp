// Structure transforms on the end-point slots of the wires and on the patch
// slots: reflection in the coordinate planes and rotation about Z (with the
// symmetry record the storage plan uses), and rigid moves and copies.
#include "model/transforms.h"

#include <cmath>

#include "blocks.h"
#include "listing.h"
#include "model/geometry.h"
#include "model/patches.h"
#include "model/segment_lookup.h"
#include "units.h"

namespace {

constexpr double full_turn = 6.283185308;      // one turn for the rotation copies
constexpr double in_plane_sum = 1E-5;          // |c1| + |c2| up to this: segment lies in the plane
constexpr double crossing_product = -1E-6;     // c1 c2 below this: segment crosses the plane
constexpr double patch_in_plane = 1E-10;       // |centre coordinate| up to this: patch in the plane
constexpr double rotation_threshold = 1E-10;   // |rx| + |ry| above this spoils the symmetry

// Sum of two tags as 32-bit integers, wrapping round at the bounds.
int wrapped_sum(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Tag of a copy: a nonzero tag raised by the increment, 0 kept.
int copied_tag(int tag, int increment) { return tag == 0 ? 0 : wrapped_sum(tag, increment); }

// Wire segment in end-point form.
struct Wire {
  double e[6];  // end 1 x, y, z, end 2 x, y, z
  double radius;
  int tag;
};

// The wire slot i.
Wire read_wire(int i) {
  return {{data.seg_x[i], data.seg_y[i], data.seg_z[i], data.seg_length[i], data.seg_dir_x[i],
           data.seg_dir_y[i]},
          data.seg_radius[i],
          data.tag_number[i]};
}

// Stores wire slot i.
void write_wire(int i, const Wire& w) {
  data.seg_x[i] = w.e[0];
  data.seg_y[i] = w.e[1];
  data.seg_z[i] = w.e[2];
  data.seg_length[i] = w.e[3];
  data.seg_dir_x[i] = w.e[4];
  data.seg_dir_y[i] = w.e[5];
  data.seg_radius[i] = w.radius;
  data.tag_number[i] = w.tag;
}

// Rotates (x, y) by the angle of cosine c and sine s about Z.
void rotate_z(double& x, double& y, double c, double s) {
  const double xr = x * c - y * s;
  y = x * s + y * c;
  x = xr;
}

// Copies the new segments and patches round the Z axis to n cells in all.
// Fewer than one copy adds nothing and records no symmetry.
void rotate_copies(int n, int tag_increment) {
  if (n < 1) return;
  data.symmetry_kind = -1;
  const int n1 = data.ngf_seg_count, m1 = data.ngf_patch_count;
  const long long seg_total = n1 + static_cast<long long>(n) * (data.seg_count - n1);
  const long long patch_total = m1 + static_cast<long long>(n) * (data.patch_count - m1);
  check_slot_limit(seg_total, patch_total);
  const double a = full_turn / n;
  const double ca = std::cos(a), sa = std::sin(a);
  const int seg_cell = data.seg_count - n1;
  for (int c = data.seg_count + 1; c <= seg_total; ++c) {
    Wire w = read_wire(c - seg_cell);
    rotate_z(w.e[0], w.e[1], ca, sa);
    rotate_z(w.e[3], w.e[4], ca, sa);
    w.tag = copied_tag(w.tag, tag_increment);
    write_wire(c, w);
  }
  const int patch_cell = data.patch_count - m1;
  for (int c = data.patch_count + 1; c <= patch_total; ++c) {
    PatchRecord p = get_patch(c - patch_cell);
    rotate_z(p.centre[0], p.centre[1], ca, sa);
    rotate_z(p.t1[0], p.t1[1], ca, sa);
    rotate_z(p.t2[0], p.t2[1], ca, sa);
    put_patch(c, p);
  }
  data.seg_count = static_cast<int>(seg_total);
  data.patch_count = static_cast<int>(patch_total);
}

// Reflects the new segments and patches in the plane where coordinate axis
// (0 x, 1 y, 2 z) is 0, appending the images.
void reflect_in_plane(int axis, int tag_increment) {
  const int n1 = data.ngf_seg_count, m1 = data.ngf_patch_count;
  const int n = data.seg_count, m = data.patch_count;
  check_slot_limit(2LL * n - n1, 2LL * m - m1);
  for (int i = data.first_new_seg; i <= n; ++i) {
    Wire w = read_wire(i);
    const double c1 = w.e[axis], c2 = w.e[3 + axis];
    if (std::fabs(c1) + std::fabs(c2) <= in_plane_sum || c1 * c2 < crossing_product) {
      wlist(3, "(' GEOMETRY DATA ERROR--SEGMENT',I5,' LIES IN PLANE OF SYMMETRY')", {i});
      error_stop();
    }
    w.e[axis] = -c1;
    w.e[3 + axis] = -c2;
    w.tag = copied_tag(w.tag, tag_increment);
    write_wire(i + (n - n1), w);
  }
  data.seg_count = 2 * n - n1;
  for (int k = data.first_new_patch; k <= m; ++k) {
    PatchRecord p = get_patch(k);
    if (std::fabs(p.centre[axis]) <= patch_in_plane) {
      wlist(3, "(' GEOMETRY DATA ERROR--PATCH',I4,' LIES IN PLANE OF SYMMETRY')", {k});
      error_stop();
    }
    p.centre[axis] = -p.centre[axis];
    p.t1[axis] = -p.t1[axis];
    p.t2[axis] = -p.t2[axis];
    p.sign = -p.sign;
    put_patch(k + (m - m1), p);
  }
  data.patch_count = 2 * m - m1;
}

}  // namespace

void reflc(int ix, int iy, int iz, int tag_increment, int n) {
  data.sym_seg_count = data.seg_count;
  data.sym_patch_count = data.patch_count;
  data.symmetry_kind = 0;
  if (ix < 0) {
    rotate_copies(n, tag_increment);
    return;
  }
  if (n == 0) return;
  data.symmetry_kind = iz != 0 ? 2 : 1;
  int increment = tag_increment;
  const int flags[3] = {iz, iy, ix};
  const int axes[3] = {2, 1, 0};
  for (int f = 0; f < 3; ++f) {
    if (flags[f] == 0) continue;
    reflect_in_plane(axes[f], increment);
    increment = wrapped_sum(increment, increment);
  }
}

void move(double rx, double ry, double rz, double dx, double dy, double dz, int first_tag,
          int copies, int tag_increment) {
  if (std::fabs(rx) + std::fabs(ry) > rotation_threshold) data.symmetry_kind *= 3;
  const double cx = std::cos(rx), sx = std::sin(rx);
  const double cy = std::cos(ry), sy = std::sin(ry);
  const double cz = std::cos(rz), sz = std::sin(rz);
  const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                          {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                          {-sy, cy * sx, cy * cx}};
  const double shift[3] = {dx, dy, dz};
  // v := R v, plus the shift when `translate`.
  auto transform = [&](double* v, bool translate) {
    double out[3];
    for (int row = 0; row < 3; ++row) {
      out[row] = r[row][0] * v[0] + r[row][1] * v[1] + r[row][2] * v[2];
      if (translate) out[row] = out[row] + shift[row];
    }
    for (int c = 0; c < 3; ++c) v[c] = out[c];
  };

  const int n = data.seg_count, m = data.patch_count;
  const bool new_wires = n >= data.first_new_seg;
  const bool new_patches = m >= data.first_new_patch;
  int s = 1;
  if (new_wires) {
    s = isegno(first_tag, 1);
    if (s < data.first_new_seg) s = data.first_new_seg;
  }
  const long long added = copies > 0 ? copies : 0;
  const long long seg_run = new_wires ? n - s + 1 : 0;
  const long long patch_run = new_patches ? m - data.first_new_patch + 1 : 0;
  check_slot_limit(n + added * seg_run, m + added * patch_run);
  // With nothing to move every pass is empty, however many copies are asked for.
  const long long passes =
      seg_run + patch_run == 0 ? 0 : (copies == 0 ? 1 : (copies > 0 ? copies : 0));

  // Pass k transforms the run written by pass k-1 (the originals first) and
  // writes it in place (copies 0) or as copy k after the originals.
  for (long long k = 1; k <= passes; ++k) {
    const long long seg_from = k == 1 ? s : n + 1 + (k - 2) * seg_run;
    const long long seg_to = copies == 0 ? s : n + 1 + (k - 1) * seg_run;
    for (long long j = 0; j < seg_run; ++j) {
      Wire w = read_wire(static_cast<int>(seg_from + j));
      transform(&w.e[0], true);
      transform(&w.e[3], true);
      w.tag = copied_tag(w.tag, tag_increment);
      write_wire(static_cast<int>(seg_to + j), w);
    }
    const long long patch_from = k == 1 ? data.first_new_patch : m + 1 + (k - 2) * patch_run;
    const long long patch_to = copies == 0 ? data.first_new_patch : m + 1 + (k - 1) * patch_run;
    for (long long j = 0; j < patch_run; ++j) {
      PatchRecord p = get_patch(static_cast<int>(patch_from + j));
      transform(p.centre, true);
      transform(p.t1, false);
      transform(p.t2, false);
      put_patch(static_cast<int>(patch_to + j), p);
    }
  }
  data.seg_count = static_cast<int>(n + added * seg_run);
  data.patch_count = static_cast<int>(m + added * patch_run);
  if (copies != 0 || s != 1) {
    data.sym_seg_count = data.seg_count;
    data.sym_patch_count = data.patch_count;
    data.symmetry_kind = 0;
  }
}
