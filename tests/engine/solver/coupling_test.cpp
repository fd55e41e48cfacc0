// Coupling between CP ports: the isolation formula fed directly (the series
// switch, the ends of its range, a zero transfer admittance, and the load
// that it picks against the power gain of the two-port), the table rows,
// the recording rules through whole decks, two dipoles against the Friis
// formula and the reciprocity of the transfer admittances.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/deck_fixture.h"
#include "kernels_fixture.h"
#include "listing.h"
#include "results_fixture.h"
#include "solver/coupling.h"
#include "solver_fixture.h"

namespace {

using namespace results_test;

const double scales[] = {1.0, 29.98};
constexpr double pi = 3.14159265358979323846;

// Power delivered to the load admittance yl over the power into port 1 of
// the reciprocal two-port (y11, y12, y22).
double power_gain(cplx y11, cplx y12, cplx y22, cplx yl) {
  const cplx yin = y11 - y12 * y12 / (y22 + yl);
  return std::norm(y12) * yl.real() / (std::norm(y22 + yl) * yin.real());
}

// The formula fed directly: the ratio r and the coupling for real
// admittances chosen to give r (series below 0.01 held in single
// precision, the closed form from there on, 1 at r = 1); out-of-range,
// negative and NaN ratios are refused.
TEST(Coupling, IsolationFormula) {
  struct Case {
    const char* name;
    double r;  // wanted ratio, from y11 = 0.02, y22 = 0.01 and a real y12
  };
  const Case cases[] = {{"series", 0.005},          {"below the switch", 0.0099999995},
                        {"at the switch", 0.01},     {"above the switch", 0.0100001},
                        {"closed form", 0.5},        {"close to 1", 0.999}};
  const double g1 = 0.02, g2 = 0.01;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double y12 = std::sqrt(c.r * 2.0 * g1 * g2 / (1.0 + c.r));
    double r, k;
    cplx zl, zin;
    ASSERT_TRUE(max_coupling(g1, g2, y12, r, k, zl, zin));
    EXPECT_NEAR(r, c.r, 1e-12);
    if (r < static_cast<double>(0.01f))
      EXPECT_EQ(k, 0.5 * (r + 0.25 * r * r * r));
    else
      EXPECT_EQ(k, (1.0 - std::sqrt(1.0 - r * r)) / r);
  }
  double r, k;
  cplx zl, zin;
  ASSERT_TRUE(max_coupling(1.0, 1.0, 1.0, r, k, zl, zin));
  EXPECT_EQ(r, 1.0);
  EXPECT_EQ(k, 1.0);
  EXPECT_FALSE(max_coupling(1.0, 1.0, 1.0001, r, k, zl, zin));
  EXPECT_GT(r, 1.0);
  EXPECT_FALSE(max_coupling(-1.0, 1.0, 0.1, r, k, zl, zin));
  EXPECT_LT(r, 0.0);
  EXPECT_FALSE(max_coupling(std::numeric_limits<double>::quiet_NaN(), 1.0, 0.1, r, k, zl, zin));

  // No transfer admittance: no coupling, the conjugate match at port 2 and
  // the port's own impedance at port 1.
  const cplx y11(0.01, 0.004), y22(0.008, -0.003);
  ASSERT_TRUE(max_coupling(y11, y22, 0.0, r, k, zl, zin));
  EXPECT_EQ(k, 0.0);
  EXPECT_NEAR(std::abs(zl - 1.0 / std::conj(y22)), 0.0, 1e-12 * std::abs(zl));
  EXPECT_NEAR(std::abs(zin - 1.0 / y11), 0.0, 1e-12 * std::abs(zin));
}

// For complex admittances the load picked gives the two-port the power
// gain c, and no load near it gives more.
TEST(Coupling, LoadOfMaximumGain) {
  const cplx y11(0.012, 0.005), y22(0.009, -0.004), y12(-0.002, 0.0015);
  double r, c;
  cplx zl, zin;
  ASSERT_TRUE(max_coupling(y11, y22, y12, r, c, zl, zin));
  const cplx yl = 1.0 / zl;
  EXPECT_NEAR(power_gain(y11, y12, y22, yl), c, 1e-9 * c);
  EXPECT_NEAR(std::abs(zin - 1.0 / (y11 - y12 * y12 / (y22 + yl))), 0.0, 1e-9 * std::abs(zin));
  for (cplx d : {cplx(1e-4, 0), cplx(-1e-4, 0), cplx(0, 1e-4), cplx(0, -1e-4)})
    EXPECT_LT(power_gain(y11, y12, y22, yl + d), c);
}

// Three ports on a wire of three segments recorded from chosen admittances:
// the header, a result row, the zero-coupling row and the error row.
TEST(Coupling, TableRows) {
  kernels_test::clear_structure();
  for (int i = 1; i <= 3; ++i) {
    kernels_test::set_segment(i, 0, 0, 0.1 * (i - 1), 0, 0, 0.1 * i, 0.001, 0, 0);
    data.tag_number[i] = 4;
  }
  yparm = yparm_block{};
  yparm.coupling_port_count = 3;
  for (int k = 1; k <= 3; ++k) {
    yparm.coupling_tag[k] = 4;
    yparm.coupling_seg[k] = k;
  }
  const cplx y11(0.02, 0.003), y22(0.01, -0.002), y33(0.001, 0.0);
  const cplx y12(0.004, -0.001), y21(0.0042, -0.0011);
  // Ports 1 and 2 recorded: their admittances at the other ports.
  yparm.coupling_ports_done = 2;
  yparm.coupling_self_y[1] = y11;
  yparm.coupling_self_y[2] = y22;
  yparm.coupling_mutual_y[1] = y21;   // port 2 seen from port 1
  yparm.coupling_mutual_y[2] = 0.0;   // port 3 seen from port 1
  yparm.coupling_mutual_y[3] = y12;   // port 1 seen from port 2
  yparm.coupling_mutual_y[4] = 0.01;  // port 3 seen from port 2
  // Port 3 driven by 2 V: the currents give the admittances at every port.
  vsorc = vsorc_block{};
  vsorc.applied_src_count = 1;
  vsorc.applied_src_seg[1] = 3;
  vsorc.applied_src_voltage[1] = 2.0;
  const double wl = 4.0;
  std::vector<cplx> e = {0.0, 2.0 * 0.01 / wl, 2.0 * y33 / wl};
  solver_test::ListingCapture listing;
  listing.open();
  couple(e.data(), wl);
  const std::string text = listing.text();
  EXPECT_EQ(yparm.coupling_ports_done, 3);
  EXPECT_NEAR(std::abs(yparm.coupling_self_y[3] - y33), 0.0, 1e-18);
  double r, c;
  cplx zl, zin;
  ASSERT_TRUE(max_coupling(y11, y22, 0.5 * (y12 + y21), r, c, zl, zin));
  const std::string head =
      "\r\n\r\n\r\n                                    - - - ISOLATION DATA - - -\r\n\r\n"
      "      - - COUPLING BETWEEN - -        MAXIMUM               - - - FOR MAXIMUM COUPLING "
      "- - -\r\n            SEG.              SEG.   COUPLING    LOAD IMPEDANCE (2ND SEG.)       "
      "INPUT IMPEDANCE\r\n  TAG/SEG.   NO.    TAG/SEG.   NO.      (DB)        REAL         "
      "IMAG.         REAL         IMAG.\r\n";
  const std::string row = format_layout(
      "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,1P,2(2X,E12.5,1X,E12.5))",
      {4, 1, 1, 4, 2, 2, 10.0 * std::log10(c), zl.real(), zl.imag(), zin.real(), zin.imag()});
  const cplx zl0 = 1.0 / std::conj(y33), zin0 = 1.0 / y11;
  const std::string zero = format_layout(
      "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,1P,2(2X,E12.5,1X,E12.5))",
      {4, 1, 1, 4, 3, 3, -999.99, zl0.real(), zl0.imag(), zin0.real(), zin0.imag()});
  // Ports 2 and 3: y12 = 0.01 against conductances 0.01 and 0.001 is not a
  // coupling between 0 and 1.
  const double bad = 1e-4 / (2.0 * 0.01 * 0.001 - 1e-4);
  const std::string error = format_layout(
      "(2(1X,I4,1X,I4,1X,I5,2X),'**ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=',1P,E12.5,')')",
      {4, 2, 2, 4, 3, 3, bad});
  EXPECT_EQ(text, head + row + zero + error);
  EXPECT_NE(zero.find(" -999.990  "), std::string::npos);
}

// The card decks that follow: two dipoles of 11 and 9 segments at x = 0 and
// x = d (wavelengths), tags 1 and 2.
std::vector<std::string> pair_of_dipoles(double d, double s) {
  return {gw(1, 11, 0, 0, -0.25, 0, 0, 0.25, 0.001, s),
          gw(2, 9, d, 0, -0.23, d, 0, 0.23, 0.001, s), "GE 0", fr(s)};
}

std::string run_cards(std::vector<std::string> cards, const std::vector<std::string>& more) {
  cards.insert(cards.end(), more.begin(), more.end());
  return run_in_process(deck(cards));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Which excitations record a port: one applied-field source on the next
// port in line; two sources, a slope source, or a source on another port
// record nothing; once every port is recorded nothing more is recorded
// and no second table is printed. One port prints the header alone.
TEST(Coupling, RecordingRules) {
  const std::vector<std::string> base = pair_of_dipoles(0.5, 1.0);
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    int done;       // ports recorded at the end
    int tables;     // isolation tables printed
    int rows;       // result rows
  };
  const Case cases[] = {
      {"both ports in order", {"CP 1,6,2,5", "EX 0,1,6,0,1.", "XQ", "EX 0,2,5,0,1.", "XQ"}, 2, 1, 1},
      {"second port first", {"CP 1,6,2,5", "EX 0,2,5,0,1.", "XQ", "EX 0,1,6,0,1.", "XQ"}, 1, 0, 0},
      {"two sources", {"CP 1,6,2,5", "EX 0,1,6,0,1.", "EX 0,2,5,0,1.", "XQ"}, 0, 0, 0},
      {"slope source", {"CP 1,6,2,5", "EX 5,1,6,0,1.", "XQ"}, 0, 0, 0},
      {"source on no port", {"CP 1,6,2,5", "EX 0,1,3,0,1.", "XQ"}, 0, 0, 0},
      {"further excitations after the table",
       {"CP 1,6,2,5", "EX 0,1,6,0,1.", "XQ", "EX 0,2,5,0,1.", "XQ", "EX 0,1,6,0,1.", "XQ",
        "EX 0,2,5,0,1.", "XQ"},
       2, 1, 1},
      {"a new CP card starts again",
       {"CP 1,6,2,5", "EX 0,1,6,0,1.", "XQ", "EX 0,2,5,0,1.", "XQ", "CP 1,6,2,5",
        "EX 0,1,6,0,1.", "XQ", "EX 0,2,5,0,1.", "XQ"},
       2, 2, 2},
      {"one port", {"CP 2,5", "EX 0,2,5,0,1.", "XQ"}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> more = c.cards;
    more.push_back("EN");
    const std::string listing = run_cards(base, more);
    EXPECT_EQ(yparm.coupling_ports_done, c.done);
    EXPECT_EQ(count(listing, "- - - ISOLATION DATA - - -"), static_cast<std::size_t>(c.tables));
    EXPECT_EQ(count(listing, "    1    6     6      2    5    16  "),
              static_cast<std::size_t>(c.rows));
  }
}

// A port that names no segment of the structure stops the run at the first
// excitation, with the lookup's message.
TEST(Coupling, PortOutsideTheStructureStops) {
  const std::filesystem::path dir = deck_test::make_temp_dir();
  std::vector<std::string> cards = pair_of_dipoles(0.5, 1.0);
  cards.insert(cards.end(), {"CP 1,6,2,12", "EX 0,1,6,0,1.", "XQ", "EN"});
  const std::string text = deck(cards);
  EXPECT_EXIT(deck_test::run_deck_text(dir, text), testing::ExitedWithCode(1), "");
  const std::string listing = deck_test::read_file(dir / "T.OUT");
  std::filesystem::remove_all(dir);
  EXPECT_NE(listing.find("NO SEGMENT HAS AN ITAG OF     2"), std::string::npos);
  EXPECT_EQ(listing.find("ISOLATION DATA"), std::string::npos);
}

// Two half-wave dipoles five wavelengths apart side by side couple as the
// Friis formula says, with the gain of each dipole broadside from its own
// pattern; the two transfer admittances agree (reciprocity).
TEST(Coupling, DipolesAgainstFriis) {
  const double d = 5.0;
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    auto gain = [&](int tag) {
      const std::string g = tag == 1 ? gw(1, 11, 0, 0, -0.25, 0, 0, 0.25, 0.001, s)
                                     : gw(2, 9, 0, 0, -0.23, 0, 0, 0.23, 0.001, s);
      const std::vector<PatternRow> rows = pattern_rows(run_in_process(
          deck({g, "GE 0", fr(s), tag == 1 ? "EX 0,1,6,0,1." : "EX 0,2,5,0,1.",
                "RP 0,1,1,1000,90.,0.", "XQ", "EN"})));
      return std::pow(10.0, rows.at(0).total / 10.0);
    };
    const double friis = gain(1) * gain(2) * std::pow(1.0 / (4.0 * pi * d), 2.0);
    const std::string listing =
        run_cards(pair_of_dipoles(d, s), {"CP 1,6,2,5", "EX 0,1,6,0,1.", "XQ", "EX 0,2,5,0,1.",
                                          "XQ", "EN"});
    const std::size_t at = listing.find("    1    6     6      2    5    16  ");
    ASSERT_NE(at, std::string::npos);
    const double db = std::stod(listing.substr(at + 36, 9));
    EXPECT_NEAR(db, 10.0 * std::log10(friis), 0.05) << db;
    const cplx y21 = yparm.coupling_mutual_y[1], y12 = yparm.coupling_mutual_y[2];
    EXPECT_NEAR(std::abs(y21 - y12), 0.0, 0.005 * std::abs(y12)) << y21 << " " << y12;
  }
}

}  // namespace
