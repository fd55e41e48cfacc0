// Geometric properties of the structures the geometry cards build: end
// points of wires, arcs and helices against their closed forms, unit
// directions after the end card, patches and their splitting, reflections,
// rotations and moves against the same structures built directly, and the
// links of the connection pass (mutual pairs, closed rings, scale
// invariance).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry_fixture.h"
#include "model/patches.h"
#include "model/wires.h"

namespace {

using geometry_test::end_point;
using geometry_test::P3;
using geometry_test::run_geometry;

constexpr double deg = 0.01745329252;  // degrees to radians as the arc uses it

void expect_near(P3 got, P3 want, double tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

bool same_bits(P3 a, P3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

double dist(P3 a, P3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// Calls a generator on cleared blocks, as the geometry section does.
void fresh_blocks() {
  geometry_test::reset_blocks();
  data.first_new_seg = 1;
  data.first_new_patch = 1;
}

TEST(WireGenerators, StraightWireSegmentsMeetExactlyAndEndAtTheCardEnd) {
  struct Case {
    double ratio;
    int ns;
    std::vector<double> fractions;  // segment lengths over the wire length
  };
  const std::vector<Case> cases = {
      {1.0, 4, {0.25, 0.25, 0.25, 0.25}},
      {1.0000005, 3, {1 / 3.0, 1 / 3.0, 1 / 3.0}},  // within the tolerance: equal segments
      {1.5, 3, {1 / 4.75, 1.5 / 4.75, 2.25 / 4.75}},
      {0.5, 2, {2 / 3.0, 1 / 3.0}},
  };
  for (const Case& c : cases) {
    fresh_blocks();
    wire(0.1, 0.2, 0.3, 1.3, -2.2, 0.7, 0.01, c.ratio, 1.0, c.ns, 7);
    ASSERT_EQ(data.seg_count, c.ns);
    const double total = dist({0.1, 0.2, 0.3}, {1.3, -2.2, 0.7});
    for (int i = 1; i <= c.ns; ++i) {
      EXPECT_NEAR(dist(end_point(i, 1), end_point(i, 2)), c.fractions[i - 1] * total, 1e-12)
          << "ratio " << c.ratio << " segment " << i;
      if (i > 1) {
        EXPECT_TRUE(same_bits(end_point(i, 1), end_point(i - 1, 2)));
      }
      EXPECT_EQ(data.tag_number[i], 7);
    }
    EXPECT_TRUE(same_bits(end_point(1, 1), {0.1, 0.2, 0.3}));
    EXPECT_TRUE(same_bits(end_point(c.ns, 2), {1.3, -2.2, 0.7}));
  }
}

TEST(WireGenerators, TaperedRadiiAndTheNoSegmentCard) {
  // GC with equal lengths still tapers the radius from first to last.
  run_geometry("GW 1 3 0 0 0 0 0 3 0/GC 0 0 1 .002 .008/GW 2 1 1 0 0 2 0 0 0/GC 0 0 2 .003 .009/"
               "GW 3 0 5 5 5 6 6 6 .001/GE");
  ASSERT_EQ(data.seg_count, 4);
  EXPECT_DOUBLE_EQ(data.seg_radius[1], 0.002);
  EXPECT_DOUBLE_EQ(data.seg_radius[2], 0.004);
  EXPECT_DOUBLE_EQ(data.seg_radius[3], 0.008);
  EXPECT_DOUBLE_EQ(data.seg_length[2], 1.0);
  EXPECT_DOUBLE_EQ(data.seg_radius[4], 0.003);  // one segment: the first radius
  EXPECT_DOUBLE_EQ(data.seg_length[4], 1.0);
}

TEST(WireGenerators, ArcEndsFollowTheAccumulatedAngle) {
  struct Case {
    double radius, first, last;
    int ns;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 90, 2}, {2.5, -30, 200, 7}, {1, -180, 180, 12}}) {
    fresh_blocks();
    arc(3, c.ns, c.radius, c.first, c.last, 0.001);
    ASSERT_EQ(data.seg_count, c.ns);
    const double step = (c.last - c.first) * deg / c.ns;
    for (int i = 1; i <= c.ns; ++i) {
      const double a1 = c.first * deg + (i - 1) * step, a2 = c.first * deg + i * step;
      expect_near(end_point(i, 1), {c.radius * std::cos(a1), 0, c.radius * std::sin(a1)}, 1e-12, "end 1");
      expect_near(end_point(i, 2), {c.radius * std::cos(a2), 0, c.radius * std::sin(a2)}, 1e-12, "end 2");
      if (i > 1) {
        EXPECT_TRUE(same_bits(end_point(i, 1), end_point(i - 1, 2)));
      }
      EXPECT_EQ(data.seg_radius[i], 0.001);
    }
  }
  // A quarter circle of radius 1 in two segments.
  fresh_blocks();
  arc(1, 2, 1.0, 0.0, 90.0, 0.001);
  expect_near(end_point(1, 2), {std::sqrt(0.5), 0, std::sqrt(0.5)}, 1e-9, "middle");
  expect_near(end_point(2, 2), {0, 0, 1}, 1e-9, "end");
}

TEST(WireGenerators, FullCircleIsAcceptedAndClosesOnItself) {
  run_geometry("GA 1 12 1 -180 180 .001/GE");
  ASSERT_EQ(data.seg_count, 12);
  EXPECT_EQ(data.end1_link[1], 12);
  EXPECT_EQ(data.end2_link[12], 1);
}

TEST(WireGenerators, HelixPointsFollowTheClosedForm) {
  struct Case {
    double s, h, a1, b1, a2, b2;
    int ns;
  };
  const std::vector<Case> cases = {
      {0.5, 2, 1, 0, 1, 0, 8},    // circular: B1 defaults to A1
      {0.7, 3, 1, 0.5, 1, 0, 9},  // elliptic
      {0.5, 2, 1, 0, 2, 0, 8},    // spiral: B1, B2 default to A1, A2
      {0.5, -2, 1, 0.3, 2, 0.6, 8},  // other hand: x and y exchanged
  };
  for (const Case& c : cases) {
    fresh_blocks();
    double b1 = c.b1, b2 = c.b2;
    helix(c.s, c.h, c.a1, b1, c.a2, b2, 0.002, c.ns, 4);
    ASSERT_EQ(data.seg_count, c.ns);
    const double b1_used = c.b1 == 0 ? c.a1 : c.b1;
    const double b2_used = c.a2 == c.a1 ? c.b2 : (c.b2 == 0 ? c.a2 : c.b2);
    EXPECT_EQ(b1, b1_used);
    EXPECT_EQ(b2, b2_used);
    const double height = std::fabs(c.h);
    auto point = [&](double z) {
      const double phi = 6.2831852 * z / c.s;
      double a = c.a1, b = b1_used;
      if (c.a2 != c.a1) {
        a = c.a1 + z * (c.a2 - c.a1) / height;
        b = b1_used + z * (b2_used - b1_used) / height;
      }
      P3 p{a * std::cos(phi), b * std::sin(phi), z};
      if (c.h <= 0) std::swap(p.x, p.y);
      return p;
    };
    for (int i = 1; i <= c.ns; ++i) {
      const double z1 = (i - 1) * height / c.ns;
      expect_near(end_point(i, 1), point(z1), 1e-12, "end 1");
      expect_near(end_point(i, 2), point(z1 + height / c.ns), 1e-12, "end 2");
      if (i > 1) {
        EXPECT_TRUE(same_bits(end_point(i, 1), end_point(i - 1, 2)));
      }
    }
    EXPECT_NEAR(end_point(c.ns, 2).z, height, 1e-12);
  }
}

// Every wire slot after the end card holds a unit direction, a positive
// length and a centre halfway between the original ends.
TEST(GeometryEndCard, SegmentsBecomeCentresLengthsAndUnitDirections) {
  run_geometry("GW 1 3 .1 .2 .3 1.3 -2.2 .7 .01/GA 2 5 1.5 10 170 .001/GH 3 6 .4 1 .5 .2 .5 .2 .001/"
               "GM 0 1 10 20 30 .5 .5 .5 0/GE");
  ASSERT_EQ(data.seg_count, 28);
  for (int i = 1; i <= data.seg_count; ++i) {
    const double n2 = data.seg_dir_x[i] * data.seg_dir_x[i] + data.seg_dir_y[i] * data.seg_dir_y[i] +
                      angl.seg_dir_z[i] * angl.seg_dir_z[i];
    EXPECT_NEAR(n2, 1.0, 1e-14) << i;
    EXPECT_GT(data.seg_length[i], 0.0);
  }
  // The first wire's segments tile the line from end 1 to end 2.
  const double len = dist({0.1, 0.2, 0.3}, {1.3, -2.2, 0.7}) / 3;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(data.seg_length[i], len, 1e-12);
    EXPECT_NEAR(data.seg_x[i], 0.1 + (i - 0.5) * 1.2 / 3, 1e-12);
    EXPECT_NEAR(data.seg_dir_x[i], 1.2 / (3 * len), 1e-12);
  }
}

TEST(Patches, ShapesGiveTheirNormalsAreasAndCentres) {
  struct Case {
    const char* cards;
    P3 centre, normal, t1;
    double area;
  };
  const std::vector<Case> cases = {
      {"SP 0 0 1 2 3 90 0 .5", {1, 2, 3}, {0, 0, 1}, {1, 0, 0}, 0.5},
      {"SP 0 0 1 2 3 0 0 .5", {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 0.5},
      {"SP 0 0 0 0 0 0 90 2", {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 2},
      {"SP 0 1 0 0 0 2 0 0/SC 0 0 2 0 3", {1, 0, 1.5}, {0, -1, 0}, {1, 0, 0}, 6},
      {"SP 0 2 0 0 0 3 0 0/SC 0 0 0 3 0", {1, 1, 0}, {0, 0, 1}, {1, 0, 0}, 4.5},
      // Planar, not a parallelogram: the area-weighted centroid.
      {"SP 0 3 0 0 0 1 0 0/SC 0 0 1 1 0 0 2 0", {4 / 9.0, 7 / 9.0, 0}, {0, 0, 1}, {1, 0, 0}, 1.5},
      // A corner 0.01 off the plane is still within the coplanarity threshold.
      {"SP 0 3 0 0 0 1 0 0/SC 0 0 1 1 0 0 1 .01", {0.5, 0.5, 0.0016667}, {0, 0, 1}, {1, 0, 0}, 1.00005},
  };
  for (const Case& c : cases) {
    run_geometry(std::string(c.cards) + "/GE");
    ASSERT_EQ(data.patch_count, 1) << c.cards;
    const int s = patch_slot(1);
    expect_near({patch_x(s), patch_y(s), patch_z(s)}, c.centre, 1e-4, c.cards);
    expect_near({patch_t1_x(s), patch_t1_y(s), patch_t1_z(s)}, c.t1, 1e-9, c.cards);
    const P3 t1{patch_t1_x(s), patch_t1_y(s), patch_t1_z(s)};
    const P3 t2{patch_t2_x(s), patch_t2_y(s), patch_t2_z(s)};
    const P3 n{t1.y * t2.z - t1.z * t2.y, t1.z * t2.x - t1.x * t2.z, t1.x * t2.y - t1.y * t2.x};
    expect_near(n, c.normal, 1e-9, c.cards);
    EXPECT_NEAR(t1.x * t2.x + t1.y * t2.y + t1.z * t2.z, 0.0, 1e-12) << c.cards;
    EXPECT_NEAR(patch_area(s), c.area, 1e-4) << c.cards;
    EXPECT_EQ(patch_sign(s), 1.0);
  }
}

TEST(Patches, GridIsNumberedRowByRow) {
  run_geometry("SM 2 3 0 0 0 2 0 0/SC 0 0 2 3 0/GE");
  ASSERT_EQ(data.patch_count, 6);
  const P3 centres[6] = {{.5, .5, 0}, {1.5, .5, 0}, {.5, 1.5, 0}, {1.5, 1.5, 0}, {.5, 2.5, 0}, {1.5, 2.5, 0}};
  for (int k = 1; k <= 6; ++k) {
    const int s = patch_slot(k);
    expect_near({patch_x(s), patch_y(s), patch_z(s)}, centres[k - 1], 1e-15, "grid");
    EXPECT_EQ(patch_area(s), 1.0);
  }
}

// Area and area-weighted centroid of patches first..first+3.
void quarters(int first, double& area, P3& centroid) {
  area = 0;
  centroid = {0, 0, 0};
  for (int k = first; k < first + 4; ++k) {
    const int s = patch_slot(k);
    area += patch_area(s);
    centroid.x += patch_area(s) * patch_x(s);
    centroid.y += patch_area(s) * patch_y(s);
    centroid.z += patch_area(s) * patch_z(s);
  }
  centroid = {centroid.x / area, centroid.y / area, centroid.z / area};
}

TEST(Patches, SplittingKeepsAreaAndCentroidAndRenumbers) {
  // A wire ending on the centre of patch 1 of three splits it in place.
  run_geometry("SP 0 0 0 0 0 30 40 4/SP 0 0 5 0 0 90 0 1/SP 0 0 9 0 0 90 0 2/"
               "GW 1 1 0 0 0 0 0 1 .001/GE");
  ASSERT_EQ(data.patch_count, 6);
  double area;
  P3 centroid;
  quarters(1, area, centroid);
  EXPECT_NEAR(area, 4.0, 1e-15);
  expect_near(centroid, {0, 0, 0}, 1e-15, "centroid");
  EXPECT_EQ(patch_area(patch_slot(1)), 1.0);
  EXPECT_EQ(patch_x(patch_slot(5)), 5.0);
  EXPECT_EQ(patch_x(patch_slot(6)), 9.0);
  EXPECT_EQ(data.end1_link[1], 10001);
  // The quarter centres lie at +-d along both tangents, d = 0.5 sqrt(A / 4).
  const int s1 = patch_slot(1);
  const double d = 0.5;
  EXPECT_NEAR(patch_x(s1), d * (patch_t1_x(s1) + patch_t2_x(s1)), 1e-15);

  // A patch of a loaded structure is split by appending its quarters.
  fresh_blocks();
  patch(0, 1, 1, 2, 3, 0.3, 0.4, 9, 0, 0, 0, 0, 0, 0);
  patch(0, 1, 7, 7, 7, 0.3, 0.4, 1, 0, 0, 0, 0, 0, 0);
  data.sym_patch_count = 2;
  subph(1, 1);
  EXPECT_EQ(data.patch_count, 6);
  EXPECT_EQ(data.sym_patch_count, 6);
  EXPECT_EQ(patch_z(patch_slot(1)), 10000.0);
  EXPECT_EQ(patch_x(patch_slot(1)), 1.0);
  EXPECT_EQ(patch_x(patch_slot(2)), 7.0);
  quarters(3, area, centroid);
  EXPECT_NEAR(area, 9.0, 1e-14);
  expect_near(centroid, {1, 2, 3}, 1e-14, "appended quarters");
}

// Segment ends and patch centres of the structure, for comparisons.
struct Shape {
  std::vector<P3> seg_centres, seg_dirs, patch_centres, patch_normals;
  std::vector<int> tags;
};

Shape shape_now() {
  Shape sh;
  for (int i = 1; i <= data.seg_count; ++i) {
    sh.seg_centres.push_back({data.seg_x[i], data.seg_y[i], data.seg_z[i]});
    sh.seg_dirs.push_back({data.seg_dir_x[i], data.seg_dir_y[i], angl.seg_dir_z[i]});
    sh.tags.push_back(data.tag_number[i]);
  }
  for (int k = 1; k <= data.patch_count; ++k) {
    const int s = patch_slot(k);
    sh.patch_centres.push_back({patch_x(s), patch_y(s), patch_z(s)});
    const P3 t1{patch_t1_x(s), patch_t1_y(s), patch_t1_z(s)};
    const P3 t2{patch_t2_x(s), patch_t2_y(s), patch_t2_z(s)};
    const double g = patch_sign(s);
    sh.patch_normals.push_back({g * (t1.y * t2.z - t1.z * t2.y), g * (t1.z * t2.x - t1.x * t2.z),
                                g * (t1.x * t2.y - t1.y * t2.x)});
  }
  return sh;
}

void expect_same_shape(const std::string& transformed, const std::string& direct) {
  run_geometry(transformed);
  const Shape a = shape_now();
  run_geometry(direct);
  const Shape b = shape_now();
  ASSERT_EQ(a.seg_centres.size(), b.seg_centres.size()) << transformed;
  ASSERT_EQ(a.patch_centres.size(), b.patch_centres.size()) << transformed;
  for (std::size_t i = 0; i < a.seg_centres.size(); ++i) {
    expect_near(a.seg_centres[i], b.seg_centres[i], 1e-9, transformed);
    expect_near(a.seg_dirs[i], b.seg_dirs[i], 1e-9, transformed);
    EXPECT_EQ(a.tags[i], b.tags[i]) << transformed << " segment " << i + 1;
  }
  for (std::size_t k = 0; k < a.patch_centres.size(); ++k) {
    expect_near(a.patch_centres[k], b.patch_centres[k], 1e-9, transformed);
    expect_near(a.patch_normals[k], b.patch_normals[k], 1e-9, transformed);
  }
}

TEST(Transforms, ResultsMatchTheSameStructureBuiltDirectly) {
  // Rotation: four wires along +X, +Y, -X, -Y, tags raised per copy.
  expect_same_shape("GW 1 1 1 0 0 2 0 0 .001/GR 10 4/GE",
                    "GW 1 1 1 0 0 2 0 0 .001/GW 11 1 0 1 0 0 2 0 .001/GW 21 1 -1 0 0 -2 0 0 .001/"
                    "GW 31 1 0 -1 0 0 -2 0 .001/GE");
  // Reflection in Y, then X: tags 1, 6, 11, 16.
  expect_same_shape("GW 1 1 1 1 1 2 2 2 .001/GX 5 110/GE",
                    "GW 1 1 1 1 1 2 2 2 .001/GW 6 1 1 -1 1 2 -2 2 .001/GW 11 1 -1 1 1 -2 2 2 .001/"
                    "GW 16 1 -1 -1 1 -2 -2 2 .001/GE");
  // A patch reflected in Z keeps its area and mirrors its normal.
  expect_same_shape("SP 0 0 1 1 1 45 0 2/GX 0 1/GE", "SP 0 0 1 1 1 45 0 2/SP 0 0 1 1 -1 -45 0 2/GE");
  // Rotation of a patch about Z.
  expect_same_shape("SP 0 0 1 0 1 30 0 1/GR 0 2/GE", "SP 0 0 1 0 1 30 0 1/SP 0 0 -1 0 1 30 180 1/GE");
  // A move: rotation about Z by 90 degrees and a shift, in place, tags raised.
  expect_same_shape("GW 1 2 1 0 0 2 0 0 .001/GM 3 0 0 0 90 0 0 5/GE", "GW 4 2 0 1 5 0 2 5 .001/GE");
  // Rotation about X, then Y.
  expect_same_shape("GW 1 1 0 1 0 0 2 0 .001/GM 0 0 90 90 0 0 0 0/GE", "GW 1 1 1 0 0 2 0 0 .001/GE");
  // Two copies: each transforms the previous one.
  expect_same_shape("GW 1 1 0 0 0 1 0 0 .001/GM 1 2 0 0 0 0 0 1/GE",
                    "GW 1 1 0 0 0 1 0 0 .001/GW 2 1 0 0 1 1 0 1 .001/GW 3 1 0 0 2 1 0 2 .001/GE");
  // Copies of patches, and copies of the wires from the first tag on only.
  expect_same_shape("SP 0 0 1 0 0 90 0 1/GM 0 2 0 0 0 0 0 1/GE",
                    "SP 0 0 1 0 0 90 0 1/SP 0 0 1 0 1 90 0 1/SP 0 0 1 0 2 90 0 1/GE");
  expect_same_shape("GW 1 1 5 5 5 6 6 6 .001/GW 2 1 1 0 0 2 0 0 .001/GM 1 1 0 0 90 0 0 0 2/GE",
                    "GW 1 1 5 5 5 6 6 6 .001/GW 2 1 1 0 0 2 0 0 .001/GW 3 1 0 1 0 0 2 0 .001/GE");
  // Only wires from the first tag on move; patches all move.
  expect_same_shape("GW 1 1 0 0 0 1 0 0 .001/GW 2 1 5 0 0 6 0 0 .001/SP 0 0 0 3 0 90 0 1/"
                    "GM 0 0 0 0 0 0 0 1 2/GE",
                    "GW 1 1 0 0 0 1 0 0 .001/GW 2 1 5 0 1 6 0 1 .001/SP 0 0 0 3 1 90 0 1/GE");
}

struct SymmetryCase {
  const char* cards;
  int symmetry_kind, segs, sym_segs;
  const char* line;  // the symmetry line, "" for none
};

TEST(Transforms, SymmetryRecordAndSummary) {
  const std::vector<SymmetryCase> cases = {
      {"GW 1 1 1 0 0 2 0 0 .001/GR 0 4/GE", -1, 4, 1, " STRUCTURE HAS   4 FOLD ROTATIONAL SYMMETRY"},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 110/GE", 1, 4, 1, " STRUCTURE HAS 2 PLANES OF SYMMETRY"},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 111/GE", 2, 8, 1, " STRUCTURE HAS 3 PLANES OF SYMMETRY"},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 100/GE", 1, 2, 1, " STRUCTURE HAS 1 PLANES OF SYMMETRY"},
      // A wire added after the reflection drops the symmetry.
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 100/GW 2 1 5 5 5 6 6 6 .001/GE", 0, 3, 3, ""},
      // A move of the whole structure about Z keeps it; about X spoils it (x3).
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 100/GM 0 0 0 0 30/GE", 1, 2, 1, " STRUCTURE HAS 1 PLANES OF SYMMETRY"},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 100/GM 0 0 30/GE", 3, 2, 1, " STRUCTURE HAS 1 PLANES OF SYMMETRY"},
      // Over a ground a spoilt symmetry counts as none.
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 100/GM 0 0 30 0 0 0 0 3/GE -1", 0, 2, 2, ""},
      // Over a ground the XY plane of symmetry is the ground itself.
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 101/GE -1", 2, 4, 2, " STRUCTURE HAS 1 PLANES OF SYMMETRY"},
      // Fewer than one rotation copy: nothing added, no symmetry recorded.
      {"GW 1 2 1 0 0 2 0 0 .001/GR 0 0/GE", 0, 2, 2, ""},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 0 0/GE", 0, 1, 1, ""},
  };
  for (const SymmetryCase& c : cases) {
    const std::string listing = run_geometry(c.cards);
    EXPECT_EQ(data.symmetry_kind, c.symmetry_kind) << c.cards;
    EXPECT_EQ(data.seg_count, c.segs) << c.cards;
    EXPECT_EQ(data.sym_seg_count, c.sym_segs) << c.cards;
    const std::string after = geometry_test::lines_after(listing, "TOTAL SEGMENTS USED=", 1);
    EXPECT_EQ(after, std::string(c.line)) << c.cards;
  }
}

TEST(Transforms, ReflectionTagsCarryTheIncrementPerCell) {
  run_geometry("GW 1 1 1 1 1 2 2 2 .001/GW 0 1 3 3 3 4 4 4 .001/GX 10 111/GE");
  ASSERT_EQ(data.seg_count, 16);
  for (int cell = 0; cell < 8; ++cell) {
    EXPECT_EQ(data.tag_number[2 * cell + 1], 1 + 10 * cell);
    EXPECT_EQ(data.tag_number[2 * cell + 2], 0);  // an untagged wire stays untagged
  }
  // A segment that only touches the plane is accepted.
  run_geometry("GW 1 1 1 1 0 1 1 1 .001/GX 0 1/GE");
  EXPECT_EQ(data.seg_count, 2);
}

// Tags and increments near the 32-bit bound wrap round as 32-bit integers
// in every transform (and the doubled increment of a later plane too).
TEST(Transforms, TagsNearThe32BitBoundWrapRound) {
  struct Case {
    const char* cards;
    std::vector<int> tags;
  };
  const std::vector<Case> cases = {
      {"GW 2147483647 1 1 1 1 2 2 2 .001/GX 1 011/GE",
       {2147483647, -2147483647 - 1, -2147483647, -2147483646}},
      {"GW 1 1 1 1 1 2 2 2 .001/GX 1073741824 011/GE", {1, 1073741825, -2147483647, -1073741823}},
      {"GW 2147483000 1 1 0 0 2 0 0 .001/GR 1000 3/GE", {2147483000, 2147484000 - 4294967296,
                                                         2147485000 - 4294967296}},
      {"GW 2147483000 1 1 1 1 2 2 2 .001/GM 1000 2 0 0 0 5/GE",
       {2147483000, 2147484000 - 4294967296, 2147485000 - 4294967296}},
  };
  for (const Case& c : cases) {
    run_geometry(c.cards);
    ASSERT_EQ(data.seg_count, static_cast<int>(c.tags.size())) << c.cards;
    for (int i = 1; i <= data.seg_count; ++i) EXPECT_EQ(data.tag_number[i], c.tags[i - 1]) << c.cards;
  }
}

// Checks the links of every end: codes in range, two-member junctions
// mutual, rings of three or more closing on themselves.
void expect_well_formed_links(const std::string& what) {
  const int n = data.seg_count;
  auto link = [](int i, int e) { return e == 1 ? data.end1_link[i] : data.end2_link[i]; };
  for (int i = 1; i <= n; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int k = link(i, e);
      if (k == 0 || k == i || k > 10000) continue;
      ASSERT_LE(std::abs(k), n) << what;
      int s = i, se = e, steps = 0;
      do {
        const int code = link(s, se);
        ASSERT_TRUE(code != 0 && code != s && std::abs(code) <= n) << what << " ring of " << i;
        se = code > 0 ? 3 - se : se;
        s = std::abs(code);
        ASSERT_LE(++steps, 30) << what << " ring of " << i << " does not close";
      } while (s != i || se != e);
      if (steps == 2) {
        const int j = std::abs(k), je = k > 0 ? 3 - e : e;
        const int back = link(j, je);
        EXPECT_EQ(std::abs(back), i) << what;
        EXPECT_EQ(back > 0 ? 3 - je : je, e) << what;
      }
    }
  }
}

TEST(Connectivity, LinksAreMutualAndRingsClose) {
  const std::vector<std::string> decks = {
      "GW 1 4 0 0 0 0 0 1 .001/GW 2 3 0 0 1 1 0 1 .001/GW 3 2 0 0 1 0 1 1 .001/GW 4 2 0 0 1 0 0 2 .001/GE",
      "GW 1 1 0 0 0 1 0 0 .001/GR 0 8/GE",
      "GW 1 5 1 1 1 2 2 1 .001/GW 2 5 1 1 1 1 2 2 .001/GX 0 110/GE",
      "GA 1 12 1 -180 180 .001/GM 0 0 0 0 0 0 0 2/GW 2 3 1 0 2 1 0 0 .001/GE 1",
      "GH 1 16 .3 1.2 .1 0 .1 0 .001/GW 2 2 .1 0 0 .1 0 -1.2 .001/GE",
  };
  for (const std::string& d : decks) {
    run_geometry(d);
    expect_well_formed_links(d);
  }
}

TEST(Connectivity, JunctionTableListsMembersInRingOrder) {
  const std::string listing =
      run_geometry("GW 1 1 0 0 0 1 0 0 .001/GW 2 1 1 0 0 2 0 0 .001/GW 3 1 1 0 0 1 1 0 .001/"
                   "GW 4 1 5 0 0 6 0 0 .001/GE");
  EXPECT_EQ(data.end2_link[1], 2);
  EXPECT_EQ(data.end1_link[2], -3);
  EXPECT_EQ(data.end1_link[3], 1);
  EXPECT_EQ(geometry_test::lines_after(listing, "SEGMENTS  (- FOR END 1, + FOR END 2)", 2),
            "     1         1   -2   -3\n");
  // More than twenty members continue on a second line.
  const std::string star = run_geometry("GW 1 1 0 0 0 1 0 0 .001/GR 0 22/GE");
  EXPECT_EQ(geometry_test::lines_after(star, "SEGMENTS  (- FOR END 1, + FOR END 2)", 2),
            "     1        -1   -2   -3   -4   -5   -6   -7   -8   -9  -10  -11  -12  -13  -14  -15  -16  -17  -18  -19  -20\n"
            "             -21  -22");
}

TEST(Connectivity, GroundContactsAndEndTolerance) {
  struct Case {
    const char* cards;
    int end1_link;
    double centre_z;
  };
  for (const Case& c : std::vector<Case>{
           {"GW 1 1 0 0 .0005 0 0 1 .001/GE 1", 1, 0.5},        // snapped to the ground
           {"GW 1 1 0 0 .0005 0 0 1 .001/GE -1", 0, 0.50025},   // left as it is
           {"GW 1 1 0 0 .0005 0 0 1 .001/GE 0", 0, 0.50025},
           {"GW 1 1 0 0 .001 0 0 1 .001/GE 1", 0, 0.5005},      // beyond 0.001 of the length
       }) {
    run_geometry(c.cards);
    EXPECT_EQ(data.end1_link[1], c.end1_link) << c.cards;
    EXPECT_NEAR(data.seg_z[1], c.centre_z, 1e-12) << c.cards;
  }
  // Ends 0.0009 apart meet and move to their midpoint; 0.0011 apart they stay free.
  run_geometry("GW 1 1 0 0 0 1 0 0 .001/GW 2 1 1.0009 0 0 2.0009 0 0 .001/GE");
  EXPECT_EQ(data.end2_link[1], 2);
  EXPECT_EQ(data.end1_link[2], 1);
  EXPECT_NEAR(data.seg_x[1], (0 + 1.00045) / 2, 1e-12);
  EXPECT_NEAR(data.seg_x[2], (1.00045 + 2.0009) / 2, 1e-12);
  run_geometry("GW 1 1 0 0 0 1 0 0 .001/GW 2 1 1.0011 0 0 2.0011 0 0 .001/GE");
  EXPECT_EQ(data.end2_link[1], 0);
  EXPECT_EQ(data.end1_link[2], 0);
}

// The same structure in metres, in millimetres scaled by 0.001 and in
// kilometres scaled by 1000 gives the same links and patch joints.
TEST(Connectivity, ScalingKeepsTheLinks) {
  const std::string wires =
      "GW 1 4 0 0 .0004 0 0 1 .001/GW 2 3 0 0 1 1 0 1 .001/GW 3 2 0 0 1 0 1 1 .001/"
      "GW 4 2 1 0 1 1 0 .0002 .001/GA 5 6 .5 0 180 .001/SP 0 0 .5 .5 1.5 90 0 .01/"
      "GW 6 1 .5 .5 1.5 .5 .5 2 .001";
  auto links = [&](double factor, const std::string& scale_card) {
    std::string deck;
    // Scale every number of the coordinate fields by factor.
    std::vector<std::string> cards;
    std::size_t at = 0;
    while (at <= wires.size()) {
      std::size_t end = wires.find('/', at);
      if (end == std::string::npos) end = wires.size();
      cards.push_back(wires.substr(at, end - at));
      at = end + 1;
    }
    for (const std::string& card : cards) {
      std::istringstream in(card);
      std::string code, word;
      in >> code;
      deck += code;
      int field = 0;
      while (in >> word) {
        ++field;
        double v = std::atof(word.c_str());
        const bool length_field = code == "SP" ? (field == 3 || field == 4 || field == 5 || field == 8)
                                 : code == "GA" ? (field == 3 || field == 6)
                                                : field >= 3;
        if (code == "SP" && field == 8) v *= factor;  // an area scales twice
        if (length_field) v *= factor;
        char text[64];
        std::snprintf(text, sizeof text, " %.8g", v);
        deck += field <= 2 ? " " + word : text;
      }
      deck += "/";
    }
    run_geometry(deck + scale_card + "GE 1");
    std::vector<int> out;
    for (int i = 1; i <= data.seg_count; ++i) {
      out.push_back(data.end1_link[i]);
      out.push_back(data.end2_link[i]);
    }
    out.push_back(data.patch_count);
    return out;
  };
  const std::vector<int> metres = links(1.0, "");
  EXPECT_EQ(metres.back(), 4);  // the patch was split by the wire on its centre
  EXPECT_EQ(links(1000.0, "GS 0 0 .001/"), metres);
  EXPECT_EQ(links(0.001, "GS 0 0 1000/"), metres);
}

TEST(GeometrySection, DeckEndsAndEmptyStructures) {
  // A deck that ends inside the geometry section is ended as by GE.
  std::string listing = run_geometry("GW 1 2 0 0 0 0 0 1 .001");
  EXPECT_EQ(data.seg_count, 2);
  EXPECT_NE(listing.find("SEGMENTATION DATA"), std::string::npos);
  // Nothing but GE: only the totals, no junction table.
  listing = run_geometry("GE");
  EXPECT_EQ(geometry_test::last_lines(listing, 2),
            "\n   TOTAL SEGMENTS USED=    0     NO. SEG. IN A SYMMETRIC CELL=    0     SYMMETRY FLAG=  0");
  EXPECT_EQ(listing.find("JUNCTIONS"), std::string::npos);
}

// GF is accepted after a GS card when nothing has been built: the file
// reader runs and, with no file in the directory, stops the run.
TEST(GeometrySection, GfAfterScalingReachesTheFileReader) {
  const std::string listing = geometry_test::run_geometry_stopping("GS 0 0 2/GF 0/GE");
  EXPECT_EQ(geometry_test::last_lines(listing, 1), " ERROR OPENING N.G.F. FILE - NGF2D.ZOR");
}

}  // namespace
