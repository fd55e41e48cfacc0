// Excitation vectors and the currents routine on structures set directly in
// the blocks: applied-field sources, plane waves with and without a perfect
// ground, the current element, and the expansion of patch currents.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "blocks.h"
#include "solver/excitation.h"

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 6.283185307179586;

void clear_blocks() {
  data = data_block{};
  angl = angl_block{};
  crnt = crnt_block{};
  gnd = gnd_block{};
  vsorc = vsorc_block{};
  data.patch_slot_base = slot_limit;
  gnd.ground_terms = 1;
  gnd.ground_ratio = 1.0;
}

// A free segment (both ends open) of length len at (x, y, z) along d.
void add_segment(double x, double y, double z, double len, const double d[3]) {
  const int i = ++data.seg_count;
  data.seg_x[i] = x;
  data.seg_y[i] = y;
  data.seg_z[i] = z;
  data.seg_length[i] = len;
  data.seg_radius[i] = 1e-4;
  data.seg_dir_x[i] = d[0];
  data.seg_dir_y[i] = d[1];
  angl.seg_dir_z[i] = d[2];
  data.tag_number[i] = 1;
}

// A patch at (x, y, z) with unit tangents t1, t2 and area a.
void add_patch(double x, double y, double z, const double t1[3], const double t2[3]) {
  const int k = ++data.patch_count;
  const int s = patch_slot(k);
  patch_x(s) = x;
  patch_y(s) = y;
  patch_z(s) = z;
  patch_area(s) = 0.01;
  patch_t1_x(s) = t1[0];
  patch_t1_y(s) = t1[1];
  patch_t1_z(s) = t1[2];
  set_patch_t2_x(s, t2[0]);
  set_patch_t2_y(s, t2[1]);
  set_patch_t2_z(s, t2[2]);
  patch_sign(s) = 1.0;
}

const double x_dir[3] = {1.0, 0.0, 0.0};
const double y_dir[3] = {0.0, 1.0, 0.0};
const double z_dir[3] = {0.0, 0.0, 1.0};

cplx* vec() { return crnt.solution_vector.from(1); }

// Applied-field sources give -V/(lambda * length) on their segment and 0
// elsewhere; a later source on the same segment replaces an earlier one.
TEST(Excitation, AppliedFieldSources) {
  clear_blocks();
  data.wavelength = 2.0;
  add_segment(0, 0, 0, 0.1, z_dir);
  add_segment(0, 0, 0.1, 0.05, z_dir);
  add_segment(0, 0, 0.2, 0.1, z_dir);
  for (int i = 1; i <= 3; ++i) crnt.solution_vector[i] = 7.0;  // stale values
  vsorc.applied_src_count = 3;
  vsorc.applied_src_seg[1] = 2;
  vsorc.applied_src_voltage[1] = 5.0;
  vsorc.applied_src_seg[2] = 3;
  vsorc.applied_src_voltage[2] = cplx(1.0, -1.0);
  vsorc.applied_src_seg[3] = 2;
  vsorc.applied_src_voltage[3] = 1.0;
  etmns(0, 0, 0, 0, 0, 0, 0, vec());
  EXPECT_EQ(crnt.solution_vector[1], cplx(0.0));
  EXPECT_NEAR(std::abs(crnt.solution_vector[2] - cplx(-1.0 / (2.0 * 0.05))), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(crnt.solution_vector[3] - cplx(-1.0, 1.0) / 0.2), 0.0, 1e-12);
  EXPECT_EQ(vsorc.slope_used_count, 0);
}

// A linear plane wave from theta 0 (travelling down the z axis, E along x)
// on short segments: -E.d at each centre; over a perfect ground the
// reflected wave makes the standing wave 2j sin(kz) along x and cancels at
// the ground.
TEST(Excitation, PlaneWaveFreeSpaceAndPerfectGround) {
  struct Case {
    bool ground;
    const double* dir;
    double z;
    cplx expected;
  };
  const Case cases[] = {
      {false, x_dir, 0.25, -std::polar(1.0, two_pi * 0.25)},
      {false, x_dir, 0.1, -std::polar(1.0, two_pi * 0.1)},
      {false, y_dir, 0.25, 0.0},
      {true, x_dir, 0.25, cplx(0.0, -2.0)},
      {true, x_dir, 0.1, cplx(0.0, -2.0 * std::sin(two_pi * 0.1))},
      {true, x_dir, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = 1.0;
    if (c.ground) {
      gnd.ground_terms = 2;
      gnd.ground_type = 1;
    }
    add_segment(0.3, -0.2, c.z, 0.05, c.dir);
    etmns(0, 0, 0, 0, 0, 0, 1, vec());
    EXPECT_NEAR(std::abs(crnt.solution_vector[1] - c.expected), 0.0, 1e-8)
        << "ground " << c.ground << " z " << c.z << " got " << crnt.solution_vector[1];
  }
}

// A finite ground of ratio 1 reflects nothing; a very conductive one
// (ratio near 0) reflects as a perfect ground.
TEST(Excitation, PlaneWaveFiniteGroundLimits) {
  struct Case {
    cplx ratio;
    cplx expected;  // horizontal segment at z = 0.25, wave from theta 30
  };
  const double theta = 30.0 * two_pi / 360.0;
  const double kz = std::cos(theta) * two_pi * 0.25;
  const double ct = std::cos(theta);
  const Case cases[] = {
      {1.0, -ct * std::polar(1.0, kz)},
      {cplx(1e-9, 0.0), -ct * (std::polar(1.0, kz) - std::polar(1.0, -kz))},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = 1.0;
    gnd.ground_terms = 2;
    gnd.ground_type = 0;
    gnd.ground_ratio = c.ratio;
    add_segment(0.0, 0.0, 0.25, 0.05, x_dir);
    etmns(theta, 0, 0, 0, 0, 0, 1, vec());
    EXPECT_NEAR(std::abs(crnt.solution_vector[1] - c.expected), 0.0, 1e-6)
        << crnt.solution_vector[1];
  }
}

// Right and left elliptic waves of axial ratio 1 along z: the field at a
// segment along y lags or leads the field along x by a quarter period.
TEST(Excitation, PlaneWaveCircular) {
  for (int type : {2, 3}) {
    clear_blocks();
    data.wavelength = 1.0;
    add_segment(0, 0, 0, 0.05, x_dir);
    add_segment(0, 0, 0, 0.05, y_dir);
    etmns(0, 0, 0, 0, 0, 1.0, type, vec());
    const cplx ex = crnt.solution_vector[1], ey = crnt.solution_vector[2];
    EXPECT_NEAR(std::abs(ex), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(ey), 1.0, 1e-12);
    // Travelling toward -z, the right-hand wave turns from x to -y.
    EXPECT_NEAR(std::abs(ey / ex - cplx(0.0, type == 2 ? 1.0 : -1.0)), 0.0, 1e-12) << type;
  }
}

// The current element: far away broadside, its field is the radiation
// field j eta k I l sin(theta) / (4 pi r) (with the moment p6 in ampere
// wavelengths per wavelength squared); a point on the source gets 0, not a
// stale value.
TEST(Excitation, CurrentElement) {
  clear_blocks();
  data.wavelength = 1.0;
  const double r = 200.0;
  add_segment(r, 0, 0, 0.05, z_dir);   // broadside, parallel to the element
  add_segment(0, 0, r, 0.05, z_dir);   // on the axis: no radiation field
  add_segment(0, 0, 0, 0.05, z_dir);   // at the element itself
  crnt.solution_vector[3] = 9.0;
  const double moment = 0.01;
  etmns(0, 0, 0, std::asin(1.0), 0, moment, 4, vec());
  const cplx far = std::polar(1.0, -two_pi * r) * cplx(0.0, 376.73 / 2.0) * moment / r;
  EXPECT_NEAR(std::abs(crnt.solution_vector[1] - far), 0.0, 2e-3 * std::abs(far))
      << crnt.solution_vector[1] << " " << far;
  EXPECT_LT(std::abs(crnt.solution_vector[2]), 3e-3 * std::abs(far));
  EXPECT_EQ(crnt.solution_vector[3], cplx(0.0));
}

// Patch currents: the two surface components of each patch become its
// three rectangular components, the later patches first so that nothing is
// overwritten before it is read; a structure without segments still gets
// them.
TEST(Currents, PatchExpansion) {
  clear_blocks();
  const double t1a[3] = {1, 0, 0}, t2a[3] = {0, 1, 0};
  const double t1b[3] = {0, 0, 1}, t2b[3] = {0.6, 0.8, 0};
  const double t1c[3] = {0, 1, 0}, t2c[3] = {0, 0, -1};
  add_patch(0, 0, 0, t1a, t2a);
  add_patch(1, 0, 0, t1b, t2b);
  add_patch(2, 0, 0, t1c, t2c);
  const cplx u[6] = {1.0, 2.0, cplx(0, 1), 3.0, -1.0, cplx(2, 2)};
  for (int i = 1; i <= 6; ++i) crnt.solution_vector[i] = u[i - 1];
  cabc(vec());
  const cplx expected[9] = {1.0, 2.0, 0.0, 1.8, 2.4, cplx(0, 1), 0.0, -1.0, cplx(-2, -2)};
  for (int i = 1; i <= 9; ++i)
    EXPECT_NEAR(std::abs(crnt.solution_vector[i] - expected[i - 1]), 0.0, 1e-14) << i;
}

}  // namespace
