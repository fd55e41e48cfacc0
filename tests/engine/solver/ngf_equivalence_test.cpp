// New wires and patches on a structure read from a Green's function file:
// the whole structure solved in one run, and the same structure saved by WG,
// read back by GF and completed with its new part in another, give the same
// currents and input impedance, for a new part apart from the saved one, a
// new wire joined to a saved segment and a new wire joined to a saved patch,
// with loads on both parts, in every storage case of the partitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/run_deck_fixture.h"

namespace {

enum class Joint { apart, segment, patch };

struct Scenario {
  int saved_segs, saved_plate;  // saved wire segments; saved plate of n x n patches
  int new_segs, plate_x, plate_y;  // new wire segments; new plate of patches
  Joint joint;
  int ngf_case;
};

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// A plate of nx by ny patches of 0.1 m from corner (x, y0, z0) along the two
// directions given by the second and third corners.
std::string plate(int nx, int ny, double x1, double y1, double z1, double x2, double y2, double z2,
                  double x3, double y3, double z3) {
  return "SM " + std::to_string(nx) + "," + std::to_string(ny) + "," + num(x1) + "," + num(y1) +
         "," + num(z1) + "," + num(x2) + "," + num(y2) + "," + num(z2) + "\r\nSC 0,0," + num(x3) +
         "," + num(y3) + "," + num(z3) + "\r\n";
}

// Geometry cards of the saved part: a vertical dipole (tag 1) and a
// horizontal plate below it, off to the side.
std::string saved_geometry(const Scenario& s) {
  std::string g = "GW 1," + std::to_string(s.saved_segs) + ",0.,0.,-.25,0.,0.,.25,.001\r\n";
  if (s.saved_plate > 0) {
    const double w = 0.1 * s.saved_plate;
    g += plate(s.saved_plate, s.saved_plate, .4, -w / 2, -.3, .4 + w, -w / 2, -.3, .4 + w, w / 2,
               -.3);
  }
  return g;
}

// Geometry cards of the new part: a vertical plate and a wire (tag 2) that
// stands apart, continues the dipole's top end, or rises from the centre of
// the saved plate's first patch.
std::string new_geometry(const Scenario& s) {
  std::string g;
  if (s.plate_x > 0) {
    const double hy = 0.05 * s.plate_x, hz = 0.05 * s.plate_y;
    g += plate(s.plate_x, s.plate_y, -.4, -hy, -hz, -.4, hy, -hz, -.4, hy, hz);
  }
  const std::string n = std::to_string(s.new_segs);
  switch (s.joint) {
    case Joint::apart:
      return g + "GW 2," + n + ",.2,0.,-.2,.2,0.,0.,.001\r\n";
    case Joint::segment:
      return g + "GW 2," + n + ",0.,0.,.25,.2,0.,.25,.001\r\n";
    case Joint::patch: {
      const std::string y = num(-0.05 * s.saved_plate + 0.05);
      return g + "GW 2," + n + ",.45," + y + ",-.3,.45," + y + ",-.1,.001\r\n";
    }
  }
  return g;
}

const char* comments = "CM EQUIVALENCE\r\nCE\r\n";
// Loads of the saved part: one away from the joints, and one on the dipole's
// top two segments (the one a new wire continues, and its neighbour, which
// the joint basis function covers).
std::string saved_load(const Scenario& s) {
  const std::string top = std::to_string(s.saved_segs);
  const std::string below = std::to_string(s.saved_segs - 1);
  return "LD 0,1,3,3,30.,1.E-8,0.\r\nLD 4,1," + below + "," + top + ",15.,-40.\r\n";
}
const char* new_load = "LD 0,2,1,1,20.,0.,0.\r\n";

// What a run leaves: the input impedance and the segment currents.
struct Result {
  cplx z;
  std::vector<cplx> amplitudes;  // basis amplitudes of the segments
  std::vector<double> terms;     // the constant, sine and cosine terms of each segment
};

Result result_of(int nseg) {
  Result r;
  r.z = netcx.input_impedance;
  for (int i = 1; i <= nseg; ++i) {
    r.amplitudes.push_back(crnt.solution_vector[i]);
    for (double v : {crnt.amp_const_re[i], crnt.amp_const_im[i], crnt.amp_sin_re[i],
                     crnt.amp_sin_im[i], crnt.amp_cos_re[i], crnt.amp_cos_im[i]})
      r.terms.push_back(v);
  }
  return r;
}

double relative(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  double big = 0.0, diff = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    big = std::max(big, std::abs(b[i]));
    diff = std::max(diff, std::abs(a[i] - b[i]));
  }
  return diff / big;
}

}  // namespace

TEST(NgfEquivalence, SavedAndCompletedMatchesTheWholeStructure) {
  const Scenario scenarios[] = {
      {21, 2, 8, 2, 2, Joint::apart, 1},
      {21, 2, 8, 2, 2, Joint::segment, 1},
      {21, 2, 8, 2, 2, Joint::patch, 1},
      {42, 1, 4, 3, 3, Joint::apart, 2},  // saved factors on file, one block of each
      {42, 1, 4, 3, 3, Joint::segment, 2},
      {42, 1, 4, 2, 2, Joint::patch, 2},
      {38, 1, 2, 3, 6, Joint::apart, 3},  // blocks: two of B's rows, three of C and D
      {38, 1, 2, 3, 6, Joint::segment, 3},
      {38, 1, 2, 3, 5, Joint::patch, 3},
      {24, 1, 2, 5, 6, Joint::apart, 4},  // the Schur complement out of core
      {24, 1, 4, 5, 5, Joint::segment, 4},
      {24, 1, 4, 5, 5, Joint::patch, 4},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(testing::Message() << "case " << s.ngf_case << " joint "
                                    << static_cast<int>(s.joint) << " saved " << s.saved_segs);
    const std::filesystem::path dir = deck_test::make_temp_dir();
    const std::string excite = "EX 0,1," + std::to_string(s.saved_segs / 2) + ",0,1.,0.\r\nXQ\r\nEN\r\n";
    const std::string whole = deck_test::run_deck_text(
        dir, std::string(comments) + saved_geometry(s) + new_geometry(s) + "GE 0\r\n" + saved_load(s) +
                 new_load + excite);
    const int nseg = data.seg_count;
    const Result direct = result_of(nseg);
    deck_test::run_deck_text(
        dir, std::string(comments) + saved_geometry(s) + "GE 0\r\n" + saved_load(s) + "WG\r\nEN\r\n");
    const std::string completed = deck_test::run_deck_text(
        dir, std::string(comments) + "GF\r\n" + new_geometry(s) + "GE 0\r\n" + new_load + excite);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(data.seg_count, nseg);
    EXPECT_EQ(matpar.ngf_case, s.ngf_case);
    EXPECT_EQ(segj.ngf_joint_seg_count, s.joint == Joint::segment ? 1 : 0);
    EXPECT_EQ(segj.ngf_joint_patch_count, s.joint == Joint::patch ? 1 : 0);
    EXPECT_NE(zload.ngf_load_count, 0);
    EXPECT_NE(completed.find("N.G.F. - NUMBER OF NEW UNKNOWNS IS"), std::string::npos);
    const Result partitioned = result_of(nseg);
    EXPECT_LT(std::abs(partitioned.z - direct.z) / std::abs(direct.z), 1e-9);
    EXPECT_LT(relative(partitioned.amplitudes, direct.amplitudes), 1e-9);
    std::vector<cplx> a, b;
    for (std::size_t i = 0; i < direct.terms.size(); ++i) {
      a.push_back(partitioned.terms[i]);
      b.push_back(direct.terms[i]);
    }
    EXPECT_LT(relative(a, b), 1e-9);
    EXPECT_NE(whole.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
}

namespace {

// The rows of the listing table whose head line contains `title`: from
// `skip` lines after it up to the first empty line.
std::vector<std::string> table_rows(const std::string& listing, const std::string& title,
                                    std::size_t skip) {
  const std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find(title) == std::string::npos) continue;
    for (std::size_t j = k + skip; j < lines.size() && !lines[j].empty(); ++j) rows.push_back(lines[j]);
    break;
  }
  return rows;
}

}  // namespace

// A saved structure completed by a wire joined to a saved segment, a wire
// joined to a saved patch and a new plate runs on to the near fields, the
// pattern and the coupling request like the whole structure.
TEST(NgfEquivalence, CompletedStructureGoesOnToTheFields) {
  const std::string saved = "GW 1,21,0.,0.,-.25,0.,0.,.25,.001\r\n" +
                            plate(2, 2, .4, -.1, -.3, .6, -.1, -.3, .6, .1, -.3);
  const std::string added = "GW 2,6,0.,0.,.25,.2,0.,.25,.001\r\nGW 3,5,.45,-.05,-.3,.45,-.05,-.1,.001\r\n" +
                            plate(2, 2, -.4, -.1, -.1, -.4, .1, -.1, -.4, .1, .1);
  const std::string cards =
      "LD 0,2,1,1,20.,0.,0.\r\nEX 0,1,11,0,1.,0.\r\nCP 1,11,2,3\r\n"
      "NE 0,2,1,1,.1,0.,.3,.1,0.,0.\r\nRP 0,2,2,1000,30.,0.,60.,90.\r\nEN\r\n";
  const std::filesystem::path dir = deck_test::make_temp_dir();
  const std::string whole =
      deck_test::run_deck_text(dir, std::string(comments) + saved + added + "GE 0\r\n" + cards);
  deck_test::run_deck_text(dir, std::string(comments) + saved + "GE 0\r\nWG\r\nEN\r\n");
  const std::string completed =
      deck_test::run_deck_text(dir, std::string(comments) + "GF\r\n" + added + "GE 0\r\n" + cards);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(segj.ngf_joint_seg_count, 1);
  EXPECT_EQ(segj.ngf_joint_patch_count, 1);
  const struct {
    const char* title;
    std::size_t skip;
  } tables[] = {{"ANTENNA INPUT PARAMETERS", 4}, {"NEAR ELECTRIC FIELDS", 5}, {"RADIATION PATTERNS", 5}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.title);
    const std::vector<std::string> a = table_rows(whole, t.title, t.skip);
    const std::vector<std::string> b = table_rows(completed, t.title, t.skip);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
  }
  EXPECT_NE(completed.find(" RUN TIME ="), std::string::npos);
}

// A saved structure of two reflected halves keeps its symmetric factors;
// wires joined to a saved segment and to a saved patch complete it.
TEST(NgfEquivalence, SymmetricSavedStructure) {
  const std::string saved = "GW 1,10,.1,0.,-.25,.1,0.,.25,.001\r\n" +
                            plate(2, 2, .3, -.1, -.3, .5, -.1, -.3, .5, .1, -.3) + "GX 1,100\r\n";
  const std::string added =
      "GW 3,6,.1,0.,.25,.1,.2,.25,.001\r\nGW 4,4,.35,-.05,-.3,.35,-.05,-.1,.001\r\n";
  const std::string cards = "EX 0,1,5,0,1.,0.\r\nXQ\r\nEN\r\n";
  const std::filesystem::path dir = deck_test::make_temp_dir();
  deck_test::run_deck_text(dir, std::string(comments) + saved + added + "GE 0\r\n" + cards);
  const int nseg = data.seg_count;
  const Result direct = result_of(nseg);
  deck_test::run_deck_text(dir, std::string(comments) + saved + "GE 0\r\nWG\r\nEN\r\n");
  EXPECT_EQ(matpar.matrix_case, 2);
  deck_test::run_deck_text(dir, std::string(comments) + "GF\r\n" + added + "GE 0\r\n" + cards);
  std::filesystem::remove_all(dir);
  const Result partitioned = result_of(nseg);
  EXPECT_EQ(segj.ngf_joint_seg_count, 1);
  EXPECT_EQ(segj.ngf_joint_patch_count, 1);
  EXPECT_LT(std::abs(partitioned.z - direct.z) / std::abs(direct.z), 1e-9);
  EXPECT_LT(relative(partitioned.amplitudes, direct.amplitudes), 1e-9);
}
