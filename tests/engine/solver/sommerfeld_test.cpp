// The routines of the Sommerfeld/Norton ground on their own: the
// attenuation function against its closed form, the bicubic interpolation
// on grids of known functions (exactness, extrapolation, independence of
// the cell cache), and the Romberg integration along a segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "blocks.h"
#include "kernels_fixture.h"
#include "solver/ground_kernel.h"
#include "units.h"

namespace {

using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// exp(z^2) erfc(z) = 2/sqrt(pi) * integral over t >= 0 of exp(-t^2 - 2 z t),
// by five-point Gauss-Legendre panels (any z of moderate size).
cplx scaled_erfc(cplx z) {
  const double x[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                       -0.9061798459386640};
  const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                       0.2369268850561891, 0.2369268850561891};
  const double h = 0.01, top = 9.0 + std::max(0.0, -z.real());
  cplx s = 0.0;
  for (double a = 0.0; a < top; a += h)
    for (int i = 0; i < 5; ++i) {
      const double t = a + 0.5 * h * (1.0 + x[i]);
      s += 0.5 * h * w[i] * std::exp(-t * t - 2.0 * z * t);
    }
  return s * (2.0 / std::sqrt(pi));
}

// The attenuation function follows 1 - sqrt(pi) z exp(z^2) erfc(z), z =
// j sqrt(p), within what its branch allows: the series (|z| <= 3, stopped at
// a relative term of 1e-6) and the six-term asymptotic form beyond, which is
// coarse just above |z| = 3 and exact far out; Re z < 0 takes the reflected
// form. F(0) is 1.
TEST(SommerfeldAttenuation, FollowsTheClosedForm) {
  const struct {
    cplx p;
    double tol;
  } cases[] = {
      {{1e-4, 1e-4}, 1e-10}, {{0.0, 0.5}, 1e-7},   {{2.0, -1.0}, 5e-6},
      {{8.9, 0.0}, 3e-5},    {{-8.0, 2.0}, 1e-6},  {{0.0, 8.99}, 1e-6},
      {{0.0, 9.01}, 2e-4},   {{30.0, -10.0}, 3e-5}, {{400.0, 0.0}, 1e-10},
      {{900.0, 100.0}, 1e-8},   {{-15.91, 2.4}, 1e-9}, {{-40.0, 1.0}, 1e-9},
  };
  for (const auto& c : cases) {
    const cplx z = cplx(0.0, 1.0) * std::sqrt(c.p);
    const cplx expect = 1.0 - std::sqrt(pi) * z * scaled_erfc(z);
    EXPECT_LT(std::abs(fbar(c.p) - expect), c.tol * std::abs(expect)) << c.p;
  }
  EXPECT_EQ(fbar(0.0), cplx(1.0));
}

// Region layout of the test grids (the generator's): distances from x0 in
// steps dx, angles from y0 in steps dy.
struct Region {
  int nx, ny;
  double x0, dx, y0, dy;
};
const Region regions[3] = {{11, 10, 0.0, 0.02, 0.0, pi / 18},
                           {17, 5, 0.2, 0.05, 0.0, pi / 36},
                           {9, 8, 0.2, 0.1, pi / 9, pi / 18}};

cplx& cell(int r, int i, int j, int f) {
  if (r == 1) return ggrid.grid_region1(i, j, f);
  if (r == 2) return ggrid.grid_region2(i, j, f);
  return ggrid.grid_region3(i, j, f);
}

// Fills ggrid with fn(function, x, y) at every point of the three regions.
template <class Fn>
void fill_grid(Fn fn) {
  ggrid = ggrid_block{};
  for (int r = 1; r <= 3; ++r) {
    const Region& g = regions[r - 1];
    ggrid.grid_nx[r] = g.nx;
    ggrid.grid_ny[r] = g.ny;
    ggrid.grid_x0[r] = g.x0;
    ggrid.grid_dx[r] = g.dx;
    ggrid.grid_y0[r] = g.y0;
    ggrid.grid_dy[r] = g.dy;
    for (int f = 1; f <= 4; ++f)
      for (int j = 1; j <= g.ny; ++j)
        for (int i = 1; i <= g.nx; ++i)
          cell(r, i, j, f) = fn(f, g.x0 + (i - 1) * g.dx, g.y0 + (j - 1) * g.dy);
  }
  grid_loaded();
}

// A complex cubic in x times a complex cubic in y, different for each
// function.
cplx tensor_cubic(int f, double x, double y) {
  const cplx a(0.3 * f, -0.2), b(-1.1, 0.4 * f), c(2.0, 0.5), d(-0.7 * f, 1.3);
  const cplx px = ((a * x + b) * x + c) * x + d;
  const cplx py = ((cplx(0.2, f) * y - 0.9) * y + cplx(1.0, -0.3)) * y + cplx(0.5, 0.5 * f);
  return px * py;
}

// Points of every region, in cells and between them, and beyond the last
// distance and angle of a region (extrapolated with its last cell).
std::vector<std::pair<double, double>> probe_points() {
  std::vector<std::pair<double, double>> p;
  for (double x : {0.0, 0.013, 0.07, 0.119, 0.19, 0.2, 0.23, 0.41, 0.66, 0.97, 1.0, 1.04})
    for (double deg : {0.0, 3.0, 9.0, 14.5, 19.9, 20.0, 20.1, 37.0, 64.0, 88.0, 90.0, 91.5})
      p.push_back({x, deg * pi / 180});
  return p;
}

// Interpolation is exact for a tensor-product cubic: inside the grid and in
// the extrapolated last cell of each region, whatever the order of calls.
TEST(SommerfeldInterpolation, ExactForTensorCubics) {
  fill_grid(tensor_cubic);
  std::vector<std::pair<double, double>> pts = probe_points();
  std::mt19937 shuffle(7);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [x, y] : pts) {
      cplx f[4];
      intrp(x, y, f[0], f[1], f[2], f[3]);
      for (int k = 0; k < 4; ++k) {
        const cplx expect = tensor_cubic(k + 1, x, y);
        EXPECT_LT(std::abs(f[k] - expect), 1e-9 * (1.0 + std::abs(expect)))
            << "x " << x << " y " << y << " function " << k + 1;
      }
    }
    std::shuffle(pts.begin(), pts.end(), shuffle);
  }
}

// The cache only saves work: on a grid of arbitrary values every point gets
// the same value (to the bit) whichever point was interpolated before it,
// and a new grid is never read through the cells of the old one.
TEST(SommerfeldInterpolation, CacheDoesNotChangeValues) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  fill_grid([&](int, double, double) { return cplx(u(gen), u(gen)); });
  const std::vector<std::pair<double, double>> pts = probe_points();
  std::vector<cplx> fresh;
  for (const auto& [x, y] : pts) {
    grid_loaded();  // an empty cache for each point
    cplx f[4];
    intrp(x, y, f[0], f[1], f[2], f[3]);
    fresh.insert(fresh.end(), f, f + 4);
  }
  std::vector<std::size_t> order(pts.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::shuffle(order.begin(), order.end(), gen);
  for (std::size_t k : order) {
    cplx f[4];
    intrp(pts[k].first, pts[k].second, f[0], f[1], f[2], f[3]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f[c], fresh[4 * k + c]) << k;
  }
  fill_grid(tensor_cubic);
  const auto [x, y] = pts[order.back()];
  cplx f[4];
  intrp(x, y, f[0], f[1], f[2], f[3]);
  const cplx expect = tensor_cubic(1, x, y);
  EXPECT_LT(std::abs(f[0] - expect), 1e-9 * (1.0 + std::abs(expect)));
}

// Integrands of the Romberg tests: nine values from one scalar g(t) (the
// sine and cosine components scaled as the segment terms are).
double (*scalar)(double);
void nine_of(double t, cplx* e) {
  const double g = scalar(t);
  for (int c = 0; c < 3; ++c) {
    e[c] = cplx(g * (c + 1), -g);
    e[3 + c] = std::sin(6.283185308 * t) * e[c];
    e[6 + c] = std::cos(6.283185308 * t) * e[c];
  }
}

// Smooth integrands converge to their integrals, an empty interval gives
// zeros; a jump keeps halving the step at the jump until the step limit,
// writes its line there and still ends close to the integral.
TEST(SommerfeldRomberg, IntegratesAlongTheSegment) {
  kernels_test::ListingFile listing;
  const struct {
    double (*g)(double);
    double a, b, integral;
  } smooth[] = {
      {[](double t) { return 1.0 + t * t; }, -0.05, 0.05, 0.1 + 2 * 0.05 * 0.05 * 0.05 / 3},
      {[](double t) { return std::exp(3.0 * t); }, -0.2, 0.3,
       (std::exp(0.9) - std::exp(-0.6)) / 3.0},
      {[](double t) { return std::cos(20.0 * t); }, 0.0, 0.4, std::sin(8.0) / 20.0},
  };
  cplx s[9];
  for (const auto& c : smooth) {
    scalar = c.g;
    rom2_of(c.a, c.b, s, 0.0, nine_of);
    EXPECT_NEAR(s[0].real(), c.integral, 1e-5 * std::abs(c.integral));
    EXPECT_NEAR(s[2].real(), 3.0 * c.integral, 3e-5 * std::abs(c.integral));
    EXPECT_NEAR(s[1].imag(), -c.integral, 1e-5 * std::abs(c.integral));
  }
  EXPECT_EQ(listing.text(), "");
  scalar = [](double t) { return 1.0 + t; };
  rom2_of(0.25, 0.25, s, 0.0, nine_of);
  for (const cplx& v : s) EXPECT_EQ(v, cplx(0.0));

  scalar = [](double t) { return t < 0.0123 ? 1.0 : 3.0; };
  rom2_of(-0.05, 0.05, s, 0.0, nine_of);
  EXPECT_NEAR(s[0].real(), (0.0123 + 0.05) + 3.0 * (0.05 - 0.0123), 1e-5);
  const std::string text = listing.text();
  EXPECT_NE(text.find(" ROM2 -- STEP SIZE LIMITED AT Z = 1.22"), std::string::npos) << text;
}

TEST(SommerfeldRombergDeathTest, UpperLimitBelowLowerStops) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kernels_test::ListingFile listing;
  const std::string path = listing.path.string();
  unit_close(3);
  EXPECT_EXIT(
      {
        unit_open(3, path, OpenMode::Replace);
        cplx s[9];
        rom2(0.1, -0.1, s, 0.0);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(kernels_test::read_file(path), " ERROR - B LESS THAN A IN ROM2\r\n");
}

}  // namespace
