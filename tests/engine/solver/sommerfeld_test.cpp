// The routines of the Sommerfeld/Norton ground on their own: the
// attenuation function against its closed form, the bicubic interpolation
// on grids of known functions (exactness, extrapolation, the region that
// serves a point, independence of the cell cache), the ground correction of
// a current element over a generated grid (symmetry and reciprocity), and
// the Romberg integration along a segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "blocks.h"
#include "grid_file.h"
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

// Fills ggrid with fn(region, function, x, y) at every point of the three
// regions.
template <class Fn>
void fill_region_grid(Fn fn) {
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
          cell(r, i, j, f) = fn(r, f, g.x0 + (i - 1) * g.dx, g.y0 + (j - 1) * g.dy);
  }
  grid_loaded();
}

// Fills ggrid with fn(function, x, y), the same in every region.
template <class Fn>
void fill_grid(Fn fn) {
  fill_region_grid([&](int, int f, double x, double y) { return fn(f, x, y); });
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

// The cache only saves work: on a grid of arbitrary values every point off
// the two lines where regions meet gets the same value (to the bit) whichever
// point was interpolated before it, and a new grid is never read through the
// cells of the old one. A point exactly on such a line may be served by the
// cell kept from the neighbouring region, which interpolates it as well but
// not to the same bits; on a cubic both agree (ExactForTensorCubics).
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
    const bool on_region_edge = pts[k].first == regions[1].x0 || pts[k].second == regions[2].y0;
    if (on_region_edge) continue;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f[c], fresh[4 * k + c]) << k;
  }
  fill_grid(tensor_cubic);
  const auto [x, y] = pts[order.back()];
  cplx f[4];
  intrp(x, y, f[0], f[1], f[2], f[3]);
  const cplx expect = tensor_cubic(1, x, y);
  EXPECT_LT(std::abs(f[0] - expect), 1e-9 * (1.0 + std::abs(expect)));
}

// Region 1 serves every distance up to the first distance of region 2
// (included); beyond it region 3 serves the elevations above its first
// angle and region 2 the rest (that angle included). A different cubic in
// each region tells which one served a point; each point starts from an
// empty cache.
TEST(SommerfeldInterpolation, EachRegionServesItsOwnPoints) {
  fill_region_grid([](int r, int f, double x, double y) { return tensor_cubic(f + 4 * r, x, y); });
  const double edge_x = regions[1].x0, edge_y = regions[2].y0;
  const struct {
    double x, y;
    int region;
  } cases[] = {
      {0.1, 0.8, 1},           {edge_x, 0.1, 1},     {edge_x, 1.2, 1},
      {0.2000001, 0.1, 2},     {0.2000001, 1.2, 3},  {0.6, edge_y, 2},
      {0.6, edge_y + 1e-7, 3}, {0.95, 0.02, 2},      {0.95, 1.5, 3},
      {1.04, 0.3, 2},          {1.04, 0.4, 3},
  };
  for (const auto& c : cases) {
    grid_loaded();
    cplx f[4];
    intrp(c.x, c.y, f[0], f[1], f[2], f[3]);
    const cplx expect = tensor_cubic(1 + 4 * c.region, c.x, c.y);
    EXPECT_LT(std::abs(f[0] - expect), 1e-9 * std::abs(expect)) << c.x << " " << c.y;
  }
}

// The ground correction (grid interpolation) at obs of a unit current
// element at c along the unit direction d.
void element_correction(const double (&c)[3], const double (&d)[3], const double (&obs)[3],
                        cplx (&field)[3]) {
  dataj = dataj_block{};
  dataj.src_x = c[0];
  dataj.src_y = c[1];
  dataj.src_z = c[2];
  dataj.src_dir_x = d[0];
  dataj.src_dir_y = d[1];
  dataj.src_dir_z = d[2];
  incom = incom_block{};
  incom.obs_x = obs[0];
  incom.obs_y = obs[1];
  incom.obs_z = obs[2];
  const double h = std::hypot(d[0], d[1]);
  incom.src_horiz_len = h;
  incom.src_horiz_x = h > 0.0 ? d[0] / h : 1.0;
  incom.src_horiz_y = h > 0.0 ? d[1] / h : 0.0;
  incom.ground_field_method = 1;
  cplx e[9];
  sflds(0.0, e);
  for (int k = 0; k < 3; ++k) field[k] = e[k];
}

// Loads the generator's grid for a lossy ground into ggrid.
void load_generated_grid() {
  static std::unique_ptr<sommerfeld_grid> made;
  if (!made) {
    made = std::make_unique<sommerfeld_grid>();
    make_grid(cplx(10.0, -18.0), *made, 8);
  }
  static_assert(sizeof(sommerfeld_grid) == sizeof(ggrid_block), "the record is the block");
  std::memcpy(static_cast<void*>(&ggrid), made.get(), sizeof ggrid);
  grid_loaded();
}

// Over the generated grid the correction behaves as a field of the element:
// straight above a horizontal element it lies along the element, whatever
// the azimuth from which the vertical is approached, and it is reciprocal
// (the field of element 1 along element 2 equals that of 2 along 1) for
// vertical, horizontal and oblique elements, to rounding, as both
// directions read the grid at the same image distance and elevation.
TEST(SommerfeldCorrection, SymmetricAndReciprocalOverAGeneratedGrid) {
  load_generated_grid();
  const double along[3] = {std::cos(1.1), std::sin(1.1), 0.0};
  for (double height : {0.03, 0.3}) {
    cplx first[3];
    for (double azimuth : {0.0, 1.3, 3.8}) {
      const double rho = 1e-9;
      const double obs[3] = {rho * std::cos(azimuth), rho * std::sin(azimuth), height};
      cplx e[3];
      element_correction({0.0, 0.0, 0.02}, along, obs, e);
      if (azimuth == 0.0) std::copy(e, e + 3, first);
      const double size = std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]);
      const cplx cross = e[0] * along[1] - e[1] * along[0];
      EXPECT_GT(size, 0.0);
      EXPECT_LT(std::abs(cross) + std::abs(e[2]), 1e-5 * size) << height << " " << azimuth;
      for (int k = 0; k < 3; ++k) EXPECT_LT(std::abs(e[k] - first[k]), 1e-5 * size) << azimuth;
    }
  }

  const struct {
    double d1[3], d2[3], p1[3], p2[3];
  } pairs[] = {
      {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.05}, {0.3, 0.2, 0.1}},
      {{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 0.0, 0.02}, {0.04, 0.07, 0.03}},
      {{1.0 / 3, 2.0 / 3, 2.0 / 3}, {1.0, 0.0, 0.0}, {0.1, 0.0, 0.1}, {0.5, 0.4, 0.05}},
      {{0.6, 0.0, -0.8}, {1.0 / 3, 2.0 / 3, 2.0 / 3}, {0.0, 0.1, 0.2}, {-0.3, 0.3, 0.15}},
      {{along[0], along[1], 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.05}, {0.1, -0.25, 0.05}},
  };
  for (const auto& p : pairs) {
    cplx e1[3], e2[3];
    element_correction(p.p1, p.d1, p.p2, e1);
    element_correction(p.p2, p.d2, p.p1, e2);
    const cplx v12 = e1[0] * p.d2[0] + e1[1] * p.d2[1] + e1[2] * p.d2[2];
    const cplx v21 = e2[0] * p.d1[0] + e2[1] * p.d1[1] + e2[2] * p.d1[2];
    const double size = std::max(std::abs(e1[0]) + std::abs(e1[1]) + std::abs(e1[2]),
                                 std::abs(e2[0]) + std::abs(e2[1]) + std::abs(e2[2]));
    EXPECT_LT(std::abs(v12 - v21), 1e-9 * size) << v12 << " " << v21;
  }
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
