// The network solution through whole decks run in-process: two-port
// networks and transmission lines between undriven ports of different
// segment lengths, driven ports, the antenna input parameters and the input
// power and network loss left in netcx.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks.h"
#include "results_fixture.h"
#include "solver_fixture.h"

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 6.283185307179586;

// Two parallel wires of 7 and 3 segments (segment lengths 1/14 and 1/6 of
// the wire length), so the ports of the tests differ in length.
std::string two_wires(double scale) {
  auto s = [&](double v) { return std::to_string(v * scale); };
  return "CM NETWORK TEST\r\nCE\r\n"
         "GW 1,7,0.,0.,-" + s(0.25) + ",0.,0.," + s(0.25) + "," + s(0.001) + "\r\n"
         "GW 2,3," + s(0.1) + ",0.,-" + s(0.25) + "," + s(0.1) + ",0.," + s(0.25) + "," +
         s(0.001) + "\r\nGE 0\r\n";
}

using results_test::PortRow;

std::vector<PortRow> table_rows(const std::string& listing, const std::string& title) {
  return results_test::port_rows(listing, title);
}

// The matrix store starts from a fixed unsymmetric matrix, which the fill
// replaces; the port relations below hold for any structure matrix.
void preset_matrix(int n) {
  std::vector<cplx> m = solver_test::random_values(static_cast<std::size_t>(n) * n, 7);
  for (int k = 0; k < n * n; ++k) cmb.matrix_store[k + 1] = 0.2 * m[k];
  for (int k = 0; k < n; ++k) cmb.matrix_store[k * n + k + 1] += cplx(3.0, 1.0);
}

struct NetCase {
  const char* name;
  std::string card;                  // NT or TL card
  double scale;                      // geometry scale; the frequency is 299.8 / scale
  bool lossless;
  const char* source = "EX 0,1,3,0,1.,0.";
  int port1 = 6;  // segment of port 1 (port 2 is segment 9)
};

// Two-port admittances of the case's card at wavelength wl.
void admittances(const NetCase& c, double wl, cplx& y11, cplx& y12, cplx& y22) {
  if (c.card.rfind("NT", 0) == 0) {
    y11 = {0.01, 0.02};
    y12 = {0.003, -0.004};
    y22 = {0.005, 0.006};
    return;
  }
  const double z0 = 50.0, len = 0.3 * c.scale;
  const double bl = two_pi * len / wl;
  y12 = cplx(0.0, 1.0 / (z0 * std::sin(bl)));
  if (c.card.find("-50.") != std::string::npos) y12 = -y12;
  y11 = y22 = cplx(0.0, -std::cos(bl) / std::sin(bl) / z0);
}

// Each undriven port of a network between ports of different segment
// lengths satisfies I_k = -(y_k1 V_1 + y_k2 V_2), the source elsewhere
// feeding the structure; a lossless line or network loses no power. Also at
// 10 MHz with the geometry scaled to match.
TEST(Networks, UndrivenPortsFollowTheTwoPort) {
  const NetCase cases[] = {
      {"straight line", "TL 1,6,2,2,50.,.3,0.,0.,0.,0.", 1.0, true},
      {"crossed line", "TL 1,6,2,2,-50.,.3,0.,0.,0.,0.", 1.0, true},
      {"network", "NT 1,6,2,2,.01,.02,.003,-.004,.005,.006", 1.0, false},
      {"line at 10 MHz", "TL 1,6,2,2,50.,8.994,0.,0.,0.,0.", 29.98, true},
      // The slope source's current reaches the port next to it.
      {"line, slope source", "TL 1,4,2,2,50.,.3,0.,0.,0.,0.", 1.0, true, "EX 5,1,3,0,1.,0.", 4},
      {"network, slope source", "NT 1,4,2,2,.01,.02,.003,-.004,.005,.006", 1.0, false,
       "EX 5,1,3,0,1.,0.", 4},
  };
  const std::filesystem::path dir = deck_test::make_temp_dir();
  for (const NetCase& c : cases) {
    SCOPED_TRACE(c.name);
    preset_matrix(10);
    const double freq = 299.8 / c.scale;
    const std::string deck = two_wires(c.scale) + "FR 0,1,0,0," + std::to_string(freq) +
                             "\r\n" + c.source + "\r\n" + c.card + "\r\nXQ\r\nEN\r\n";
    const std::string listing = deck_test::run_deck_text(dir, deck);
    const std::vector<PortRow> ports = table_rows(listing, "NETWORK CONNECTION POINTS");
    ASSERT_EQ(ports.size(), 2u) << listing;
    EXPECT_EQ(ports[0].seg, c.port1);
    EXPECT_EQ(ports[1].seg, 9);
    cplx y11, y12, y22;
    admittances(c, data.wavelength, y11, y12, y22);
    const cplx i1 = -(y11 * ports[0].v + y12 * ports[1].v);
    const cplx i2 = -(y12 * ports[0].v + y22 * ports[1].v);
    const double scale = std::abs(ports[0].i) + std::abs(ports[1].i);
    EXPECT_NEAR(std::abs(ports[0].i - i1), 0.0, 2e-5 * scale) << ports[0].i << " " << i1;
    EXPECT_NEAR(std::abs(ports[1].i - i2), 0.0, 2e-5 * scale) << ports[1].i << " " << i2;
    const std::vector<PortRow> inputs = table_rows(listing, "ANTENNA INPUT PARAMETERS");
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].seg, 3);
    EXPECT_NEAR(netcx.input_power, inputs[0].power, 1e-5 * std::fabs(inputs[0].power));
    EXPECT_NEAR(netcx.network_loss, -(ports[0].power + ports[1].power),
                1e-5 * std::fabs(netcx.input_power) + 1e-12);
    if (c.lossless) {
      EXPECT_NEAR(netcx.network_loss, 0.0, 1e-4 * std::fabs(netcx.input_power));
    }
  }
  std::filesystem::remove_all(dir);
}

// A network port on the source segment is driven: its row shows the source
// voltage and the structure's current there, the source current adds the
// network's share y11 V, and the power that share takes counts in the
// network loss; the other port, open (y22 = 0), carries no current.
// Without networks the one source's power is the input power and the
// network loss stays 0.
TEST(Networks, DrivenPortAddsTheNetworkCurrent) {
  const std::filesystem::path dir = deck_test::make_temp_dir();
  preset_matrix(10);
  const std::string without = two_wires(1.0) + "EX 0,1,3,0,1.,0.\r\nXQ\r\nEN\r\n";
  const std::vector<PortRow> plain =
      table_rows(deck_test::run_deck_text(dir, without), "ANTENNA INPUT PARAMETERS");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(netcx.network_loss, 0.0);
  EXPECT_NEAR(netcx.input_power, plain[0].power, 1e-5 * std::fabs(plain[0].power));
  EXPECT_NEAR(plain[0].power, 0.5 * plain[0].i.real(), 1e-5 * std::abs(plain[0].i));
  preset_matrix(10);
  const std::string with = two_wires(1.0) +
                           "EX 0,1,3,0,1.,0.\r\nNT 1,3,2,2,.02,.01,0.,0.,0.,0.\r\nXQ\r\nEN\r\n";
  const std::string listing = deck_test::run_deck_text(dir, with);
  const std::vector<PortRow> ports = table_rows(listing, "NETWORK CONNECTION POINTS");
  const std::vector<PortRow> inputs = table_rows(listing, "ANTENNA INPUT PARAMETERS");
  ASSERT_EQ(ports.size(), 2u);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(ports[0].seg, 9);
  EXPECT_LT(std::abs(ports[0].i), 1e-9 * std::abs(inputs[0].i));
  EXPECT_EQ(ports[1].seg, 3);
  EXPECT_NEAR(std::abs(ports[1].v - cplx(1.0)), 0.0, 1e-9);
  const cplx share = cplx(0.02, 0.01);
  EXPECT_NEAR(std::abs(inputs[0].i - (ports[1].i + share)), 0.0, 2e-5 * std::abs(inputs[0].i));
  EXPECT_NEAR(netcx.network_loss, 0.5 * 0.02, 1e-6);
  std::filesystem::remove_all(dir);
}

// The asymmetry check runs over the network ports and the sources: with a
// single segment in its list it writes nothing; with a source and a line it
// names two of their segments.
TEST(Networks, AsymmetryCheckNeedsTwoSegments) {
  struct Case {
    const char* cards;
    bool message;
  };
  const Case cases[] = {
      {"EX 0,1,3,10,1.,0.\r\n", false},
      {"EX 0,1,3,10,1.,0.\r\nTL 1,6,2,2,50.,.3,0.,0.,0.,0.\r\n", true},
  };
  const std::filesystem::path dir = deck_test::make_temp_dir();
  for (const Case& c : cases) {
    const std::string listing =
        deck_test::run_deck_text(dir, two_wires(1.0) + c.cards + "XQ\r\nEN\r\n");
    const std::size_t at = listing.find("MAXIMUM RELATIVE ASYMMETRY");
    EXPECT_EQ(at != std::string::npos, c.message) << c.cards;
    if (at == std::string::npos) continue;
    const std::string line = listing.substr(at, listing.find("\r\n", at) - at);
    const int s1 = std::stoi(line.substr(line.find("SEGMENTS") + 8, 5));
    const int s2 = std::stoi(line.substr(line.find(" AND") + 4, 5));
    EXPECT_TRUE((s1 == 6 || s1 == 9 || s1 == 3) && (s2 == 6 || s2 == 9 || s2 == 3) && s1 != s2)
        << line;
    EXPECT_NE(listing.find("RMS RELATIVE ASYMMETRY IS"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
