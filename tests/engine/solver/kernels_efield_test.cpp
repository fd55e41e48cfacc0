// Wire electric-field kernel: the closed-form and integrated terms against
// brute-force summation of the filament field, the self term, the
// current-element approximation, the ground images, and the end codes of
// the extended kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "blocks.h"
#include "kernels_fixture.h"
#include "kernels_reference.h"
#include "solver/efield.h"

using namespace kernels_test;

namespace {

// The nine fields of dataj: term t (0 const, 1 sin, 2 cos), component c.
cplx field(int t, int c) {
  const cplx* f[3][3] = {{&dataj.field_const_x, &dataj.field_const_y, &dataj.field_const_z},
                         {&dataj.field_sin_x, &dataj.field_sin_y, &dataj.field_sin_z},
                         {&dataj.field_cos_x, &dataj.field_cos_y, &dataj.field_cos_z}};
  return *f[t][c];
}

struct Nine {
  cplx v[3][3];
};

Nine fields() {
  Nine n;
  for (int t = 0; t < 3; ++t)
    for (int c = 0; c < 3; ++c) n.v[t][c] = field(t, c);
  return n;
}

double size_of(const Nine& n, int t) {
  return std::sqrt(std::norm(n.v[t][0]) + std::norm(n.v[t][1]) + std::norm(n.v[t][2]));
}

// A z-directed source segment of length len and radius r centred at the origin.
void z_source(double len, double r) {
  clear_structure();
  set_segment(1, 0, 0, -0.5 * len, 0, 0, 0.5 * len, r, 0, 0);
  load_wire_source(1);
}

}  // namespace

TEST(ElectricKernel, ThinWireTermsMatchTheFilamentField) {
  struct Case {
    double len, rho, z;
    double tol_integral;  // relative tolerance of the integrated axial term
  };
  // Beside the segment, near an end, beyond an end, far off the side. The
  // closed-form terms are exact; the integrated part of the constant term
  // is as good as the integration's step test (which accepts a coarse step
  // early when the point lies close to an end).
  const Case cases[] = {{0.1, 0.01, 0.0, 1e-5},   {0.1, 0.02, 0.03, 1e-5},
                        {0.1, 0.005, 0.049, 1e-4}, {0.05, 0.01, 0.08, 1e-5},
                        {0.2, 0.3, -0.4, 1e-5},    {0.02, 0.001, 0.003, 1e-5}};
  for (const Case& cs : cases) {
    z_source(cs.len, 0.001);
    dataj.approx_distance = 1e9;
    efld(cs.rho, 0.0, cs.z, 0.0, 1);
    const Nine got = fields();
    for (int t = 0; t < 3; ++t) {
      cplx ez, er;
      filament_e(cs.len, cs.rho, cs.z, t, ez, er);
      const double scale = std::abs(ez) + std::abs(er);
      const double tol_z = t == 0 ? cs.tol_integral : 1e-7;
      EXPECT_NEAR(std::abs(got.v[t][2] - ez), 0.0, tol_z * scale)
          << "term " << t << " rho " << cs.rho << " z " << cs.z;
      EXPECT_NEAR(std::abs(got.v[t][0] - er), 0.0, 1e-7 * scale)
          << "term " << t << " rho " << cs.rho << " z " << cs.z;
      EXPECT_EQ(got.v[t][1], 0.0);
    }
  }
}

TEST(ElectricKernel, ExtendedKernelMatchesTheTubeField) {
  struct Case {
    double rho, z;
    double tol;  // relative to the field of the tube; 0: only beat the thin wire
  };
  // A fat segment (radius 0.005, length 0.1): beside it, off its side,
  // inside its radius, and near an end where the expansion is coarser.
  const Case cases[] = {{0.02, 0.0, 1e-4}, {0.05, 0.03, 1e-4}, {0.002, 0.0, 3e-3},
                        {0.01, 0.06, 0.0}, {0.015, 0.045, 0.0}};
  for (const Case& cs : cases) {
    cplx ext[6], thin[6];
    ekscx(0.005, 0.1, cs.z, cs.rho, kernel_k, 1, 1, 1, ext[0], ext[1], ext[2], ext[3], ext[4],
          ext[5]);
    eksc(0.1, cs.z, cs.rho, kernel_k, 1, thin[0], thin[1], thin[2], thin[3], thin[4], thin[5]);
    for (int t = 0; t < 3; ++t) {
      cplx ez, er;
      tube_e(0.1, 0.005, cs.rho, cs.z, t, ez, er);
      const int iz = t == 0 ? 4 : t == 1 ? 0 : 2;  // results: sin, cos, const pairs
      const double scale = std::abs(ez) + std::abs(er);
      const double ext_err = std::abs(ext[iz] - ez) + std::abs(ext[iz + 1] - er);
      const double thin_err = std::abs(thin[iz] - ez) + std::abs(thin[iz + 1] - er);
      EXPECT_LT(ext_err, 0.5 * thin_err) << cs.rho << " " << cs.z << " term " << t;
      if (cs.tol > 0.0) {
        EXPECT_LT(ext_err, cs.tol * scale) << cs.rho << " " << cs.z << " " << t;
      }
    }
  }
}

TEST(ElectricKernel, FieldFollowsTheSegmentDirection) {
  // The same geometry turned: a segment along (1,2,2)/3 and a point at the
  // matching place gives the turned field.
  z_source(0.1, 0.001);
  dataj.approx_distance = 1e9;
  efld(0.02, 0.0, 0.03, 0.0, 1);
  const Nine straight = fields();
  const double u[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
  const double e[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3};  // unit, normal to u
  clear_structure();
  set_segment(1, 1 - .05 * u[0], 2 - .05 * u[1], 3 - .05 * u[2], 1 + .05 * u[0],
              2 + .05 * u[1], 3 + .05 * u[2], .001, 0, 0);
  load_wire_source(1);
  dataj.approx_distance = 1e9;
  efld(1 + .03 * u[0] + .02 * e[0], 2 + .03 * u[1] + .02 * e[1], 3 + .03 * u[2] + .02 * e[2],
       0.0, 1);
  const Nine turned = fields();
  for (int t = 0; t < 3; ++t)
    for (int c = 0; c < 3; ++c) {
      const cplx expect = straight.v[t][2] * u[c] + straight.v[t][0] * e[c];
      EXPECT_NEAR(std::abs(turned.v[t][c] - expect), 0.0, 1e-9 * size_of(straight, t));
    }
}

TEST(ElectricKernel, SelfTermMatchesTheFieldAtTheWireSurface) {
  struct Case {
    double len, radius;
  };
  for (Case cs : {Case{0.05, 0.001}, Case{0.1, 0.0001}, Case{0.02, 0.002}}) {
    z_source(cs.len, cs.radius);
    // On the segment itself (nd = 0): observation at the centre, radius a.
    efld(0.0, 0.0, 0.0, cs.radius, 0);
    const Nine self = fields();
    // The same point taken as a neighbour's (nd = 1) integrates in full.
    efld(0.0, 0.0, 0.0, cs.radius, 1);
    const Nine full = fields();
    cplx ez, er;
    filament_e(cs.len, cs.radius, 0.0, 0, ez, er, 200000);
    EXPECT_NEAR(std::abs(self.v[0][2] - ez), 0.0, 5e-5 * std::abs(ez)) << cs.len;
    EXPECT_NEAR(std::abs(full.v[0][2] - ez), 0.0, 5e-5 * std::abs(ez)) << cs.len;
    // On the axis through the centre (a = 0 excluded) the radial field of a
    // symmetric term vanishes.
    EXPECT_NEAR(std::abs(self.v[0][0]), 0.0, 1e-9 * std::abs(ez));
  }
}

TEST(ElectricKernel, PointOnTheAxisHasOnlyAnAxialField) {
  z_source(0.1, 0.001);
  dataj.approx_distance = 1e9;
  efld(0.0, 0.0, 0.3, 0.0, 1);
  const Nine n = fields();
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(n.v[t][0], 0.0);
    EXPECT_EQ(n.v[t][1], 0.0);
    cplx ez, er;
    filament_e(0.1, 1e-9, 0.3, t, ez, er);
    EXPECT_NEAR(std::abs(n.v[t][2] - ez), 0.0, 1e-6 * std::abs(ez)) << t;
  }
  // The extended kernel on the axis, beyond either end and inside the
  // source, with every pair of end codes (2 takes the thin-wire terms).
  for (int c1 : {0, 1, 2})
    for (int c2 : {0, 1, 2})
      for (double z : {0.3, -0.2, 0.01}) {
        z_source(0.1, 0.001);
        dataj.approx_distance = 1e9;
        dataj.extended_kernel = 1;
        dataj.end1_kernel[1] = c1;
        dataj.end2_kernel[1] = c2;
        efld(0.0, 0.0, z, 0.0, 1);
        const Nine e = fields();
        for (int t = 0; t < 3; ++t) {
          EXPECT_EQ(e.v[t][0], 0.0) << c1 << c2 << " z " << z << " term " << t;
          EXPECT_EQ(e.v[t][1], 0.0) << c1 << c2 << " z " << z << " term " << t;
          EXPECT_TRUE(std::isfinite(std::abs(e.v[t][2]))) << c1 << c2 << " z " << z << " term " << t;
        }
      }
}

TEST(ElectricKernel, CurrentElementApproximationAtADistance) {
  struct Case {
    double x, y, z;
  };
  // A short segment seen from 3 to 20 wavelengths in several directions; the
  // element neglects the phase change along the segment, a relative error
  // of about (k s)^2 / 24 = 1.6e-4.
  for (Case cs : {Case{3, 0, 0}, Case{0, 4, 4}, Case{1, -2, 10}, Case{0.5, 0, -20}}) {
    z_source(0.01, 0.001);
    dataj.approx_distance = 1e9;
    efld(cs.x, cs.y, cs.z, 0.0, 1);
    const Nine exact = fields();
    dataj.approx_distance = 1.0;
    efld(cs.x, cs.y, cs.z, 0.0, 1);
    const Nine approx = fields();
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(std::abs(approx.v[0][c] - exact.v[0][c]), 0.0, 3e-4 * size_of(exact, 0));
      EXPECT_NEAR(std::abs(approx.v[2][c] - exact.v[2][c]), 0.0, 3e-4 * size_of(exact, 2));
      EXPECT_EQ(approx.v[1][c], 0.0);
    }
  }
}

TEST(ElectricKernel, ApproximationStartsAtTheKhDistanceItself) {
  // Segment along x at the origin, point at distance exactly 2 on z.
  clear_structure();
  set_segment(1, -.01, 0, 0, .01, 0, 0, .001, 0, 0);
  load_wire_source(1);
  dataj.approx_distance = 2.0;
  efld(0.0, 0.0, 2.0, 0.0, 1);
  EXPECT_EQ(dataj.field_sin_z, 0.0);
  dataj.approx_distance = std::nextafter(2.0, 3.0);
  efld(0.0, 0.0, 2.0, 0.0, 1);
  EXPECT_NE(dataj.field_sin_z, 0.0);
}

TEST(ElectricKernel, GroundImages) {
  // A tilted segment above the ground and points above it.
  struct Case {
    double x, y, z;
    double khd;
  };
  const Case cases[] = {{0.05, 0.02, 0.1, 1.0}, {0.3, -0.2, 0.02, 1.0}, {0.0, 0.0, 0.3, 1.0},
                        {2.0, 1.0, 0.5, 1.0},   {0.05, 0.02, 0.1, 1e9}};
  const double x1 = -0.03, y1 = 0.01, z1 = 0.05, x2 = 0.04, y2 = -0.02, z2 = 0.09;
  auto evaluate = [&](const Case& cs, int terms, int type, cplx ratio) {
    clear_structure();
    set_segment(1, x1, y1, z1, x2, y2, z2, .001, 0, 0);
    load_wire_source(1);
    gnd.ground_terms = terms;
    gnd.ground_type = type;
    gnd.ground_ratio = ratio;
    dataj.approx_distance = cs.khd;
    efld(cs.x, cs.y, cs.z, 0.0, 1);
    return fields();
  };
  for (const Case& cs : cases) {
    const Nine perfect = evaluate(cs, 2, 1, 1.0);
    const Nine ratio0 = evaluate(cs, 2, 0, 0.0);
    const Nine free = evaluate(cs, 1, 0, 1.0);
    const Nine ratio1 = evaluate(cs, 2, 0, 1.0);
    // The mirrored segment in free space: image current reversed in its
    // horizontal part, so the sine term changes sign.
    clear_structure();
    set_segment(1, x2, y2, -z2, x1, y1, -z1, .001, 0, 0);
    load_wire_source(1);
    dataj.approx_distance = cs.khd;
    efld(cs.x, cs.y, cs.z, 0.0, 1);
    const Nine image = fields();
    for (int t = 0; t < 3; ++t) {
      const double tol = 1e-12 * (size_of(free, t) + size_of(image, t)) + 1e-300;
      for (int c = 0; c < 3; ++c) {
        const cplx mirrored = free.v[t][c] + (t == 1 ? -1.0 : 1.0) * image.v[t][c];
        EXPECT_NEAR(std::abs(perfect.v[t][c] - mirrored), 0.0, tol) << t << c;
        EXPECT_NEAR(std::abs(ratio0.v[t][c] - perfect.v[t][c]), 0.0, tol) << t << c;
        EXPECT_NEAR(std::abs(ratio1.v[t][c] - free.v[t][c]), 0.0, tol) << t << c;
      }
    }
  }
}

TEST(ElectricKernel, EndCodesOfTheExtendedKernel) {
  struct Case {
    const char* name;
    double bend;      // x offset of segment 2's far end (0: collinear)
    double radius2;   // radius of segment 2
    int link1_of_1;   // end-1 link of segment 1
    int code1, code2; // expected codes of segment 1's ends
  };
  // Segment 1 along z from 0 to 0.1; segment 2 continues from its end 2.
  const Case cases[] = {
      {"free end 1, collinear partner", 0.0, 0.001, 0, 1, 0},
      {"bent partner", 0.02, 0.001, 0, 1, 2},
      {"partner of other radius", 0.0, 0.0011, 0, 1, 2},
      {"radius within 1e-6", 0.0, 0.001 * (1 + 5e-7), 0, 1, 0},
      {"vertical on ground", 0.0, 0.001, 1, 0, 0},
      {"on a patch", 0.0, 0.001, 10001, 2, 0},
  };
  for (const Case& cs : cases) {
    clear_structure();
    set_segment(1, 0, 0, 0, 0, 0, .1, .001, cs.link1_of_1, 2);
    set_segment(2, 0, 0, .1, cs.bend, 0, .2, cs.radius2, 1, 0);
    kernel_end_codes(1);
    EXPECT_EQ(dataj.end1_kernel[1], cs.code1) << cs.name;
    EXPECT_EQ(dataj.end2_kernel[1], cs.code2) << cs.name;
  }
  // A slanted segment on the ground, and a junction of three ends whose
  // links do not pair up.
  clear_structure();
  set_segment(1, 0, 0, 0, .05, 0, .1, .001, 1, 0);
  kernel_end_codes(1);
  EXPECT_EQ(dataj.end1_kernel[1], 2);
  EXPECT_EQ(dataj.end2_kernel[1], 1);
  clear_structure();
  set_segment(1, 0, 0, -.1, 0, 0, 0, .001, 0, 2);
  set_segment(2, 0, 0, 0, 0, 0, .1, .001, -3, 0);
  set_segment(3, 0, 0, 0, .1, 0, 0, .001, 1, 0);
  for (int j = 1; j <= 3; ++j) {
    kernel_end_codes(j);
    EXPECT_EQ(j == 1 ? dataj.end2_kernel[1] : dataj.end1_kernel[1], 2) << j;
  }
  // Ends meeting end 1 to end 1, collinear: the pair closes with -j links.
  clear_structure();
  set_segment(1, 0, 0, 0, 0, 0, .1, .001, -2, 0);
  set_segment(2, 0, 0, 0, 0, 0, -.1, .001, -1, 0);
  kernel_end_codes(2);
  EXPECT_EQ(dataj.end1_kernel[1], 0);
}

TEST(ElectricKernel, RadialScreenMakesTheGroundNearlyPerfectWithinItsRadius) {
  // A screen of very many fine radials has a vanishing surface impedance:
  // under it the finite ground acts as a perfect one; a specular point
  // beyond the screen radius sees the bare ground.
  struct Case {
    double x, y, z;
    bool under_screen;
  };
  auto evaluate = [](const Case& cs, int type, int radials) {
    clear_structure();
    set_segment(1, -0.03, 0.01, 0.05, 0.04, -0.02, 0.09, .001, 0, 0);
    load_wire_source(1);
    dataj.approx_distance = 1.0;
    gnd.ground_terms = 2;
    gnd.ground_type = type;
    gnd.ground_ratio = cplx(0.3, -0.1);
    gnd.radial_count = radials;
    if (radials != 0) {
      gnd.screen_factor = cplx(0.0, 2367.067 / radials);
      gnd.screen_ref_radius = radials * 1e-9;
      gnd.screen_radius = 1.0;
    }
    efld(cs.x, cs.y, cs.z, 0.0, 1);
    return fields();
  };
  for (Case cs : {Case{0.2, 0.1, 0.1, true}, Case{0.0, -0.1, 0.3, true}, Case{6.0, 0.0, 0.05, false}}) {
    const Nine screen = evaluate(cs, 0, 100000);
    const Nine other = cs.under_screen ? evaluate(cs, 1, 0) : evaluate(cs, 0, 0);
    for (int t = 0; t < 3; ++t)
      for (int c = 0; c < 3; ++c) {
        const double scale = std::abs(other.v[0][0]) + std::abs(other.v[0][1]) +
                             std::abs(other.v[0][2]) + std::abs(other.v[t][c]);
        EXPECT_NEAR(std::abs(screen.v[t][c] - other.v[t][c]), 0.0,
                    (cs.under_screen ? 1e-3 : 1e-12) * scale)
            << cs.x << " term " << t << " component " << c;
      }
  }
}
