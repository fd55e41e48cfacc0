// Radiation patterns from currents set directly in the blocks: the gain of
// short current elements against their radiated power (free space and over
// a perfect ground, at two wavelengths), polarisation, the table layout
// that the workbench reads, and the normalised gain table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/deck_fixture.h"
#include "solver/patterns.h"
#include "results_fixture.h"
#include "solver_fixture.h"
#include "units.h"

namespace {

using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979;

// Clears the blocks a pattern reads.
void clear_blocks() {
  data = data_block{};
  angl = angl_block{};
  crnt = crnt_block{};
  gnd = gnd_block{};
  fpat = fpat_block{};
  plot = plot_block{};
  data.patch_slot_base = slot_limit;
  gnd.ground_terms = 1;
  gnd.ground_ratio = 1.0;
}

// Adds a short segment of length len (wavelengths) at (x, y, z) along
// direction d carrying the constant current amplitude a.
void add_element(double x, double y, double z, double len, const double d[3], cplx a) {
  const int i = ++data.seg_count;
  data.seg_x[i] = x;
  data.seg_y[i] = y;
  data.seg_z[i] = z;
  data.seg_length[i] = len;
  data.seg_radius[i] = 1e-5;
  data.seg_dir_x[i] = d[0];
  data.seg_dir_y[i] = d[1];
  angl.seg_dir_z[i] = d[2];
  data.tag_number[i] = 1;
  crnt.amp_const_re[i] = a.real();
  crnt.amp_const_im[i] = a.imag();
}

// Power radiated in free space by a short element of constant amplitude a
// and length len (wavelengths): 40 pi^2 (I l / lambda)^2 with the current
// a times the wavelength and the length len times the wavelength.
double element_power(cplx a, double len, double wl) {
  return 40.0 * pi * pi * std::norm(a) * len * len * wl * wl;
}

// Sets a pattern request: theta and phi ranges in degrees, option digits.
void request(double th0, double dth, int nth, double ph0, double dph, int nph, int average,
             int normalize, int axis) {
  gnd.far_field_mode = 0;
  fpat.theta_start = th0;
  fpat.theta_step = dth;
  fpat.theta_count = nth;
  fpat.phi_start = ph0;
  fpat.phi_step = dph;
  fpat.phi_count = nph;
  fpat.average_mode = average;
  fpat.normalize_mode = normalize;
  fpat.axis_mode = axis;
}

std::string run_pattern() {
  solver_test::ListingCapture out;
  out.open();
  rdpat();
  return out.text();
}

// The value after "AVERAGE POWER GAIN=".
double average_gain(const std::string& listing) {
  const std::size_t at = listing.find("AVERAGE POWER GAIN=");
  if (at == std::string::npos) return -1.0;
  return std::stod(listing.substr(at + 19, 12));
}

// The pattern rows: the lines after the head line holding "DEGREES  DEGREES"
// up to the first empty line.
std::vector<std::string> pattern_rows(const std::string& listing) {
  std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::vector<std::string> rows;
  bool in = false;
  for (const std::string& l : lines) {
    if (in) {
      if (l.find_first_not_of(' ') == std::string::npos) break;
      rows.push_back(l);
    } else if (l.find("DEGREES  DEGREES") != std::string::npos &&
               l.find("VOLTS/M") != std::string::npos) {
      in = true;
    }
  }
  return rows;
}

double total_gain(const std::string& row) { return std::stod(row.substr(36, 8)); }

const double z_dir[3] = {0.0, 0.0, 1.0};
const double x_dir[3] = {1.0, 0.0, 0.0};
const double y_dir[3] = {0.0, 1.0, 0.0};

// The pattern of a short element integrated over the sphere gives an
// average power gain of 1 against its radiated power, and over a perfect
// ground 2 over the half space; the broadside gain is 1.5 (1.76 dB). At a
// wavelength far from 1 m a missing wavelength factor would show.
TEST(PatternPower, ShortElementAverageGain) {
  struct Case {
    double wavelength;
    bool ground;
    double expected_average;
    double broadside_db;  // total gain at theta 90
  };
  const Case cases[] = {
      {1.0, false, 1.0, 1.76},
      {29.98, false, 1.0, 1.76},
      {1.0, true, 2.0, 4.77},
      {29.98, true, 2.0, 4.77},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = c.wavelength;
    const cplx a(0.3, -0.4);
    const double len = 0.002;
    add_element(0.0, 0.0, c.ground ? 0.0005 : 0.0, len, z_dir, a);
    double pin = element_power(a, len, c.wavelength);
    if (c.ground) {
      gnd.ground_terms = 2;
      gnd.ground_type = 1;
      pin *= 2.0;  // the image doubles the power of an element at the ground
    }
    fpat.pattern_input_power = pin;
    request(0.0, 5.0, c.ground ? 19 : 37, 0.0, 90.0, 5, 1, 0, 0);
    const std::string listing = run_pattern();
    EXPECT_NEAR(average_gain(listing), c.expected_average, 0.003 * c.expected_average)
        << "wavelength " << c.wavelength << " ground " << c.ground;
    const std::vector<std::string> rows = pattern_rows(listing);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(5 * (c.ground ? 19 : 37)));
    EXPECT_NEAR(total_gain(rows[18]), c.broadside_db, 0.011) << rows[18];
    EXPECT_DOUBLE_EQ(std::stod(rows[18].substr(1, 7)), 90.0);
  }
}

// Two crossed elements in quadrature radiate circular polarisation along
// their common axis; one element alone radiates linear polarisation.
TEST(PatternPolarisation, AxialRatioAndSense) {
  struct Case {
    cplx second;  // amplitude of the element along y (0: none)
    const char* ratio;
    const char* sense;
  };
  const Case cases[] = {
      {cplx(0.0, 1.0), "1.00000", "LEFT  "},
      {cplx(0.0, -1.0), "1.00000", "RIGHT "},
      {cplx(0.0, 0.0), "0.00000", "LINEAR"},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = 1.0;
    add_element(0.0, 0.0, 0.0, 0.002, x_dir, 1.0);
    if (c.second != 0.0) add_element(0.0, 0.0, 0.0, 0.002, y_dir, c.second);
    fpat.pattern_input_power = 1.0;
    request(0.0, 0.0, 1, 0.0, 0.0, 1, 0, 0, 0);
    const std::vector<std::string> rows = pattern_rows(run_pattern());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(44, 11), std::string("    ") + c.ratio) << rows[0];
    EXPECT_EQ(rows[0].substr(66, 6), c.sense) << rows[0];
  }
}

// The one-direction request of the workbench's decks: the range lines, the
// heads and one row of 120 columns whose columns 37-44 hold the total gain.
TEST(PatternLayout, OneDirectionWithRange) {
  clear_blocks();
  data.wavelength = 1.0;
  add_element(0.0, 0.0, 0.0, 0.002, z_dir, 1.0);
  fpat.pattern_input_power = element_power(1.0, 0.002, 1.0);
  request(90.0, 0.0, 1, 0.0, 0.0, 1, 0, 0, 1);
  fpat.pattern_range = 1000.0;
  const std::string listing = run_pattern();
  if (std::getenv("SHOW_LISTING")) std::fputs(listing.c_str(), stdout);
  const std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::size_t head = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("DEGREES  DEGREES") != std::string::npos) head = i;
  ASSERT_GT(head, 4u);
  EXPECT_EQ(lines[head].substr(1, 16), "DEGREES  DEGREES");
  EXPECT_EQ(lines[head - 2],
            "  - - ANGLES - -           - POWER GAINS -       - - - POLARIZATION - - -    - - - "
            "E(THETA) - - -    - - - E(PHI) - - -");
  EXPECT_NE(lines[head - 1].find("THETA     PHI        VERT.   HOR.    TOTAL"), std::string::npos)
      << lines[head - 1];
  EXPECT_NE(listing.find("RANGE= 1.000000E+03 METERS"), std::string::npos);
  EXPECT_NE(listing.find("EXP(-JKR)/R= 1.00000E-03 AT PHASE   0.00 DEGREES"), std::string::npos);
  const std::string& row = lines[head + 1];
  EXPECT_EQ(row.size(), 120u);
  EXPECT_EQ(row.substr(36, 8), "    1.76");
  EXPECT_EQ(row.substr(0, 17), "   90.00     0.00");
  EXPECT_EQ(listing.find("AVERAGE"), std::string::npos);
  EXPECT_EQ(listing.find("NORMALIZED"), std::string::npos);
}

// The normalised table prints the stored entries, each with the angles of
// its direction: seven directions fill rows 1,4,6 / 2,5,7 / 3; over a
// ground the directions below the horizon are neither stored nor printed;
// a digit above 5 is headed as the major axis it stores.
TEST(PatternNormalized, TableEntriesAndLabels) {
  struct Case {
    bool ground;
    int digit;
    const char* heading;
    std::vector<std::vector<double>> theta_rows;
  };
  const Case cases[] = {
      {false, 5, "      TOTAL GAIN", {{0, 90, 150}, {30, 120, 180}, {60}}},
      {true, 5, "      TOTAL GAIN", {{0, 60, 90}, {30}}},
      {false, 7, " MAJOR AXIS GAIN", {{0, 90, 150}, {30, 120, 180}, {60}}},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = 1.0;
    add_element(0.0, 0.0, 0.01, 0.002, x_dir, 1.0);
    if (c.ground) {
      gnd.ground_terms = 2;
      gnd.ground_type = 1;
    }
    fpat.pattern_input_power = 1.0;
    request(0.0, 30.0, 7, 0.0, 0.0, 1, 0, c.digit, 0);
    const std::vector<std::string> lines = deck_test::listing_lines(run_pattern());
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find("NORMALIZED GAIN") != std::string::npos) at = i;
    ASSERT_GT(at, 0u);
    EXPECT_NE(lines[at + 2].find(c.heading), std::string::npos) << lines[at + 2];
    const std::size_t first = at + 8;
    ASSERT_LE(first + c.theta_rows.size(), lines.size());
    for (std::size_t r = 0; r < c.theta_rows.size(); ++r) {
      const std::string& l = lines[first + r];
      ASSERT_GE(l.size(), 30 * c.theta_rows[r].size() - 6) << l;
      for (std::size_t k = 0; k < c.theta_rows[r].size(); ++k)
        EXPECT_DOUBLE_EQ(std::stod(l.substr(1 + 35 * k, 9)), c.theta_rows[r][k]) << l;
      EXPECT_LT(l.size(), 35 * c.theta_rows[r].size() + 1) << l;
    }
    const std::size_t after = first + c.theta_rows.size();
    if (after < lines.size()) {
      EXPECT_EQ(lines[after].find_first_not_of(' '), std::string::npos);
    }
  }
}

// Fields near the ground (mode 1) in free space: the theta values are
// heights in metres, phi reaches the field in radians. A dipole along x
// radiates no E-theta broadside along y (phi 90) and no E-phi along x
// (phi 0) nor along its axis; broadside the magnitude falls as 1/R.
TEST(PatternNearGround, FreeSpaceFarForm) {
  clear_blocks();
  data.wavelength = 2.0;
  add_element(0.0, 0.0, 0.0, 0.002, x_dir, 1.0);
  request(0.0, 50.0, 2, 0.0, 90.0, 2, 0, 0, 0);
  gnd.far_field_mode = 1;
  fpat.pattern_range = 100.0;
  const std::vector<std::string> lines = deck_test::listing_lines(run_pattern());
  std::vector<std::vector<double>> rows;
  bool in = false;
  for (const std::string& l : lines) {
    if (l.find("VOLTS/M") != std::string::npos) {
      in = true;
      continue;
    }
    if (!in || l.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream in_row(l);
    std::vector<double> v;
    for (double x; in_row >> x;) v.push_back(x);
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 4u);
  // rho, phi, z, then magnitude and phase of E-theta, E-phi, E-radial.
  const double expect[4][3] = {{0, 0, 100}, {0, 0, 50}, {90, 0, 100}, {90, 50, 100}};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(rows[k].size(), 9u);
    EXPECT_DOUBLE_EQ(rows[k][0], 100.0);
    EXPECT_DOUBLE_EQ(rows[k][1], expect[k][0]);
    EXPECT_DOUBLE_EQ(rows[k][2], k % 2 == 0 ? 0.0 : 50.0);
    EXPECT_EQ(rows[k][7], 0.0);
  }
  EXPECT_LT(rows[1][5], 1e-6 * rows[1][3]);  // in the xz plane: no E-phi
  EXPECT_LT(rows[2][3], 1e-6 * rows[2][5]);  // in the yz plane: no E-theta
  EXPECT_LT(rows[3][3], 1e-6 * rows[3][5]);
  EXPECT_LT(rows[0][3] + rows[0][5], 1e-6 * rows[2][5]);  // along the dipole: nothing
  // In the yz plane the field is broadside at every height: 1/R.
  const double r = std::sqrt(100.0 * 100.0 + 50.0 * 50.0);
  EXPECT_NEAR(rows[3][5] / rows[2][5], 100.0 / r, 2e-3);
}

// Pattern records on the plot file: per direction the component record
// (abscissa, magnitude, phase) and the gain record (abscissa, gain), in
// that order, with theta or phi as abscissa; averaging only writes none.
TEST(PatternPlotRecords, ComponentAndGainRecords) {
  struct Case {
    int form, component, column, average;
    int records;       // records per direction
    double abscissa;   // of the second direction
  };
  const Case cases[] = {
      {1, 1, 3, 0, 2, 30.0},
      {2, 2, 1, 0, 2, 45.0},
      {1, 0, 2, 0, 1, 30.0},
      {3, 1, 3, 0, 0, 0.0},
      {1, 1, 3, 2, 0, 0.0},
  };
  for (const Case& c : cases) {
    clear_blocks();
    data.wavelength = 1.0;
    add_element(0.0, 0.0, 0.0, 0.002, z_dir, 1.0);
    fpat.pattern_input_power = element_power(1.0, 0.002, 1.0);
    request(60.0, 0.0, 1, 0.0, 0.0, 1, c.average, 0, 0);
    if (c.abscissa == 30.0) request(0.0, 30.0, 2, 10.0, 0.0, 1, c.average, 0, 0);
    if (c.abscissa == 45.0) request(60.0, 0.0, 1, 0.0, 45.0, 2, c.average, 0, 0);
    if (c.records == 0) request(0.0, 30.0, 2, 0.0, 90.0, 2, c.average, 0, 0);
    plot.plot_kind = 3;
    plot.plot_form = c.form;
    plot.plot_component = c.component;
    plot.plot_column = c.column;
    const std::string path = deck_test::make_temp_dir() / "PLTDAT.ZOR";
    ASSERT_TRUE(unit_open(8, path, OpenMode::Replace));
    run_pattern();
    unit_close(8);
    std::ifstream in(path);
    std::vector<std::vector<double>> recs;
    for (std::string l; std::getline(in, l);) {
      std::istringstream ls(l);
      std::vector<double> v;
      for (double x; ls >> x;) v.push_back(x);
      recs.push_back(v);
    }
    ASSERT_EQ(recs.size(), static_cast<std::size_t>(2 * c.records));
    if (c.records == 0) continue;
    const std::vector<double>& last = recs.back();
    if (c.column != 0) {
      ASSERT_EQ(last.size(), 2u);
      EXPECT_DOUBLE_EQ(last[0], c.abscissa);
    }
    if (c.component != 0) {
      const std::vector<double>& comp = recs[recs.size() - (c.column != 0 ? 2 : 1)];
      ASSERT_EQ(comp.size(), 3u);
      EXPECT_DOUBLE_EQ(comp[0], c.abscissa);
    }
  }
}

// A small patch carrying a uniform current radiates as a short element of
// the same moment (area times current against length times current), in
// free space and with its image over a perfect ground.
TEST(PatternPatch, PatchRadiatesAsElementOfSameMoment) {
  const cplx j(0.2, -0.7);
  const double area = 0.0004;
  for (bool ground : {false, true}) {
    clear_blocks();
    data.wavelength = 1.0;
    if (ground) {
      gnd.ground_terms = 2;
      gnd.ground_type = 1;
    }
    const double d[3] = {0.6, 0.0, 0.8};
    add_element(0.1, 0.2, 0.15, area, d, j);
    std::vector<cplx> wire_fields;
    const double dirs[4][2] = {{0.3, 0.0}, {1.0, 1.2}, {1.4, 2.5}, {0.7, 4.0}};
    for (const auto& dir : dirs) {
      cplx et, ep;
      ffld(dir[0], dir[1], et, ep);
      wire_fields.push_back(et);
      wire_fields.push_back(ep);
    }
    data.seg_count = 0;
    data.patch_count = 1;
    const int s = patch_slot(1);
    patch_x(s) = 0.1;
    patch_y(s) = 0.2;
    patch_z(s) = 0.15;
    patch_area(s) = area;
    for (int k = 0; k < 3; ++k) crnt.solution_vector[k + 1] = j * d[k];
    for (int k = 0; k < 4; ++k) {
      cplx et, ep;
      ffld(dirs[k][0], dirs[k][1], et, ep);
      const double scale = std::abs(wire_fields[2 * k]) + std::abs(wire_fields[2 * k + 1]);
      EXPECT_NEAR(std::abs(et - wire_fields[2 * k]), 0.0, 1e-5 * scale) << ground << k;
      EXPECT_NEAR(std::abs(ep - wire_fields[2 * k + 1]), 0.0, 1e-5 * scale) << ground << k;
    }
  }
}

// The cliff and screen forms of the reflected field reduce to the plain
// ones: a cliff beyond every reflection point (into another medium), or one
// before all of them into the same medium, gives the plain reflecting
// ground; a screen that
// covers no reflection point leaves it too, and a screen of vanishing
// impedance covering all of them gives the perfect ground.
TEST(PatternGroundForms, CliffAndScreenLimits) {
  const double eps = 6.0, sigma = 0.02, wl = 2.0;
  const cplx ratio = 1.0 / std::sqrt(cplx(eps, -sigma * wl * 59.959999084472656));
  auto pattern = [&](int mode, int type, double cliff_m, double screen_radius, cplx screen,
                     bool same_medium) {
    clear_blocks();
    data.wavelength = wl;
    const double d[3] = {0.6, 0.0, 0.8};
    add_element(0.05, -0.1, 0.3, 0.002, d, cplx(1.0, 0.5));
    add_element(-0.2, 0.1, 0.1, 0.002, x_dir, cplx(0.0, 1.0));
    gnd.ground_terms = 2;
    gnd.ground_type = type;
    gnd.ground_ratio = ratio;
    gnd.screen_radius = screen_radius;
    gnd.screen_factor = screen;
    gnd.screen_ref_radius = 0.01;
    fpat.pattern_input_power = 1e-6;
    request(10.0, 20.0, 4, 0.0, 50.0, 3, 0, 0, 0);
    gnd.far_field_mode = mode;
    fpat.cliff_dist_m = cliff_m;
    fpat.cliff_height_m = 0.0;
    fpat.ground2_eps = same_medium ? eps : 20.0;
    fpat.ground2_sigma = same_medium ? sigma : 0.3;
    const std::string listing = run_pattern();
    std::vector<std::vector<double>> out;
    for (const results_test::PatternRow& r : results_test::pattern_rows(listing))
      out.push_back({r.total, r.eth_mag, r.eph_mag});
    EXPECT_EQ(out.size(), 12u) << listing;
    return out;
  };
  const auto plain = pattern(0, 0, 0.0, 0.0, 0.0, true);
  const auto perfect = pattern(0, 1, 0.0, 0.0, 0.0, true);
  struct Case {
    const char* name;
    int mode;
    double cliff_m, screen_radius;
    cplx screen;
    bool like_perfect;
  };
  const Case cases[] = {
      {"linear cliff far away", 2, 1e6, 0.0, 0.0, false},
      {"circular cliff far away", 3, 1e6, 0.0, 0.0, false},
      {"linear cliff behind, same medium", 2, -1e6, 0.0, 0.0, false},
      {"circular cliff at the origin, same medium", 3, 0.0, 0.0, 0.0, false},
      {"screen covering nothing", 4, 0.0, -1.0, cplx(0.0, 1.0), false},
      {"screen and cliff covering nothing", 5, 1e6, -1.0, cplx(0.0, 1.0), false},
      {"screen of no impedance everywhere", 4, 0.0, 1e9, cplx(0.0, 1e-12), true},
      {"screen of no impedance, circular cliff", 6, 1e6, 1e9, cplx(0.0, 1e-12), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second medium that differs from the first wherever it must not count.
    const auto got = pattern(c.mode, 0, c.cliff_m, c.screen_radius, c.screen, c.cliff_m <= 0.0);
    const auto& want = c.like_perfect ? perfect : plain;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k][0], want[k][0], 0.0101) << k;
      EXPECT_NEAR(got[k][1], want[k][1], 2e-5 * (want[k][1] + want[k][2])) << k;
      EXPECT_NEAR(got[k][2], want[k][2], 2e-5 * (want[k][1] + want[k][2])) << k;
    }
  }
}

}  // namespace
