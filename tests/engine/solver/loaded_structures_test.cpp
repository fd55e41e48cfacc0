// Physical checks of loaded structures through whole decks run in-process:
// a resistor at the feed (impedance, loss, efficiency, average gain), the
// skin-effect loss of copper and aluminium wire, a parallel LC trap at its
// resonance, loads recomputed at every frequency and after a restart, and
// loads of a structure built by reflection, loads cleared on a structure
// read from a Green's function file. Each check runs at a wavelength of 1 m
// and of 29.98 m (10 MHz, the geometry scaled to match).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks.h"
#include "results_fixture.h"

namespace {

using namespace results_test;

const double scales[] = {1.0, 29.98};
constexpr double pi = 3.14159265358979323846;
const std::string full_sphere = "RP 0,37,13,1001,0.,0.,5.,30.";

// A half-wave dipole of 21 segments along z, fed on segment 11.
std::string dipole(double scale) { return gw(1, 21, 0, 0, -0.25, 0, 0, 0.25, 0.001, scale); }

// The input impedances of every antenna input table of a listing.
std::vector<cplx> all_input_impedances(const std::string& listing) {
  std::vector<cplx> z;
  std::size_t at = 0;
  while ((at = listing.find("ANTENNA INPUT PARAMETERS", at)) != std::string::npos) {
    z.push_back(input_rows(listing.substr(at))[0].z);
    ++at;
  }
  return z;
}

// The efficiency printed in the power budget, or -1.
double printed_efficiency(const std::string& listing) {
  const std::size_t at = listing.rfind("EFFICIENCY    =");
  return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + 15, 7));
}

// A resistor R at the feed adds R to the input impedance, dissipates
// |I|^2 R / 2, leaves the efficiency 100 (1 - R / Re Zin), and the average
// gain over the sphere equals that efficiency.
TEST(LoadedStructures, ResistorAtTheFeed) {
  const double r = 30.0;
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const std::string plain =
        run_in_process(deck({dipole(s), "GE 0", fr(s), "EX 0,1,11,0,1.,0.", "XQ", "EN"}));
    const std::string loaded =
        run_in_process(deck({dipole(s), "GE 0", fr(s), "LD 0,1,11,11," + num(r),
                             "EX 0,1,11,0,1.,0.", full_sphere, "XQ", "EN"}));
    const PortRow p = input_rows(plain)[0], q = input_rows(loaded)[0];
    EXPECT_NEAR(std::abs(q.z - p.z - r), 0.0, 1e-4 * std::abs(p.z)) << p.z << " " << q.z;
    EXPECT_NEAR(fpat.structure_loss, 0.5 * std::norm(q.i) * r, 1e-4 * fpat.structure_loss);
    const double efficiency = 100.0 * (1.0 - r / q.z.real());
    EXPECT_NEAR(printed_efficiency(loaded), efficiency, 0.006);
    EXPECT_NEAR(average_gain(loaded), efficiency / 100.0, 0.01 * efficiency / 100.0);
  }
}

// Copper wire loses a little against a perfect conductor: about the surface
// resistance over a quarter wavelength, as a sinusoidal current would (the
// solved current is not quite sinusoidal); aluminium loses more, by the
// root of the conductivity ratio.
TEST(LoadedStructures, CopperAndAluminiumWire) {
  const double copper = 5.8e7, aluminium = 3.5e7;
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    auto loss = [&](double sigma, cplx& z) {
      const std::string listing =
          run_in_process(deck({dipole(s), "GE 0", fr(s), "LD 5,0,0,0," + num(sigma),
                               "EX 0,1,11,0,1.,0.", "XQ", "EN"}));
      z = input_rows(listing)[0].z;
      return fpat.structure_loss / netcx.input_power;
    };
    cplx zc, za;
    const double lc = loss(copper, zc), la = loss(aluminium, za);
    // R' = Rs / (2 pi a) per metre, Rs = sqrt(omega mu0 / (2 sigma)); the
    // loss resistance at the feed is R' times a quarter of the wavelength.
    const double omega_mu = 240.0 * pi * pi / s;
    const double per_metre = std::sqrt(omega_mu / (2.0 * copper)) / (2.0 * pi * 0.001 * s);
    const double expected = per_metre * 0.25 * s / zc.real();
    EXPECT_GT(lc, 0.0);
    EXPECT_LT(lc, 0.01);
    EXPECT_NEAR(lc / expected, 1.0, 0.2) << lc << " " << expected;
    EXPECT_NEAR(la / lc, std::sqrt(copper / aluminium), 0.02 * la / lc);
  }
}

// A parallel LC trap at its resonance on each arm of a longer dipole
// leaves the current beyond it small; without the traps it is not.
TEST(LoadedStructures, ParallelTrapAtResonance) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const double omega = 2.0 * pi * 2.998e8 / s;
    const double l = 1e-7 * s, c = 1.0 / (omega * omega * l);
    auto beyond = [&](const std::vector<std::string>& traps) {
      std::vector<std::string> cards = {gw(1, 41, 0, 0, -0.45, 0, 0, 0.45, 0.001, s), "GE 0",
                                        fr(s)};
      cards.insert(cards.end(), traps.begin(), traps.end());
      cards.insert(cards.end(), {"EX 0,1,21,0,1.,0.", "XQ", "EN"});
      run_in_process(deck(cards));
      const double feed = std::abs(crnt.solution_vector[21]);
      return std::max(std::abs(crnt.solution_vector[5]), std::abs(crnt.solution_vector[37])) /
             feed;
    };
    const std::string trap = ",1E6," + num(l) + "," + num(c);
    EXPECT_LT(beyond({"LD 1,1,10,10" + trap, "LD 1,1,32,32" + trap}), 0.08);
    EXPECT_GT(beyond({}), 1.0);
  }
}

// Loads are computed again at every frequency of a sweep and after a
// restart: a series inductance at the feed adds j omega L at each of three
// frequencies, a resistor added after a first solution adds R, and clearing
// it gives the first impedance back.
TEST(LoadedStructures, RecomputedPerFrequencyAndAfterRestart) {
  const double l = 2e-8;
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const double f0 = 299.8 / s;
    const std::string sweep =
        "FR 0,3,0,0," + num(0.8 * f0) + "," + num(0.2 * f0);
    const std::vector<cplx> plain = all_input_impedances(
        run_in_process(deck({dipole(s), "GE 0", sweep, "EX 0,1,11,0,1.,0.", "XQ", "EN"})));
    const std::string listing = run_in_process(deck(
        {dipole(s), "GE 0", sweep, "LD 0,1,11,11,0.," + num(l * s), "EX 0,1,11,0,1.,0.", "XQ",
         "EN"}));
    const std::vector<cplx> loaded = all_input_impedances(listing);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(loaded.size(), 3u);
    std::size_t tables = 0;
    for (std::size_t at = 0; (at = listing.find("IMAGINARY    MHOS/METER", at)) != std::string::npos;
         ++at)
      ++tables;
    EXPECT_EQ(tables, 3u);
    for (int k = 0; k < 3; ++k) {
      const double omega = 2.0 * pi * (0.8 + 0.2 * k) * f0 * 1e6 * (299.8 / 299.79998779296875);
      const cplx added = loaded[k] - plain[k];
      EXPECT_NEAR(added.real(), 0.0, 1e-4 * std::abs(plain[k]));
      EXPECT_NEAR(added.imag(), omega * l * s, 1e-4 * std::abs(plain[k])) << k;
    }
    const std::vector<cplx> restarted = all_input_impedances(run_in_process(
        deck({dipole(s), "GE 0", fr(s), "EX 0,1,11,0,1.,0.", "XQ", "LD 0,1,11,11,25.", "XQ",
              "LD -1", "XQ", "EN"})));
    ASSERT_EQ(restarted.size(), 3u);
    EXPECT_NEAR(std::abs(restarted[1] - restarted[0] - 25.0), 0.0, 1e-4 * std::abs(restarted[0]));
    EXPECT_NEAR(std::abs(restarted[2] - restarted[0]), 0.0, 1e-9 * std::abs(restarted[0]));
  }
}

// Loads on the first of two dipoles completed by reflection reach the
// reflected one: the same impedances as both dipoles built and loaded
// wire by wire.
TEST(LoadedStructures, ReflectedCellCarriesTheLoads) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const std::string first = gw(1, 9, 0.05, 0.12, -0.22, 0.1, 0.12, 0.22, 0.001, s);
    const std::string second = gw(2, 9, 0.05, -0.12, -0.22, 0.1, -0.12, 0.22, 0.001, s);
    const std::string tail[] = {"EX 0,1,5,0,1.,0.", "EX 0,2,3,0,.5,.2", "XQ", "EN"};
    auto run = [&](std::vector<std::string> cards) {
      cards.insert(cards.end(), std::begin(tail), std::end(tail));
      return input_rows(run_in_process(deck(cards)));
    };
    const std::vector<PortRow> built =
        run({first, "GX 1,010", "GE 0", fr(s), "LD 2,1,0,0,40.,1E-7"});
    const std::vector<PortRow> direct =
        run({first, second, "GE 0", fr(s), "LD 2,1,0,0,40.,1E-7", "LD 2,2,0,0,40.,1E-7"});
    const std::vector<PortRow> unloaded = run({first, second, "GE 0", fr(s)});
    ASSERT_EQ(built.size(), 2u);
    ASSERT_EQ(direct.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(std::abs(built[k].z - direct[k].z), 0.0, 1e-5 * std::abs(direct[k].z));
      EXPECT_GT(std::abs(direct[k].z - unloaded[k].z), 0.05 * std::abs(unloaded[k].z));
    }
  }
}

// On a structure read from a Green's function file, an LD -1 card clears
// the loads of its new wire: the solution after the clearing has the
// impedance, structure loss and efficiency of the new wire never loaded
// (only the saved load dissipates), fed by an applied-field source and by a
// slope source alike.
TEST(LoadedStructures, LoadsClearedOnAStructureFromAFile) {
  for (double s : scales) {
    for (const char* source : {"EX 0,2,6,0,1.,0.", "EX 5,2,6,0,1.,0."}) {
      SCOPED_TRACE(std::string(source) + " at wavelength " + num(s));
      const std::filesystem::path dir = deck_test::make_temp_dir();
      deck_test::run_deck_text(dir, deck({dipole(s), "GE 0", fr(s), "LD 0,1,3,3,20.", "WG", "EN"}));
      const std::string added = gw(2, 11, 0.1, 0, -0.25, 0.1, 0, 0.25, 0.001, s);
      const std::string never =
          deck_test::run_deck_text(dir, deck({"GF", added, "GE 0", source, "XQ", "EN"}));
      const double loss = fpat.structure_loss;
      const std::string cleared = deck_test::run_deck_text(
          dir, deck({"GF", added, "GE 0", "LD 0,2,7,7,50.", source, "XQ", "LD -1", "XQ", "EN"}));
      std::filesystem::remove_all(dir);
      const std::vector<cplx> z = all_input_impedances(cleared);
      ASSERT_EQ(z.size(), 2u);
      const cplx z0 = input_rows(never)[0].z;
      EXPECT_GT(std::abs(z[0] - z0), 1.0);
      EXPECT_NEAR(std::abs(z[1] - z0), 0.0, 1e-9 * std::abs(z0)) << z[1] << " " << z0;
      EXPECT_GT(loss, 0.0);
      EXPECT_NEAR(fpat.structure_loss, loss, 1e-9 * loss);
      EXPECT_EQ(printed_efficiency(cleared), printed_efficiency(never));
    }
  }
}

}  // namespace
