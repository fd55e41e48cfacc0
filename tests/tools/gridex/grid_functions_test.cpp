// The ground-field functions of the grid generator: the integration path
// against a known integral, independence of the tail start and of the path,
// the limits at the image point, the symmetries on the vertical, a ground
// like free space, and the approach to Norton's formulas of the engine far
// from the source.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "blocks.h"
#include "solver/ground_kernel.h"
#include "sommerfeld_integrals.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;

// Largest difference of the four functions over their largest magnitude.
double relative_difference(const ground_functions& a, const ground_functions& b) {
  const cplx da[4] = {a.erv, a.ezv, a.erh, a.eph}, db[4] = {b.erv, b.ezv, b.erh, b.eph};
  double d = 0.0, s = 0.0;
  for (int k = 0; k < 4; ++k) {
    d = std::max(d, std::abs(da[k] - db[k]));
    s = std::max(s, std::abs(da[k]));
  }
  return d / s;
}

// A lossy ground, a lossless one (branch point on the real axis), a
// low-loss one and a good conductor.
const cplx grounds[] = {{10.0, -18.0}, {4.0, 0.0}, {16.0, -0.1}, {80.0, -3000.0}};

// With the kernel lambda/gamma1 the path and tail give the free-space
// Green's function exp(-jkR)/R, on the horizon (the oscillating tail
// summed by extrapolation), above it and on the vertical.
TEST(GridIntegrals, PathGivesTheFreeSpaceGreenFunction) {
  for (double th : {0.0, 5.0, 30.0, 90.0}) {
    for (double r : {0.02, 0.2, 0.9}) {
      const double rho = r * std::cos(th * deg), z = r * std::sin(th * deg);
      const lambda_integrand green = [&](const lambda_point& p, four_values& out) {
        out[0] = std::cyl_bessel_j(0.0, p.lambda * rho) * std::exp(-p.gamma1 * z) * p.lambda *
                 p.w1;
        out[1] = out[2] = out[3] = 0.0;
      };
      for (bool split : {false, true}) {
        integration_options opt;
        opt.split_path = split;
        const four_values v = sommerfeld_integral(green, rho, z, cplx(20.0, -5.0), 1.0 / r, opt);
        const cplx expect = std::polar(1.0, -grid_k * r) / r;
        EXPECT_LT(std::abs(v[0] - expect), 1e-11 * std::abs(expect)) << th << " " << r;
      }
    }
  }
}

// The functions do not depend on where the asymptotic tail starts nor on
// how the part before it is mapped, on the horizon and above it.
TEST(GridIntegrals, IndependentOfTheCutOffAndThePath) {
  for (const cplx& eps : grounds) {
    for (double th : {0.0, 5.0, 20.0, 60.0, 90.0}) {
      for (double r : {0.02, 0.2, 0.95}) {
        const ground_functions base = sommerfeld_values(eps, r, th * deg);
        integration_options later;
        later.tail_start = 6.0;
        integration_options split;
        split.split_path = true;
        split.tail_start = 4.0;
        EXPECT_LT(relative_difference(base, sommerfeld_values(eps, r, th * deg, later)), 1e-8)
            << eps << " theta " << th << " R " << r;
        EXPECT_LT(relative_difference(base, sommerfeld_values(eps, r, th * deg, split)), 1e-8)
            << eps << " theta " << th << " R " << r;
      }
    }
  }
}

// The R = 0 column holds the limits along each elevation: the functions at
// small R approach them linearly in R.
TEST(GridFunctions, LimitsAtTheImagePoint) {
  for (const cplx& eps : {grounds[0], grounds[1]}) {
    for (double th : {0.0, 30.0, 90.0}) {
      const ground_functions at0 = sommerfeld_values(eps, 0.0, th * deg);
      const double d3 = relative_difference(at0, sommerfeld_values(eps, 1e-3, th * deg));
      const double d4 = relative_difference(at0, sommerfeld_values(eps, 1e-4, th * deg));
      EXPECT_LT(d3, 0.05) << eps << " " << th;
      EXPECT_NEAR(d4 / d3, 0.1, 0.02) << eps << " " << th;
    }
  }
}

// Straight above the image the radial field of the vertical element
// vanishes, and the field of a horizontal element is along the element, so
// its phi field seen at phi = 90 degrees is minus its radial field.
TEST(GridFunctions, SymmetriesOnTheVertical) {
  for (const cplx& eps : grounds) {
    for (double r : {0.0, 0.05, 0.6}) {
      const ground_functions v = sommerfeld_values(eps, r, 90.0 * deg);
      const double size = std::abs(v.erh) + std::abs(v.ezv);
      EXPECT_LT(std::abs(v.erv), 1e-12 * size) << eps << " " << r;
      EXPECT_LT(std::abs(v.eph + v.erh), 1e-9 * size) << eps << " " << r;
    }
  }
}

// A ground of permittivity 1 is free space: no correction anywhere.
TEST(GridFunctions, FreeSpaceGroundHasNoCorrection) {
  for (double r : {0.0, 0.1, 0.7}) {
    const ground_functions v = sommerfeld_values(cplx(1.0, 0.0), r, 0.3);
    EXPECT_EQ(v.erv, cplx(0.0));
    EXPECT_EQ(v.ezv, cplx(0.0));
    EXPECT_EQ(v.erh, cplx(0.0));
    EXPECT_EQ(v.eph, cplx(0.0));
  }
}

// The four functions as the engine's Norton formulas give them (method 2 of
// the ground correction, for a short element at the origin), in grid units.
ground_functions norton(cplx eps, double r, double theta) {
  gnd.image_factor = (eps - 1.0) / (eps + 1.0);
  gwav.gw_ratio = 1.0 / std::sqrt(eps);
  gwav.gw_ratio_sq = gwav.gw_ratio * gwav.gw_ratio;
  dataj = dataj_block{};
  dataj.src_length = 1e-6;
  incom = incom_block{};
  incom.ground_field_method = 2;
  const cplx norm = r * std::polar(1.0, grid_k * r) / dataj.src_length;
  const double rho = r * std::cos(theta), z = r * std::sin(theta);
  cplx e[9];
  ground_functions g;
  incom.obs_x = rho;
  incom.obs_z = z;
  dataj.src_dir_z = 1.0;
  incom.src_horiz_x = 1.0;
  sflds(0.0, e);
  g.erv = e[0] * norm;
  g.ezv = e[2] * norm;
  dataj.src_dir_z = 0.0;
  dataj.src_dir_x = 1.0;
  incom.src_horiz_len = 1.0;
  sflds(0.0, e);
  g.erh = e[0] * norm;
  EXPECT_LT(std::abs(e[2] * norm + g.erv), 1e-9 * std::abs(g.erv));  // ezh = -erv
  incom.obs_x = 0.0;
  incom.obs_y = rho;
  sflds(0.0, e);
  g.eph = -e[0] * norm;  // the phi direction at phi = 90 degrees is -x
  return g;
}

// Far from the source the functions approach Norton's formulas with every
// sign: the difference, in field units times R, falls like 1/R.
TEST(GridFunctions, ApproachNortonsFormulasFarAway) {
  for (const cplx& eps : {grounds[0], grounds[3]}) {
    for (double th : {20.0, 60.0}) {
      double last = 0.0;
      for (double r : {2.0, 4.0, 8.0, 16.0}) {
        const ground_functions exact = sommerfeld_values(eps, r, th * deg);
        const ground_functions approx = norton(eps, r, th * deg);
        const double d = relative_difference(exact, approx);
        if (r == 2.0) {
          EXPECT_LT(d, 0.25) << eps << " " << th;
        } else {
          EXPECT_NEAR(d / last, 0.5, 0.12) << eps << " " << th << " R " << r;
        }
        last = d;
      }
    }
  }
}

}  // namespace
