// The connection pass on structures that hold a part read from a Green's
// function file: the loaded counts are set in the blocks directly, and the
// joints with the loaded part, the kept patch links and the split of a
// loaded patch are checked, as are the limits of the joint lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry_fixture.h"
#include "model/connect.h"
#include "model/patches.h"

namespace {

// Stores segment i from a to b with radius 0.001.
void put_segment(int i, geometry_test::P3 a, geometry_test::P3 b) {
  data.seg_x[i] = a.x;
  data.seg_y[i] = a.y;
  data.seg_z[i] = a.z;
  data.seg_length[i] = b.x;
  data.seg_dir_x[i] = b.y;
  data.seg_dir_y[i] = b.z;
  data.seg_radius[i] = 0.001;
}

// Blocks holding n segments (the first n_saved of them loaded) and m patches
// (the first m_saved loaded).
void loaded_structure(int n, int n_saved, int m, int m_saved) {
  geometry_test::reset_blocks();
  data.seg_count = data.sym_seg_count = n;
  data.ngf_seg_count = n_saved;
  data.first_new_seg = n_saved + 1;
  data.patch_count = data.sym_patch_count = m;
  data.ngf_patch_count = m_saved;
  data.first_new_patch = m_saved + 1;
}

// A horizontal patch k with centre c and area a.
void put_patch(int k, geometry_test::P3 c, double a) {
  const int s = patch_slot(k);
  patch_x(s) = c.x;
  patch_y(s) = c.y;
  patch_z(s) = c.z;
  patch_area(s) = a;
  patch_t1_x(s) = 1;
  set_patch_t2_y(s, 1);
  patch_sign(s) = 1;
}

// Runs conect with the listing in a fresh directory; returns the listing.
std::string run_conect(int ground_flag) {
  const std::filesystem::path dir = geometry_test::make_temp_dir();
  EXPECT_TRUE(unit_open(3, (dir / "C.OUT").string(), OpenMode::Replace));
  conect(ground_flag);
  unit_close_all();
  std::string listing = geometry_test::read_file(dir / "C.OUT");
  std::filesystem::remove_all(dir);
  return listing;
}

// Runs conect on a structure built by `setup` in a child process that must
// stop; returns the listing's last line.
std::string conect_stop_line(const std::function<void()>& setup) {
  const std::filesystem::path dir = geometry_test::make_temp_dir();
  EXPECT_EXIT(
      {
        setup();
        unit_open(3, (dir / "C.OUT").string(), OpenMode::Replace);
        conect(0);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  const std::string listing = geometry_test::read_file(dir / "C.OUT");
  std::filesystem::remove_all(dir);
  return geometry_test::last_lines(listing, 1);
}

TEST(LoadedStructure, NewSegmentsJoiningSavedOnesAreListed) {
  loaded_structure(4, 3, 0, 0);
  put_segment(1, {0, 0, 0}, {1, 0, 0});
  put_segment(2, {1, 0, 0}, {2, 0, 0});
  put_segment(3, {5, 0, 0}, {6, 0, 0});
  put_segment(4, {2, 0, 0}, {2, 1, 0});  // new, joins saved segment 2
  data.end1_link[1] = 10005;   // a saved end on a loaded patch keeps its link
  data.end2_link[3] = 10007;   // likewise
  data.end2_link[4] = 10007;   // a new segment's stale link is cleared
  data.ngf_joint_index[1] = 9;  // cleared first
  run_conect(0);
  EXPECT_EQ(data.end1_link[1], 10005);
  EXPECT_EQ(data.end2_link[3], 10007);
  EXPECT_EQ(data.end2_link[4], 0);
  EXPECT_EQ(data.end2_link[1], 2);
  EXPECT_EQ(data.end2_link[2], 4);
  ASSERT_EQ(segj.ngf_joint_seg_count, 1);
  EXPECT_EQ(segj.ngf_joint_seg[1], 2);
  EXPECT_EQ(data.ngf_joint_index[2], 1);
  EXPECT_EQ(data.ngf_joint_index[1], 0);  // joined only to another saved segment
  EXPECT_EQ(segj.ngf_joint_patch_count, 0);
}

TEST(LoadedStructure, NewWireOnASavedPatchAppendsItsQuarters) {
  loaded_structure(1, 0, 2, 2);
  put_patch(1, {0, 0, 0}, 4);
  put_patch(2, {3, 0, 0}, 1);
  put_segment(1, {0, 0, 0}, {0, 0, 1});
  run_conect(0);
  EXPECT_EQ(data.end1_link[1], 10003);  // the first appended quarter
  ASSERT_EQ(segj.ngf_joint_patch_count, 1);
  EXPECT_EQ(segj.ngf_joint_patch[1], 1);
  EXPECT_EQ(data.patch_count, 6);
  EXPECT_EQ(data.sym_patch_count, 6);
  EXPECT_EQ(patch_z(patch_slot(1)), 10000.0);
  EXPECT_EQ(patch_x(patch_slot(2)), 3.0);
  const double centres[4][2] = {{.5, .5}, {-.5, .5}, {-.5, -.5}, {.5, -.5}};
  for (int k = 3; k <= 6; ++k) {
    EXPECT_EQ(patch_x(patch_slot(k)), centres[k - 3][0]);
    EXPECT_EQ(patch_y(patch_slot(k)), centres[k - 3][1]);
    EXPECT_EQ(patch_area(patch_slot(k)), 1.0);
  }
}

TEST(LoadedStructure, SavedSegmentOnANewPatchIsListed) {
  loaded_structure(1, 1, 1, 0);
  put_segment(1, {0, 0, 0}, {0, 0, 1});
  put_patch(1, {0, 0, 1}, 1);
  const std::string listing = run_conect(0);
  EXPECT_EQ(data.end2_link[1], 10001);
  EXPECT_EQ(data.patch_count, 4);
  ASSERT_EQ(segj.ngf_joint_seg_count, 1);
  EXPECT_EQ(segj.ngf_joint_seg[1], 1);
  EXPECT_EQ(data.ngf_joint_index[1], 1);
  EXPECT_NE(listing.find("TOTAL PATCHES USED=    4"), std::string::npos);
}

TEST(LoadedStructure, JointListsStopAtTheirLimits) {
  // Eleven saved patches joined by new wires (one wire joins two patches).
  EXPECT_EQ(conect_stop_line([] {
              loaded_structure(6, 0, 11, 11);
              for (int k = 1; k <= 11; ++k) put_patch(k, {2.0 * k, 0, 0}, 0.01);
              for (int w = 1; w <= 6; ++w)
                put_segment(w, {4.0 * w - 2, 0, 0}, w < 6 ? geometry_test::P3{4.0 * w, 0, 0}
                                                          : geometry_test::P3{22, 0, 1});
            }),
            " ERROR - NO. NEW SEGMENTS CONNECTED TO N.G.F. SEGMENTS OR PATCHES EXCEEDS LIMIT OF   10");
  // Two junctions of 26 saved segments and one new segment each.
  EXPECT_EQ(conect_stop_line([] {
              loaded_structure(54, 52, 0, 0);
              for (int j = 0; j < 2; ++j) {
                const double x0 = 10.0 * j;
                for (int k = 1; k <= 26; ++k) {
                  const double a = 0.2 * k;
                  put_segment(26 * j + k, {x0, 0, 0}, {x0 + std::cos(a), std::sin(a), 0});
                }
                put_segment(53 + j, {x0, 0, 0}, {x0, 0, 1});
              }
            }),
            " ERROR - NO. NEW SEGMENTS CONNECTED TO N.G.F. SEGMENTS OR PATCHES EXCEEDS LIMIT OF   50");
}

}  // namespace
