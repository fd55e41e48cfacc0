// Surface-patch kernels: a patch element's fields against those of a short
// wire segment with the same current moment, the ground images, the source
// point, and the wire-joined patch integration.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "blocks.h"
#include "kernels_fixture.h"
#include "solver/efield.h"
#include "solver/hfield.h"
#include "solver/patch_kernels.h"

using namespace kernels_test;

namespace {

const double t1[3] = {0.6, 0.8, 0.0};
const double t2[3] = {0.0, 0.0, 1.0};

// Patch 1 at (0.1, 0.2, 0.3) with area a as the source of dataj.
void patch_source(double area) {
  clear_structure();
  set_patch(1, 0.1, 0.2, 0.3, area, t1, t2);
  load_patch_source(patch_slot(1));
  dataj.patch_image = 1;
}

struct Six {
  cplx e1[3], e2[3];
};

Six patch_fields() {
  return {{dataj.field_const_x, dataj.field_const_y, dataj.field_const_z},
          {dataj.field_sin_x, dataj.field_sin_y, dataj.field_sin_z}};
}

// Constant-term fields of a short segment of length len along dir at the
// patch centre, electric (efld) or magnetic (hsfld).
void segment_fields(const double dir[3], double len, double x, double y, double z, bool magnetic,
                    cplx out[3]) {
  clear_structure();
  const double h = 0.5 * len;
  set_segment(1, 0.1 - h * dir[0], 0.2 - h * dir[1], 0.3 - h * dir[2], 0.1 + h * dir[0],
              0.2 + h * dir[1], 0.3 + h * dir[2], 1e-6, 0, 0);
  load_wire_source(1);
  dataj.approx_distance = 1e9;
  if (magnetic)
    hsfld(x, y, z, 0.0);
  else
    efld(x, y, z, 0.0, 1);
  out[0] = dataj.field_const_x;
  out[1] = dataj.field_const_y;
  out[2] = dataj.field_const_z;
}

double size3(const cplx v[3]) {
  return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]));
}

}  // namespace

TEST(PatchKernels, ElementFieldsEqualAShortSegmentsFields) {
  struct Case {
    double x, y, z;
  };
  const double len = 0.001;
  for (Case cs : {Case{0.6, 0.2, 0.3}, Case{0.1, 1.2, -0.5}, Case{3.0, -2.0, 1.0},
                  Case{0.15, 0.2, 0.35}}) {
    for (bool magnetic : {false, true}) {
      cplx w1[3], w2[3];
      segment_fields(t1, len, cs.x, cs.y, cs.z, magnetic, w1);
      segment_fields(t2, len, cs.x, cs.y, cs.z, magnetic, w2);
      patch_source(len);
      if (magnetic)
        hintg(cs.x, cs.y, cs.z);
      else
        unere(cs.x, cs.y, cs.z);
      const Six p = patch_fields();
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(std::abs(p.e1[c] - w1[c]), 0.0, 1e-4 * size3(w1)) << magnetic << cs.x;
        EXPECT_NEAR(std::abs(p.e2[c] - w2[c]), 0.0, 1e-4 * size3(w2)) << magnetic << cs.x;
      }
    }
  }
}

TEST(PatchKernels, GroundImages) {
  struct Case {
    double x, y, z;
  };
  for (Case cs : {Case{0.6, 0.2, 0.3}, Case{0.1, 0.2, 0.9}, Case{-0.4, 0.5, 0.05}}) {
    // Magnetic field: ratio 0 equals perfect ground, ratio 1 free space.
    auto h_with = [&](int terms, int type, cplx ratio) {
      patch_source(0.01);
      gnd.ground_terms = terms;
      gnd.ground_type = type;
      gnd.ground_ratio = ratio;
      hintg(cs.x, cs.y, cs.z);
      return patch_fields();
    };
    // Electric field of the image element alone.
    auto e_image = [&](int type, cplx ratio) {
      patch_source(0.01);
      gnd.ground_terms = 2;
      gnd.ground_type = type;
      gnd.ground_ratio = ratio;
      dataj.patch_image = 2;
      unere(cs.x, cs.y, cs.z);
      return patch_fields();
    };
    const Six hp = h_with(2, 1, 1.0), h0 = h_with(2, 0, 0.0), h1 = h_with(2, 0, 1.0),
              hf = h_with(1, 0, 1.0);
    const Six ep = e_image(1, 1.0), e0 = e_image(0, 0.0), e1 = e_image(0, 1.0);
    // The perfect image is the negated element at the mirrored point with
    // mirrored tangents.
    patch_source(0.01);
    dataj.src_z = -dataj.src_z;
    src_t1_z() = -src_t1_z();
    set_src_t2_z(-src_t2_z());
    unere(cs.x, cs.y, cs.z);
    const Six mirrored = patch_fields();
    for (int c = 0; c < 3; ++c) {
      const double th = 1e-12 * size3(hp.e1), te = 1e-12 * size3(ep.e1);
      EXPECT_NEAR(std::abs(h0.e1[c] - hp.e1[c]), 0.0, th);
      EXPECT_NEAR(std::abs(h0.e2[c] - hp.e2[c]), 0.0, th);
      EXPECT_NEAR(std::abs(h1.e1[c] - hf.e1[c]), 0.0, th);
      EXPECT_NEAR(std::abs(h1.e2[c] - hf.e2[c]), 0.0, th);
      EXPECT_NEAR(std::abs(e0.e1[c] - ep.e1[c]), 0.0, te);
      EXPECT_NEAR(std::abs(e0.e2[c] - ep.e2[c]), 0.0, te);
      EXPECT_NEAR(std::abs(e1.e1[c]), 0.0, te);
      EXPECT_NEAR(std::abs(e1.e2[c]), 0.0, te);
      EXPECT_NEAR(std::abs(ep.e1[c] + mirrored.e1[c]), 0.0, te);
      EXPECT_NEAR(std::abs(ep.e2[c] + mirrored.e2[c]), 0.0, te);
    }
  }
}

TEST(PatchKernels, NoContributionAtTheSourcePoint) {
  patch_source(0.01);
  dataj.field_cos_x = 7.0;
  unere(0.1, 0.2, 0.3);
  const Six e = patch_fields();
  hintg(0.1, 0.2, 0.3);
  const Six h = patch_fields();
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(e.e1[c], 0.0);
    EXPECT_EQ(e.e2[c], 0.0);
    EXPECT_EQ(h.e1[c], 0.0);
    EXPECT_EQ(h.e2[c], 0.0);
  }
}

TEST(PatchKernels, JoinedPatchSubCurrentsAddUpToTheWholePatch) {
  // The first sub-patch (side 2s) of a joined patch of side 4s centred at
  // (0.1, 0.2, 0.3); far away the four bilinear currents together act as
  // a uniform current over the whole patch (to within the phase change
  // across it, (k 4s)^2 / 24 = 2.6e-3).
  const double s = 0.01;
  struct Case {
    double x, y, z;
  };
  for (Case cs : {Case{2.0, 0.5, 1.0}, Case{-1.0, 3.0, 0.3}}) {
    patch_source(16.0 * s * s);
    unere(cs.x, cs.y, cs.z);
    const Six whole = patch_fields();
    patch_source(4.0 * s * s);
    dataj.src_x += s * (t1[0] + t2[0]);
    dataj.src_y += s * (t1[1] + t2[1]);
    dataj.src_z += s * (t1[2] + t2[2]);
    const double keep_x = dataj.src_x;
    const double dir[3] = {0.0, 0.6, 0.8};
    cplx e[9];
    pcint(cs.x, cs.y, cs.z, dir[0], dir[1], dir[2], e);
    const cplx f1 = dir[0] * whole.e1[0] + dir[1] * whole.e1[1] + dir[2] * whole.e1[2];
    const cplx f2 = dir[0] * whole.e2[0] + dir[1] * whole.e2[1] + dir[2] * whole.e2[2];
    EXPECT_NEAR(std::abs(e[0] + e[1] + e[2] + e[3] - f1), 0.0, 5e-3 * std::abs(f1));
    EXPECT_NEAR(std::abs(e[4] + e[5] + e[6] + e[7] - f2), 0.0, 5e-3 * std::abs(f2));
    // The source is left as it was.
    EXPECT_EQ(dataj.src_x, keep_x);
    EXPECT_EQ(src_area(), 4.0 * s * s);
  }
}
