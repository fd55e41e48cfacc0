// Wire magnetic-field kernel: the three terms against brute-force
// summation of the retarded filament field, the static Biot-Savart field
// close to a short segment, the near-axis expansion, symmetry in zp, and
// the ground images.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "blocks.h"
#include "kernels_fixture.h"
#include "kernels_reference.h"
#include "solver/hfield.h"

using namespace kernels_test;

namespace {

struct Nine {
  cplx v[3][3];
};

Nine fields() {
  return {{{dataj.field_const_x, dataj.field_const_y, dataj.field_const_z},
           {dataj.field_sin_x, dataj.field_sin_y, dataj.field_sin_z},
           {dataj.field_cos_x, dataj.field_cos_y, dataj.field_cos_z}}};
}

void z_source(double len) {
  clear_structure();
  set_segment(1, 0, 0, -0.5 * len, 0, 0, 0.5 * len, 0.001, 0, 0);
  load_wire_source(1);
}

}  // namespace

TEST(MagneticKernel, TermsMatchTheRetardedFilamentField) {
  struct Case {
    double len, rho, zp;
  };
  // Beside, near an end, beyond an end, far away; the last two lie close to
  // the axis beyond the end (rho / (zp - s/2) below 0.001).
  const Case cases[] = {{0.1, 0.01, 0.0},   {0.1, 0.02, 0.045}, {0.05, 0.01, -0.06},
                        {0.2, 0.5, 0.7},     {0.1, 1e-5, 0.1},   {0.1, 2e-5, -0.3}};
  for (const Case& cs : cases) {
    z_source(cs.len);
    // The point at azimuth 90 degrees: the field points along -x.
    hsfld(0.0, cs.rho, cs.zp, 0.0);
    const Nine got = fields();
    for (int t = 0; t < 3; ++t) {
      const cplx expect = filament_h(cs.len, cs.rho, cs.zp, t, 200000);
      const double tol = (t == 0 ? 1e-5 : 1e-7) * std::abs(expect) + 1e-12;
      EXPECT_NEAR(std::abs(got.v[t][0] + expect), 0.0, tol)
          << "term " << t << " rho " << cs.rho << " zp " << cs.zp;
      EXPECT_EQ(got.v[t][1], 0.0);
      EXPECT_EQ(got.v[t][2], 0.0);
    }
  }
}

TEST(MagneticKernel, StaticBiotSavartCloseToAShortSegment) {
  // Within a hundredth of a wavelength the retardation is negligible.
  struct Case {
    double rho, zp;
  };
  for (Case cs : {Case{0.001, 0.0}, Case{0.002, 0.003}, Case{0.0005, -0.004}}) {
    const double len = 0.005, h = 0.5 * len;
    z_source(len);
    hsfld(cs.rho, 0.0, cs.zp, 0.0);
    const double hs = ((cs.zp + h) / std::hypot(cs.zp + h, cs.rho) -
                       (cs.zp - h) / std::hypot(cs.zp - h, cs.rho)) /
                      (4.0 * ref_pi * cs.rho);
    EXPECT_NEAR(dataj.field_const_y.real(), hs, 1e-3 * hs);
    EXPECT_NEAR(dataj.field_const_y.imag(), 0.0, 2e-3 * hs);
  }
}

TEST(MagneticKernel, SineTermIsOddInTheAxialPosition) {
  z_source(0.1);
  hsfld(0.03, 0.0, 0.04, 0.0);
  const Nine up = fields();
  hsfld(0.03, 0.0, -0.04, 0.0);
  const Nine down = fields();
  EXPECT_NEAR(std::abs(up.v[0][1] - down.v[0][1]), 0.0, 1e-12 * std::abs(up.v[0][1]));
  EXPECT_NEAR(std::abs(up.v[1][1] + down.v[1][1]), 0.0, 1e-12 * std::abs(up.v[1][1]));
  EXPECT_NEAR(std::abs(up.v[2][1] - down.v[2][1]), 0.0, 1e-12 * std::abs(up.v[2][1]));
}

TEST(MagneticKernel, PointsOnTheAxisAndOnTheImageAxis) {
  z_source(0.1);
  hsfld(0.0, 0.0, 0.3, 0.0);
  const Nine on_axis = fields();
  for (int t = 0; t < 3; ++t)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(on_axis.v[t][c], 0.0);
  // A vertical segment above perfect ground: a point on its axis below
  // the source keeps only the (zero) direct field, a point beside the
  // image axis gets both.
  clear_structure();
  set_segment(1, 0.1, 0, 0.2, 0.1, 0, 0.3, 0.001, 0, 0);
  load_wire_source(1);
  gnd.ground_terms = 2;
  gnd.ground_type = 1;
  hsfld(0.1, 0.0, 0.05, 0.0);
  EXPECT_EQ(dataj.field_const_y, 0.0);
}

TEST(MagneticKernel, GroundImages) {
  const double x1 = -0.03, y1 = 0.01, z1 = 0.05, x2 = 0.04, y2 = -0.02, z2 = 0.09;
  struct Case {
    double x, y, z;
  };
  auto evaluate = [&](const Case& cs, int terms, int type, cplx ratio) {
    clear_structure();
    set_segment(1, x1, y1, z1, x2, y2, z2, .001, 0, 0);
    load_wire_source(1);
    gnd.ground_terms = terms;
    gnd.ground_type = type;
    gnd.ground_ratio = ratio;
    hsfld(cs.x, cs.y, cs.z, 0.0);
    return fields();
  };
  for (Case cs : {Case{0.05, 0.02, 0.1}, Case{0.3, -0.2, 0.02}, Case{0.0, 0.0, 0.3}}) {
    const Nine perfect = evaluate(cs, 2, 1, 1.0);
    const Nine ratio0 = evaluate(cs, 2, 0, 0.0);
    const Nine sommerfeld0 = evaluate(cs, 2, 2, 0.0);
    const Nine free = evaluate(cs, 1, 0, 1.0);
    const Nine ratio1 = evaluate(cs, 2, 0, 1.0);
    clear_structure();
    set_segment(1, x2, y2, -z2, x1, y1, -z1, .001, 0, 0);
    load_wire_source(1);
    hsfld(cs.x, cs.y, cs.z, 0.0);
    const Nine image = fields();
    for (int t = 0; t < 3; ++t)
      for (int c = 0; c < 3; ++c) {
        const double tol = 1e-12 * (std::abs(free.v[t][c]) + std::abs(image.v[t][c])) + 1e-15;
        const cplx mirrored = free.v[t][c] + (t == 1 ? -1.0 : 1.0) * image.v[t][c];
        EXPECT_NEAR(std::abs(perfect.v[t][c] - mirrored), 0.0, tol);
        EXPECT_NEAR(std::abs(ratio0.v[t][c] - perfect.v[t][c]), 0.0, tol);
        EXPECT_NEAR(std::abs(sommerfeld0.v[t][c] - perfect.v[t][c]), 0.0, tol);
        EXPECT_NEAR(std::abs(ratio1.v[t][c] - free.v[t][c]), 0.0, tol);
      }
  }
}

TEST(MagneticKernel, RadialScreenMakesTheGroundNearlyPerfectWithinItsRadius) {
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
    hsfld(cs.x, cs.y, cs.z, 0.0);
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
