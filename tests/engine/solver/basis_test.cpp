// Junction basis functions: current continuity at every junction, the
// free-end, ground and patch end conditions, the component lists of trio and
// tbf, and the connection errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks.h"
#include "solver/basis.h"
#include "kernels_fixture.h"

using namespace kernels_test;

namespace {

constexpr double pi = 3.141592654;

struct Seg {
  double x1, y1, z1, x2, y2, z2, r;
  int link1, link2;
};

void lay(const std::vector<Seg>& segs) {
  clear_structure();
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const Seg& s = segs[k];
    set_segment(static_cast<int>(k) + 1, s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.r, s.link1,
                s.link2);
  }
}

// End e (1 or 2) of segment m.
void end_point(int m, int e, double p[3]) {
  const double h = (e == 1 ? -0.5 : 0.5) * data.seg_length[m];
  p[0] = data.seg_x[m] + h * data.seg_dir_x[m];
  p[1] = data.seg_y[m] + h * data.seg_dir_y[m];
  p[2] = data.seg_z[m] + h * angl.seg_dir_z[m];
}

bool same_point(const double p[3], const double q[3]) {
  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 1e-9;
}

// Value and slope (per k s) of a + b sin(ks) + c cos(ks) at end e of m.
void end_value(int m, int e, double a, double b, double c, double& v, double& slope) {
  const double ks = (e == 1 ? -pi : pi) * data.seg_length[m];
  v = a + b * std::sin(ks) + c * std::cos(ks);
  slope = b * std::cos(ks) - c * std::sin(ks);
}

double free_end_term(int i) {
  const double m = pi * data.seg_radius[i];
  return m * (1.0 - 0.5 * m * m) / (1.0 - m * m);
}

struct JunctionCase {
  const char* name;
  std::vector<Seg> segs;
};

// Structures in free space whose junctions close their rings; segment
// lengths cover both branches of the 1 - cos 2D formula (0.004 and 0.005).
std::vector<JunctionCase> junction_cases() {
  return {
      {"collinear pair", {{0, 0, 0, 0, 0, .1, .001, 0, 2}, {0, 0, .1, 0, 0, .2, .001, 1, 0}}},
      {"end 1 to end 1",
       {{0, 0, 0, 0, 0, .07, .002, -2, 0}, {0, 0, 0, 0, 0, -.05, .0005, -1, 0}}},
      {"end 2 to end 2",
       {{0, 0, 0, .004, 0, 0, .0001, 0, -2}, {.009, 0, 0, .004, 0, 0, .0001, 0, -1}}},
      {"T junction",
       {{0, 0, -.1, 0, 0, 0, .001, 0, 2},
        {0, 0, 0, .08, 0, 0, .0005, -3, 0},
        {0, 0, 0, 0, .12, 0, .002, 1, 0}}},
      {"chain with a junction of four",
       {{-.1, 0, 0, 0, 0, 0, .001, 0, 2},
        {0, 0, 0, .1, 0, 0, .001, -3, 5},
        {0, 0, 0, 0, .1, 0, .001, -4, 0},
        {0, 0, 0, 0, -.05, .05, .001, 1, 0},
        {.1, 0, 0, .2, 0, 0, .001, 2, 0}}},
  };
}

}  // namespace

TEST(BasisFunctions, IsolatedSegmentCentreTermAndFreeEnds) {
  struct Case {
    double length, radius;
  };
  for (Case cs : {Case{0.004, 1e-4}, Case{0.005, 1e-4}, Case{0.1, 0.001}, Case{0.3, 0.01}}) {
    lay({{0, 0, 0, 0, 0, cs.length, cs.radius, 0, 0}});
    const double d = pi * cs.length;
    const double n = free_end_term(1);
    double a, b, c;
    sbf(1, 1, a, b, c);
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_DOUBLE_EQ(c, 1.0 / (std::cos(d) - n * std::sin(d)));
    // With the end term the current at each end is -N times its outward
    // slope; without it the current vanishes at both ends.
    for (int e = 1; e <= 2; ++e) {
      double v, slope;
      end_value(1, e, a, b, c, v, slope);
      const double outward = e == 1 ? -slope : slope;
      EXPECT_NEAR(v, -n * outward, 1e-12) << cs.length << " end " << e;
    }
    tbf(1, 0);
    ASSERT_EQ(segj.bf_count, 1);
    EXPECT_EQ(segj.bf_segment[1], 1);
    EXPECT_DOUBLE_EQ(segj.bf_cos_coef[1], 1.0 / std::cos(d));
    for (int e = 1; e <= 2; ++e) {
      double v, slope;
      end_value(1, e, segj.bf_const_coef[1], segj.bf_sin_coef[1], segj.bf_cos_coef[1], v,
                slope);
      EXPECT_NEAR(v, 0.0, 1e-14);
    }
  }
}

TEST(BasisFunctions, CurrentIsContinuousAtEveryJunction) {
  for (const JunctionCase& jc : junction_cases()) {
    lay(jc.segs);
    const int n = data.seg_count;
    for (int i = 1; i <= n; ++i) {
      for (int ei = 1; ei <= 2; ++ei) {
        double pi_end[3];
        end_point(i, ei, pi_end);
        // Sum of the currents flowing out of the point of end ei of i.
        double outflow = 0.0;
        int ends_here = 0;
        double other_end[3];
        end_point(i, 3 - ei, other_end);
        for (int m = 1; m <= n; ++m) {
          for (int e = 1; e <= 2; ++e) {
            double q[3];
            end_point(m, e, q);
            double a, b, c, v, slope;
            sbf(i, m, a, b, c);
            end_value(m, e, a, b, c, v, slope);
            if (same_point(pi_end, q)) {
              outflow += e == 1 ? v : -v;
              ++ends_here;
            } else if (m != i && !same_point(other_end, q)) {
              // A neighbour's part ends at its far end.
              EXPECT_NEAR(v, 0.0, 1e-12) << jc.name << " bf " << i << " on " << m;
            }
          }
        }
        if (ends_here > 1) {
          EXPECT_NEAR(outflow, 0.0, 1e-12) << jc.name << " bf " << i << " end " << ei;
        } else {
          double a, b, c, v, slope;
          sbf(i, i, a, b, c);
          end_value(i, ei, a, b, c, v, slope);
          EXPECT_NEAR(v, -free_end_term(i) * (ei == 1 ? -slope : slope), 1e-12) << jc.name;
        }
      }
    }
  }
}

TEST(BasisFunctions, TrioAndTbfListTheComponentsOfSbf) {
  for (const JunctionCase& jc : junction_cases()) {
    lay(jc.segs);
    const int n = data.seg_count;
    for (int j = 1; j <= n; ++j) {
      // trio: the neighbours' basis functions on j, then j's own.
      std::vector<int> expect;
      for (int i = 1; i <= n; ++i) {
        double a, b, c;
        sbf(i, j, a, b, c);
        if (i != j && (a != 0.0 || b != 0.0 || c != 0.0)) expect.push_back(i);
      }
      trio(j);
      ASSERT_EQ(segj.bf_count, static_cast<int>(expect.size()) + 1) << jc.name << " " << j;
      EXPECT_EQ(segj.bf_segment[segj.bf_count], j);
      for (int q = 1; q <= segj.bf_count; ++q) {
        double a, b, c;
        sbf(segj.bf_segment[q], j, a, b, c);
        EXPECT_EQ(segj.bf_const_coef[q], a);
        EXPECT_EQ(segj.bf_sin_coef[q], b);
        EXPECT_EQ(segj.bf_cos_coef[q], c);
      }
      // tbf with the end term: basis function j on every segment it covers.
      tbf(j, 1);
      EXPECT_EQ(segj.bf_count, static_cast<int>(expect.size()) + 1);
      EXPECT_EQ(segj.bf_segment[segj.bf_count], j);
      for (int q = 1; q <= segj.bf_count; ++q) {
        double a, b, c;
        sbf(j, segj.bf_segment[q], a, b, c);
        EXPECT_NEAR(segj.bf_const_coef[q], a, 1e-12 * std::abs(a));
        EXPECT_NEAR(segj.bf_sin_coef[q], b, 1e-12 * std::abs(b));
        EXPECT_NEAR(segj.bf_cos_coef[q], c, 1e-12 * std::abs(c));
      }
    }
  }
}

TEST(BasisFunctions, RingOrderOfTheTJunction) {
  // End 2 of 1 -> end 1 of 2 -> end 1 of 3 -> end 2 of 1.
  lay(junction_cases()[3].segs);
  trio(1);
  ASSERT_EQ(segj.bf_count, 3);
  EXPECT_EQ(segj.bf_segment[1], 2);
  EXPECT_EQ(segj.bf_segment[2], 3);
  EXPECT_EQ(segj.bf_segment[3], 1);
  tbf(2, 1);
  ASSERT_EQ(segj.bf_count, 3);
  EXPECT_EQ(segj.bf_segment[1], 3);
  EXPECT_EQ(segj.bf_segment[2], 1);
  EXPECT_EQ(segj.bf_segment[3], 2);
}

TEST(BasisFunctions, GroundAndPatchEndsActAsTheMirroredSegment) {
  // A vertical segment standing on the ground equals, on that segment, the
  // sum of the two basis functions of it and its mirror image in free space.
  struct Case {
    double length, radius;
    int link1;
  };
  for (Case cs : {Case{0.1, 0.001, 1}, Case{0.004, 1e-5, 1}, Case{0.1, 0.001, 10001}}) {
    lay({{0, 0, -cs.length, 0, 0, 0, cs.radius, 0, 2}, {0, 0, 0, 0, 0, cs.length, cs.radius, 1, 0}});
    double a1, b1, c1, a2, b2, c2;
    sbf(2, 2, a1, b1, c1);
    sbf(1, 2, a2, b2, c2);
    lay({{0, 0, 0, 0, 0, cs.length, cs.radius, cs.link1, 0}});
    double a, b, c;
    sbf(1, 1, a, b, c);
    EXPECT_NEAR(a, a1 + a2, 1e-12 * std::abs(a));
    EXPECT_NEAR(b, b1 + b2, 1e-12 * std::abs(b));
    EXPECT_NEAR(c, c1 + c2, 1e-12 * std::abs(c));
    // trio gives no neighbour for the ground or patch end; tbf lists the
    // segment twice, as its own image and as the centre.
    trio(1);
    ASSERT_EQ(segj.bf_count, 1);
    EXPECT_EQ(segj.bf_const_coef[1], a);
    tbf(1, 1);
    ASSERT_EQ(segj.bf_count, 2);
    EXPECT_EQ(segj.bf_segment[1], 1);
    EXPECT_EQ(segj.bf_segment[2], 1);
    EXPECT_NEAR(segj.bf_const_coef[1] + segj.bf_const_coef[2], a, 1e-12);
    EXPECT_NEAR(segj.bf_sin_coef[1] + segj.bf_sin_coef[2], b, 1e-12);
    EXPECT_NEAR(segj.bf_cos_coef[1] + segj.bf_cos_coef[2], c, 1e-12);
  }
  // Ground at end 2 of a hanging segment mirrors the same way.
  lay({{0, 0, .1, 0, 0, 0, .001, 0, 1}});
  double a, b, c;
  sbf(1, 1, a, b, c);
  lay({{0, 0, .1, 0, 0, 0, .001, 0, 2}, {0, 0, 0, 0, 0, -.1, .001, 1, 0}});
  double a1, b1, c1, a2, b2, c2;
  sbf(1, 1, a1, b1, c1);
  sbf(2, 1, a2, b2, c2);
  EXPECT_NEAR(a, a1 + a2, 1e-12);
  EXPECT_NEAR(b, b1 + b2, 1e-12);
  EXPECT_NEAR(c, c1 + c2, 1e-12);
}

namespace {

// Runs call() in a child process with the listing on a file; returns the
// listing text after the child stopped with status 1.
template <class F>
std::string listing_of_stop(F call) {
  ListingFile lf;
  const std::string path = lf.path.string();
  unit_close(3);
  EXPECT_EXIT(
      {
        unit_open(3, path, OpenMode::Replace);
        call();
      },
      testing::ExitedWithCode(1), "");
  return read_file(path);
}

}  // namespace

TEST(BasisFunctionsDeathTest, BrokenRingsStopWithTheRoutinesConnectionError) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* name;
    int second_link;  // end-1 link of segment 2, met after the first step
  };
  // Segment 1's end 2 leads to end 1 of segment 2, whose link there is a
  // zero, a ground code or a patch code instead of a segment code.
  for (Case cs : {Case{"zero", 0}, Case{"ground", 2}, Case{"patch", 10003}}) {
    lay({{0, 0, 0, 0, 0, .1, .001, 0, 2}, {0, 0, .1, 0, 0, .2, .001, cs.second_link, 0}});
    EXPECT_EQ(listing_of_stop([] { trio(1); }),
              " TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT    1\r\n")
        << cs.name;
    EXPECT_EQ(listing_of_stop([] { double a, b, c; sbf(1, 2, a, b, c); }),
              " SBF - SEGMENT CONNECTION ERROR FOR SEGMENT    1\r\n")
        << cs.name;
    EXPECT_EQ(listing_of_stop([] { tbf(1, 1); }),
              " TBF - SEGMENT CONNECTION ERROR FOR SEGMENT    1\r\n")
        << cs.name;
  }
}

TEST(BasisFunctionsDeathTest, ThirtyNeighboursAtOneJunctionAreTooMany) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Segments 1..count all start at the origin; their end-1 links form one
  // ring (1 -> 2 -> ... -> count -> 1).
  auto star = [](int count) {
    clear_structure();
    for (int i = 1; i <= count; ++i) {
      const double ang = 6.283185308 * i / count;
      set_segment(i, 0, 0, 0, .1 * std::cos(ang), .1 * std::sin(ang), 0, .001,
                  -(i % count + 1), 0);
    }
  };
  star(31);
  EXPECT_EQ(listing_of_stop([] { trio(1); }),
            " TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT    1\r\n");
  EXPECT_EQ(listing_of_stop([] { tbf(2, 1); }),
            " TBF - SEGMENT CONNECTION ERROR FOR SEGMENT    2\r\n");
  EXPECT_EQ(listing_of_stop([] { double a, b, c; sbf(3, 3, a, b, c); }),
            " SBF - SEGMENT CONNECTION ERROR FOR SEGMENT    3\r\n");
  // 30 ends (29 neighbours) still fill segj: the current stays continuous.
  star(30);
  trio(1);
  EXPECT_EQ(segj.bf_count, 30);
  double sum = 0.0;
  for (int m = 1; m <= 30; ++m) {
    double a, b, c, v, slope;
    sbf(5, m, a, b, c);
    end_value(m, 1, a, b, c, v, slope);
    sum += v;
  }
  EXPECT_NEAR(sum, 0.0, 1e-11);
}
