// Surface patches: the patch generator (arbitrary, rectangular, triangular
// and quadrilateral patches and rectangular grids) and the four-way split of
// a patch. A patch k lives in slot patch_slot(k): centre, area, the unit
// tangents t1 and t2 = n x t1 and the orientation sign.
#include "model/patches.h"

#include <cmath>

#include "blocks.h"
#include "listing.h"
#include "model/geometry.h"
#include "units.h"

namespace {

constexpr double third = 0.3333333333333333;          // triangle centroid weight
constexpr double horizontal_normal = 1E-6;            // |horizontal part of n| below this: t1 = x
constexpr double coplanar_cosine = 0.9998000264167786;  // 0.9998 as a single-precision constant
constexpr double lifted_height = 10000.0;              // z given to a split file patch

// A point or vector.
struct Vec {
  double x, y, z;
};

// Vector arithmetic of the corner computations.
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double f, Vec a) { return {f * a.x, f * a.y, f * a.z}; }
// Operand order carries meaning: swapping a and b flips the result, so the corner order given to
// patch() decides which side its normal points to.
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// The divisor is not tested, so callers must pass a nonzero length or count.
Vec scaled_down(Vec a, double d) { return {a.x / d, a.y / d, a.z / d}; }

// A patch record with the vector members used here.
struct PatchData {
  Vec centre;
  double area;
  Vec t1, t2;
  double sign;
};

// Patch k with vector members.
PatchData read_patch(int k) {
  const PatchRecord r = get_patch(k);
  return {{r.centre[0], r.centre[1], r.centre[2]},
          r.area,
          {r.t1[0], r.t1[1], r.t1[2]},
          {r.t2[0], r.t2[1], r.t2[2]},
          r.sign};
}

// Stores patch k from vector members.
void write_patch(int k, const PatchData& p) {
  put_patch(k, {{p.centre.x, p.centre.y, p.centre.z},
                p.area,
                {p.t1.x, p.t1.y, p.t1.z},
                {p.t2.x, p.t2.y, p.t2.z},
                p.sign});
}

}  // namespace

PatchRecord get_patch(int k) {
  const int s = patch_slot(k);
  return {{patch_x(s), patch_y(s), patch_z(s)},
          patch_area(s),
          {patch_t1_x(s), patch_t1_y(s), patch_t1_z(s)},
          {patch_t2_x(s), patch_t2_y(s), patch_t2_z(s)},
          patch_sign(s)};
}

void put_patch(int k, const PatchRecord& p) {
  const int s = patch_slot(k);
  patch_x(s) = p.centre[0];
  patch_y(s) = p.centre[1];
  patch_z(s) = p.centre[2];
  patch_area(s) = p.area;
  patch_t1_x(s) = p.t1[0];
  patch_t1_y(s) = p.t1[1];
  patch_t1_z(s) = p.t1[2];
  set_patch_t2_x(s, p.t2[0]);
  set_patch_t2_y(s, p.t2[1]);
  set_patch_t2_z(s, p.t2[2]);
  patch_sign(s) = p.sign;
}

void patch(int nx, int ny, double x1, double y1, double z1, double x2, double y2, double z2,
           double x3, double y3, double z3, double x4, double y4, double z4) {
  const bool grid = nx >= 1;
  int mode = ny;
  if (!grid) {
    if (mode < 2) mode = 1;
    if (mode > 4) mode = 3;
  }
  const long long count = grid ? static_cast<long long>(nx) * ny : 1;
  // Room is checked before any record is written. The count is widened before multiplying, so a
  // large nx times ny cannot overflow int.
  check_slot_limit(data.seg_count, data.patch_count + count);

  PatchData p{};
  Vec n{};
  const Vec c1{x1, y1, z1}, c2{x2, y2, z2}, c3{x3, y3, z3}, c4{x4, y4, z4};
  Vec s1{}, s2{};
  if (!grid && mode == 1) {
    p.centre = c1;
    p.area = z2;
    n = {std::cos(x2) * std::cos(y2), std::cos(x2) * std::sin(y2), std::sin(x2)};
    // t1 is the horizontal unit vector perpendicular to n. A nearly vertical normal has no usable
    // horizontal part to divide by, hence the fixed x direction. Elevation 0 and azimuth 0 give n
    // = (1,0,0), t1 = (0,1,0) and t2 = (0,0,1).
    const double horizontal = std::sqrt(n.x * n.x + n.y * n.y);
    if (horizontal < horizontal_normal)
      p.t1 = {1.0, 0.0, 0.0};
    else
      p.t1 = {-n.y / horizontal, n.x / horizontal, 0.0};
  } else {
    s1 = c2 - c1;
    s2 = c3 - c2;
    if (grid) {
      // From here s1 and s2 are the edges of one cell, so the area found below is a cell's, not
      // the whole grid's.
      s1 = scaled_down(s1, nx);
      s2 = scaled_down(s2, ny);
    }
    // c1 and c2 must differ, and c1, c2, c3 must not lie on one line, because both lengths serve
    // as divisors.
    p.t1 = scaled_down(s1, norm(s1));
    const Vec normal = cross(s1, s2);
    const double b1 = norm(normal);
    n = scaled_down(normal, b1);
    if (grid || mode == 2) {
      p.centre = c1 + 0.5 * (s1 + s2);
      p.area = b1;
    } else if (mode == 3) {
      p.centre = third * (c1 + c2 + c3);
      p.area = 0.5 * b1;
    } else {
      // The diagonal c1-c3 cuts the quadrilateral into two triangles. Their normals must agree
      // within about 1.15 degrees; a second triangle folded back over the first gives a negative
      // cosine and is refused too.
      const Vec u = cross(c3 - c1, c4 - c1);
      const double b2 = norm(u);
      if (dot(n, u) / b2 <= coplanar_cosine) {
        wlist(3, "(' ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE')");
        error_stop();
      }
      // Mean of the two triangle centroids weighted by area; b1 and b2 are double areas, but the
      // factor cancels. A square with corners (0,0), (2,0), (2,2), (0,2) has b1 = b2 = 4, giving
      // centre (1,1) and area 4.
      p.centre = scaled_down(b1 * (c1 + c2 + c3) + b2 * (c1 + c3 + c4), 3.0 * (b1 + b2));
      p.area = 0.5 * (b1 + b2);
    }
  }
  // n itself is not stored; since t1 is a unit vector perpendicular to it, t1 x t2 gives it back.
  p.t2 = cross(n, p.t1);
  p.sign = 1.0;

  if (grid) {
    int k = data.patch_count;
    // Numbers run fastest along c1-c2. With c1 = (0,0), c2 = (4,0), c3 = (4,2), nx = 4 and ny = 2,
    // the centres go from (0.5,0.5) to (3.5,1.5).
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        p.centre = c1 + (c - 0.5) * s1 + (r - 0.5) * s2;
        write_patch(++k, p);
      }
    data.patch_count = k;
  } else {
    write_patch(++data.patch_count, p);
  }
  // Appending patches cancels any symmetry: the symmetric section becomes the whole structure.
  data.sym_seg_count = data.seg_count;
  data.sym_patch_count = data.patch_count;
  data.symmetry_kind = 0;
}

void subph(int p, int mode) {
  check_slot_limit(data.seg_count, static_cast<long long>(data.patch_count) + (mode == 1 ? 4 : 3));
  // Copied first, because the steps below overwrite or move this slot.
  const PatchData old = read_patch(p);
  int first = p;
  if (mode == 1) {
    first = ++data.patch_count;
    ++data.sym_patch_count;
  } else {
    // Runs from the top down so that no record is overwritten before it is moved. With 5 patches
    // and p = 2, 5 goes to 8, 4 to 7 and 3 to 6, freeing 3 to 5 for the quarters.
    for (int k = data.patch_count; k > p; --k) write_patch(k + 3, read_patch(k));
  }
  // The patch is treated as a square of equal area, whatever its real shape. Area 4 means side 2,
  // so the quarters have area 1 and centres 0.5 off along each tangent.
  const double d = 0.5 * std::sqrt(0.25 * old.area);
  const Vec dt1 = d * old.t1, dt2 = d * old.t2;
  PatchData q = old;
  q.area = 0.25 * old.area;
  const Vec centres[4] = {old.centre + dt1 + dt2, old.centre - dt1 + dt2, old.centre - dt1 - dt2,
                          old.centre + dt1 - dt2};
  for (int k = 0; k < 4; ++k) {
    q.centre = centres[k];
    write_patch(first + k, q);
  }
  // Mode 1 already counted its first quarter above, so both modes add three here: four new patches
  // in mode 1, a net three in mode 0.
  data.patch_count += 3;
  if (p <= data.sym_patch_count) data.sym_patch_count += 3;
  if (mode == 1) patch_z(patch_slot(p)) = lifted_height;
}
