// Helpers of the solver tests: small structures laid directly into the
// global blocks (geometry in wavelengths), and a listing file for the runs
// that write to unit 3.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "blocks.h"
#include "solver/fill.h"
#include "units.h"

namespace kernels_test {

constexpr double two_pi = 6.283185308;

// Clears the geometry, ground and load blocks and sets free space.
inline void clear_structure() {
  data = data_block{};
  angl = angl_block{};
  dataj = dataj_block{};
  segj = segj_block{};
  zload = zload_block{};
  gnd = gnd_block{};
  data.patch_slot_base = slot_limit;
  gnd.ground_terms = 1;
  gnd.ground_ratio = 1.0;
  gnd.image_factor = 1.0;
  dataj.approx_distance = 1.0;
}

// Sets wire segment i from end 1 (x1, y1, z1) to end 2 (x2, y2, z2), radius
// r, and its two end links; seg_count grows to cover i.
inline void set_segment(int i, double x1, double y1, double z1, double x2, double y2,
                        double z2, double r, int link1, int link2) {
  const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  data.seg_x[i] = 0.5 * (x1 + x2);
  data.seg_y[i] = 0.5 * (y1 + y2);
  data.seg_z[i] = 0.5 * (z1 + z2);
  data.seg_length[i] = len;
  data.seg_radius[i] = r;
  data.seg_dir_x[i] = dx / len;
  data.seg_dir_y[i] = dy / len;
  angl.seg_dir_z[i] = dz / len;
  data.end1_link[i] = link1;
  data.end2_link[i] = link2;
  if (i > data.seg_count) data.seg_count = i;
  data.sym_seg_count = data.seg_count;
}

// Sets patch k: centre, area, first tangent t1 and second tangent t2.
inline void set_patch(int k, double x, double y, double z, double area, const double t1[3],
                      const double t2[3]) {
  const int s = patch_slot(k);
  patch_x(s) = x;
  patch_y(s) = y;
  patch_z(s) = z;
  patch_area(s) = area;
  patch_t1_x(s) = t1[0];
  patch_t1_y(s) = t1[1];
  patch_t1_z(s) = t1[2];
  set_patch_t2_x(s, t2[0]);
  set_patch_t2_y(s, t2[1]);
  set_patch_t2_z(s, t2[2]);
  patch_sign(s) = 1.0;
  if (k > data.patch_count) data.patch_count = k;
  data.sym_patch_count = data.patch_count;
}


inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A listing file on unit 3 in a fresh temporary directory, closed and
// removed at the end of the scope.
struct ListingFile {
  std::filesystem::path dir;
  std::filesystem::path path;
  ListingFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrx_solver_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    dir = pattern;
    path = dir / "listing.out";
    EXPECT_TRUE(unit_open(3, path.string(), OpenMode::Replace));
  }
  ~ListingFile() {
    unit_close(3);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string text() {
    unit_flush_all();
    return read_file(path);
  }
};

}  // namespace kernels_test
