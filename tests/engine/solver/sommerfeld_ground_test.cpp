// Whole decks over the Sommerfeld/Norton ground (GN 2) with grid files made
// by the generator: a grid value that is not a number refused, a ground like
// free space, a dipole high above the ground against the
// reflection-coefficient ground, very good grounds against the perfect
// ground, the permittivity check at each frequency of a sweep, and
// the near electric field on the wires, the magnetic field as the curl of
// the electric field, and the fields near the ground (RP mode 1) with their
// surface wave and the surface impedance of the ground.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blocks.h"
#include "grid_file.h"
#include "results_fixture.h"
#include "solver/near_fields.h"

namespace {

namespace fs = std::filesystem;
using namespace results_test;

// Writes GRIDEX.ZOR into dir for a ground (epsr, sigma) at mhz; each grid
// is made once per test process.
void write_grid(const fs::path& dir, double epsr, double sigma, double mhz) {
  static std::map<std::pair<double, double>, std::unique_ptr<sommerfeld_grid>> made;
  const cplx eps = run_permittivity(epsr, sigma, mhz);
  std::unique_ptr<sommerfeld_grid>& g = made[{eps.real(), eps.imag()}];
  if (!g) {
    g = std::make_unique<sommerfeld_grid>();
    make_grid(eps, *g, 8);
  }
  ASSERT_TRUE(write_grid_file((dir / "GRIDEX.ZOR").string(), *g));
}

// Runs a deck in-process beside the grid of (epsr, sigma) at mhz, the grid
// block cleared first so that the file is read.
std::string run_over_grid(const std::string& text, double epsr, double sigma, double mhz) {
  const fs::path dir = deck_test::make_temp_dir();
  write_grid(dir, epsr, sigma, mhz);
  ggrid = ggrid_block{};
  std::string listing = deck_test::run_deck_text(dir, text);
  fs::remove_all(dir);
  return listing;
}

// Input impedance of the first source.
cplx impedance(const std::string& listing) {
  const std::vector<PortRow> rows = input_rows(listing);
  EXPECT_FALSE(rows.empty()) << listing.substr(0, 3000);
  return rows.empty() ? cplx(0.0) : rows[0].z;
}

// The cards of a run at a wavelength of 1 m (299.8 MHz).
std::string at_one_metre(const std::vector<std::string>& geometry, const std::string& ground,
                         const std::string& source) {
  std::vector<std::string> cards = geometry;
  cards.insert(cards.end(), {ground, fr(1.0), source, "XQ", "EN"});
  return deck(cards);
}

const double f_one_metre = 299.8;

// A bent wire near the ground whose every distance to an image lies inside
// the grid: over a ground of permittivity 1 the Sommerfeld option gives the
// free-space currents and impedance exactly.
TEST(SommerfeldGround, GroundLikeFreeSpaceGivesFreeSpaceCurrents) {
  const std::vector<std::string> bent = {"GW 1,9,-.15,0.,.1,.15,0.,.1,.001",
                                         "GW 2,7,.15,0.,.1,.15,0.,.35,.001", "GE 0"};
  const std::string source = "EX 0,1,5,0,1.,0.";
  run_in_process(at_one_metre(bent, "GN -1", source));
  const crnt_block free = crnt;
  const cplx z_free = netcx.input_impedance;
  const std::string listing =
      run_over_grid(at_one_metre(bent, "GN 2,0,0,0,1.,0.", source), 1.0, 0.0, f_one_metre);
  EXPECT_NE(listing.find("FINITE GROUND.  SOMMERFELD SOLUTION"), std::string::npos);
  EXPECT_EQ(netcx.input_impedance, z_free);
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(crnt.amp_const_re[i], free.amp_const_re[i]) << i;
    EXPECT_EQ(crnt.amp_sin_im[i], free.amp_sin_im[i]) << i;
    EXPECT_EQ(crnt.amp_cos_re[i], free.amp_cos_re[i]) << i;
  }
}

// Three wavelengths above the ground every interaction takes Norton's
// formulas, and the impedance comes close to that over the
// reflection-coefficient ground; near the ground the two differ.
TEST(SommerfeldGround, HighDipoleApproachesTheReflectionCoefficientGround) {
  const auto dipole = [](double h) {
    return std::vector<std::string>{
        "GW 1,21,-.25,0.," + num(h) + ",.25,0.," + num(h) + ",.001", "GE 0"};
  };
  const std::string source = "EX 0,1,11,0,1.,0.";
  const auto difference = [&](double h) {
    const cplx z0 = impedance(run_in_process(at_one_metre(dipole(h), "GN 0,0,0,0,10.,.01", source)));
    const cplx z2 = impedance(run_over_grid(at_one_metre(dipole(h), "GN 2,0,0,0,10.,.01", source),
                                            10.0, 0.01, f_one_metre));
    return std::abs(z2 - z0) / std::abs(z0);
  };
  EXPECT_LT(difference(3.0), 2e-3);
  EXPECT_GT(difference(0.05), 0.05);
}

// A grid file whose record is right but one of whose values is not a number
// stops the run of the program with the grid-file line and status 1, before
// any result is printed.
TEST(SommerfeldGround, AGridValueThatIsNotANumberStopsTheRun) {
  const fs::path dir = deck_test::make_temp_dir();
  write_grid(dir, 10.0, 0.01, f_one_metre);
  std::string bytes = deck_test::read_file(dir / "GRIDEX.ZOR");
  ASSERT_EQ(bytes.size(), 17232u);
  const double nan = std::nan("");
  std::memcpy(bytes.data() + 4 + 16 * (11 * 10 * 4 + 30) + 8, &nan, 8);  // a value of region 2
  deck_test::write_file(dir / "GRIDEX.ZOR", bytes);
  deck_test::write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  deck_test::write_file(dir / "D.ZOR", at_one_metre({"GW 1,9,-.15,0.,.1,.15,0.,.1,.001", "GE 0"},
                                                    "GN 2,0,0,0,10.,.01", "EX 0,1,5,0,1.,0."));
  const std::string cmd = "cd '" + dir.string() + "' && '" VRX60_PATH "' > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string listing = deck_test::read_file(dir / "D.OUT");
  fs::remove_all(dir);
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
  EXPECT_NE(listing.find("\r\n ERROR READING SOMMERFELD GROUND FILE - GRIDEX.ZOR\r\n"),
            std::string::npos);
  EXPECT_EQ(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  EXPECT_EQ(listing.find("NaN"), std::string::npos);
}

// As the ground's conductivity grows the impedance approaches that over the
// perfect ground, for a horizontal dipole close to the ground and for a
// quarter-wave monopole standing on it.
TEST(SommerfeldGround, GoodGroundsApproachThePerfectGround) {
  const struct {
    const char* name;
    std::vector<std::string> geometry;
    std::string source;
  } cases[] = {
      {"low dipole", {"GW 1,21,-.25,0.,.05,.25,0.,.05,.001", "GE 0"}, "EX 0,1,11,0,1.,0."},
      {"monopole", {"GW 1,20,0.,0.,0.,0.,0.,.25,.001", "GE 1"}, "EX 0,1,1,0,1.,0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cplx perfect = impedance(run_in_process(at_one_metre(c.geometry, "GN 1", c.source)));
    double last = 1.0;
    for (double sigma : {100.0, 10000.0}) {
      const std::string ground = "GN 2,0,0,0,10.," + num(sigma);
      const cplx z =
          impedance(run_over_grid(at_one_metre(c.geometry, ground, c.source), 10.0, sigma,
                                  f_one_metre));
      const double d = std::abs(z - perfect) / std::abs(perfect);
      EXPECT_LT(d, 0.3 * last) << sigma;
      last = d;
    }
    EXPECT_LT(last, 0.03);
  }
}

// The near electric field over the Sommerfeld ground, taken on the surface
// of each segment of a bent wire near the ground, has the tangential part
// that the solution asked for: minus the applied field on the source
// segment, about zero on the others.
TEST(SommerfeldGround, NearFieldOnTheWiresMeetsTheSource) {
  const std::vector<std::string> bent = {"GW 1,9,-.15,0.,.1,.15,0.,.1,.001",
                                         "GW 2,7,.15,0.,.1,.15,0.,.35,.001", "GE 0"};
  run_over_grid(at_one_metre(bent, "GN 2,0,0,0,10.,.01", "EX 0,1,5,0,1.,0."), 10.0, 0.01,
                f_one_metre);
  const double applied = 1.0 / data.seg_length[5];
  for (int i = 1; i <= data.seg_count; ++i) {
    cplx ex, ey, ez;
    nefld(data.seg_x[i], data.seg_y[i], data.seg_z[i], ex, ey, ez);
    const cplx et = ex * data.seg_dir_x[i] + ey * data.seg_dir_y[i] + ez * angl.seg_dir_z[i];
    const cplx expect = i == 5 ? cplx(-applied) : cplx(0.0);
    EXPECT_LT(std::abs(et - expect), 2e-3 * applied) << "segment " << i << " " << et;
  }
}

// Over the Sommerfeld ground the magnetic field is the curl of the
// electric field: over a ground like free space it is the free-space field
// of the magnetic kernel, over a very good ground close to the perfect
// ground's, at points away from the wires.
TEST(SommerfeldGround, MagneticFieldFromTheCurlOfTheElectricField) {
  const std::vector<std::string> bent = {"GW 1,9,-.15,0.,.1,.15,0.,.1,.001",
                                         "GW 2,7,.15,0.,.1,.15,0.,.35,.001", "GE 0"};
  const std::string source = "EX 0,1,5,0,1.,0.";
  const double points[][3] = {{0.3, 0.1, 0.2}, {-0.2, 0.25, 0.3}, {0.05, -0.3, 0.15}};
  const struct {
    const char* reference;  // ground of the magnetic kernel
    double epsr, sigma;
    double tolerance;
  } cases[] = {{"GN -1", 1.0, 0.0, 1e-3}, {"GN 1", 10.0, 10000.0, 0.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    run_in_process(at_one_metre(bent, c.reference, source));
    std::vector<cplx> kernel;
    for (const auto& p : points) {
      cplx h[3];
      nhfld(p[0], p[1], p[2], h[0], h[1], h[2]);
      kernel.insert(kernel.end(), h, h + 3);
    }
    run_over_grid(at_one_metre(bent, "GN 2,0,0,0," + num(c.epsr) + "," + num(c.sigma), source),
                  c.epsr, c.sigma, f_one_metre);
    ASSERT_EQ(gnd.ground_type, 2);
    for (std::size_t k = 0; k < 3; ++k) {
      cplx h[3], curl[3];
      nhfld(points[k][0], points[k][1], points[k][2], h[0], h[1], h[2]);
      nhcurl(points[k][0], points[k][1], points[k][2], curl[0], curl[1], curl[2]);
      double diff = 0.0, size = 0.0;
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(h[j], curl[j]);
        diff += std::norm(h[j] - kernel[3 * k + j]);
        size += std::norm(kernel[3 * k + j]);
      }
      EXPECT_LT(std::sqrt(diff / size), c.tolerance) << "point " << k;
    }
  }
}

// Runs a deck through the VRX60 program beside a grid file that the gridex
// program made for (epsr, sigma) at mhz; the listing and the exit status.
std::string run_program_over_grid(const std::string& text, const std::string& grid_args,
                                  int& status) {
  const fs::path dir = deck_test::make_temp_dir();
  deck_test::write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  deck_test::write_file(dir / "D.ZOR", text);
  const std::string cmd = "cd '" + dir.string() + "' && '" GRIDEX_PATH "' " + grid_args +
                          " > grid.txt && '" VRX60_PATH "' > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::string listing = deck_test::read_file(dir / "D.OUT");
  fs::remove_all(dir);
  return listing;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The grid's permittivity is checked at every frequency of a sweep: a
// conductive ground whose permittivity moves by 0.1 % or more stops at that
// frequency; small steps and a lossless ground run every frequency.
TEST(SommerfeldGround, PermittivityCheckedAtEachFrequency) {
  const struct {
    const char* sigma;
    const char* sweep;
    int runs, status;
  } cases[] = {
      {"0.01", "FR 0,3,0,0,10.,.002", 3, 0},
      {"0.01", "FR 0,3,0,0,10.,1.", 1, 1},
      {"0.", "FR 0,3,0,0,10.,5.", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    const std::string text = deck({"GW 1,11,-7.5,0.,3.,7.5,0.,3.,.01", "GE 0",
                                   std::string("GN 2,0,0,0,10.,") + c.sigma, c.sweep,
                                   "EX 0,1,6,0,1.,0.", "XQ", "EN"});
    int status = -1;
    const std::string listing =
        run_program_over_grid(text, std::string("10 ") + c.sigma + " 10", status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(count_of(listing, "FINITE GROUND.  SOMMERFELD SOLUTION"),
              static_cast<std::size_t>(c.runs));
    EXPECT_EQ(count_of(listing, "ANTENNA INPUT PARAMETERS"), static_cast<std::size_t>(c.runs));
    EXPECT_EQ(listing.find("ERROR IN GROUND PARAMETERS") != std::string::npos, c.status == 1);
  }
}

// Rows of the table of fields near the ground: rho, phi, z, then magnitude
// and phase of E-theta, E-phi and E-radial.
std::vector<std::vector<double>> near_ground_rows(const std::string& listing) {
  std::vector<std::vector<double>> rows;
  bool in = false;
  for (const std::string& l : deck_test::listing_lines(listing)) {
    if (l.find("RADIATED FIELDS NEAR GROUND") != std::string::npos) in = true;
    if (!in || l.find("VOLTS/M") != std::string::npos || l.find("METERS") != std::string::npos)
      continue;
    if (l.find_first_not_of(' ') == std::string::npos) {
      if (!rows.empty()) break;
      continue;
    }
    std::istringstream in_row(l);
    std::vector<double> v;
    for (double x; in_row >> x;) v.push_back(x);
    if (v.size() == 9) rows.push_back(v);
  }
  return rows;
}

// The fields near a finite ground include the surface wave and are smooth
// down to the ground: the value at the horizon continues the values just
// above it. The normalised table has one entry per point.
TEST(SommerfeldGround, FieldsNearGroundContinuousAtTheHorizon) {
  const std::vector<std::string> vertical = {"GW 1,11,0.,0.,.1,0.,0.,.6,.001", "GE 0"};
  const std::string request = "RP 1,3,1,500,0.,0.,.01,0.,20.";
  std::vector<std::string> cards = vertical;
  cards.insert(cards.end(), {"GN 2,0,0,0,10.,.01", fr(1.0), "EX 0,1,6,0,1.,0.", request, "EN"});
  const std::string listing = run_over_grid(deck(cards), 10.0, 0.01, f_one_metre);
  const std::vector<std::vector<double>> rows = near_ground_rows(listing);
  ASSERT_EQ(rows.size(), 3u) << listing;
  for (int m : {3, 7}) {  // magnitudes of E-theta and E-radial
    const double e0 = rows[0][m], e1 = rows[1][m], e2 = rows[2][m];
    EXPECT_GT(e0, 0.0);
    EXPECT_NEAR(2.0 * e1 - e2, e0, 2e-3 * e0) << m;
  }
  const std::size_t table = listing.find("NORMALIZED GAIN");
  ASSERT_NE(table, std::string::npos);
  const std::vector<std::string> after = deck_test::listing_lines(listing.substr(table));
  ASSERT_GT(after.size(), 9u);
  EXPECT_EQ(after[3].find('*'), std::string::npos) << after[3];  // the factor is a number
  // One row of three entries, the heights 0, 0.01 and 0.02 m.
  EXPECT_DOUBLE_EQ(std::stod(after[8].substr(36, 9)), 0.01) << after[8];
  EXPECT_DOUBLE_EQ(std::stod(after[8].substr(71, 9)), 0.02) << after[8];
  EXPECT_EQ(after[9].find_first_not_of(' '), std::string::npos);
}

// Field component m (3 E-theta, 5 E-phi, 7 E-radial) of a row as a
// complex value.
cplx component(const std::vector<double>& row, int m) {
  return std::polar(row[m], row[m + 1] * 3.14159265358979323846 / 180.0);
}

// Over a very good ground the surface-wave form gives the perfect ground's
// fields 200 wavelengths out: the vertical field of a vertical dipole, and
// the horizontal field of a horizontal dipole above the ground, which
// vanishes on the ground itself as on a perfect conductor; 45 degrees up,
// the E-theta field of a horizontal dipole in its own plane.
TEST(SommerfeldGround, SurfaceWaveOverAVeryGoodGroundIsThePerfectGroundField) {
  const std::string low = "RP 1,2,1,0,0.,45.,.5,0.,200.";
  const struct {
    const char* name;
    std::string wire;
    int m;  // the component
    std::string request;
  } cases[] = {
      {"vertical dipole", "GW 1,11,0.,0.,.1,0.,0.,.6,.001", 3, low},
      {"horizontal dipole", "GW 1,11,-.25,0.,.1,.25,0.,.1,.001", 5, low},
      {"horizontal dipole, 45 degrees up", "GW 1,11,-.25,0.,.1,.25,0.,.1,.001", 3,
       "RP 1,2,1,0,0.,0.,200.,0.,200."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<double>> rows[2];
    const char* grounds[2] = {"GN 1", "GN 0,0,0,0,10.,1e5"};
    for (int g = 0; g < 2; ++g) {
      rows[g] = near_ground_rows(run_in_process(
          deck({c.wire, "GE 0", grounds[g], fr(1.0), "EX 0,1,6,0,1.,0.", c.request, "EN"})));
      ASSERT_EQ(rows[g].size(), 2u);
    }
    const cplx perfect = component(rows[0][1], c.m), good = component(rows[1][1], c.m);
    EXPECT_LT(std::abs(good - perfect), 0.03 * std::abs(perfect));
    if (c.m == 5) {
      EXPECT_LT(rows[1][0][c.m], 1e-3 * rows[1][1][c.m]);
    }
  }
}

// On the ground, far from the source, the radial field is set by the
// ground's surface impedance: E-radial = -u E-theta, u = 1/sqrt(eps), for
// the surface wave of a vertical and of a horizontal dipole alike (sea water,
// eps = 80 - j 240, 200 wavelengths out).
TEST(SommerfeldGround, RadialFieldOnTheGroundIsTheSurfaceImpedanceTimesTheVertical) {
  const cplx u = 1.0 / std::sqrt(cplx(80.0, -240.0));
  for (const char* wire : {"GW 1,11,0.,0.,.1,0.,0.,.6,.001", "GW 1,11,-.25,0.,.1,.25,0.,.1,.001"}) {
    SCOPED_TRACE(wire);
    const std::vector<std::vector<double>> rows = near_ground_rows(
        run_in_process(deck({wire, "GE 0", "GN 0,0,0,0,80.,4.", fr(1.0), "EX 0,1,6,0,1.,0.",
                             "RP 1,1,1,0,0.,45.,0.,0.,200.", "EN"})));
    ASSERT_EQ(rows.size(), 1u);
    const cplx etheta = component(rows[0], 3), eradial = component(rows[0], 7);
    EXPECT_LT(std::abs(eradial + u * etheta), 0.01 * std::abs(u * etheta)) << eradial / etheta;
  }
}

}  // namespace
