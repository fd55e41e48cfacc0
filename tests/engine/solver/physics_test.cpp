// Physical checks of whole decks run in-process: power conservation (with
// lossless networks too), reciprocity, image theory, structures built by
// reflection and rotation, convergence with the segment count, and the
// current element's power. Each check runs at a wavelength of 1 m and of
// 29.98 m (10 MHz, the geometry scaled to match).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "results_fixture.h"

namespace {

using namespace results_test;

const double scales[] = {1.0, 29.98};

// A half-wave dipole of `segs` segments along z, centred at x.
std::string dipole(int tag, int segs, double x, double scale, double half = 0.25) {
  return gw(tag, segs, x, 0, -half, x, 0, half, 0.001, scale);
}

const std::string full_sphere = "RP 0,37,13,1001,0.,0.,5.,30.";
const std::string half_sphere = "RP 0,19,13,1001,0.,0.,5.,30.";

// Over the whole sphere the average power gain of a lossless structure is
// its radiated power over its input power: 1 in free space and 2 over a
// perfect ground's half space, also with a lossless line or network between
// two undriven ports (whose network loss is then about 0).
TEST(PowerConservation, AverageGainOfLosslessStructures) {
  struct Case {
    const char* name;
    std::vector<std::string> (*cards)(double scale);
    double average;  // 2 for the half space over a ground
  };
  const Case cases[] = {
      {"dipole", [](double s) {
         return std::vector<std::string>{dipole(1, 21, 0, s), "GE 0", fr(s), "EX 0,1,11,0,1.,0.",
                                         full_sphere, "XQ", "EN"};
       }, 1.0},
      {"monopole on perfect ground", [](double s) {
         return std::vector<std::string>{gw(1, 10, 0, 0, 0, 0, 0, 0.25, 0.001, s), "GE 1",
                                         "GN 1", fr(s), "EX 0,1,1,0,1.,0.", half_sphere, "XQ",
                                         "EN"};
       }, 2.0},
      {"line between two dipoles", [](double s) {
         return std::vector<std::string>{dipole(1, 21, 0, s), dipole(2, 11, 0.3, s), "GE 0", fr(s),
                                         "EX 0,1,11,0,1.,0.",
                                         "TL 1,5,2,6,75.," + num(0.37, s) + ",0.,0.,0.,0.",
                                         full_sphere, "XQ", "EN"};
       }, 1.0},
      {"reactive network", [](double s) {
         return std::vector<std::string>{dipole(1, 21, 0, s), dipole(2, 11, 0.3, s), "GE 0", fr(s),
                                         "EX 0,1,11,0,1.,0.",
                                         "NT 1,15,2,6,0.,.004,0.,-.01,0.,.002", full_sphere,
                                         "XQ", "EN"};
       }, 1.0},
  };
  for (double s : scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at wavelength " + num(s));
      const std::string listing = run_in_process(deck(c.cards(s)));
      EXPECT_NEAR(average_gain(listing), c.average, 0.01 * c.average);
      EXPECT_GT(netcx.input_power, 0.0);
      EXPECT_NEAR(netcx.network_loss, 0.0, 1e-4 * netcx.input_power);
      EXPECT_NE(listing.find("EFFICIENCY    = 100.00 PERCENT"), std::string::npos);
    }
  }
}

// Reciprocity: the current that a plane wave from direction theta drives
// into the feed segment of a tilted short dipole follows the field that the
// dipole radiates towards theta when fed there; the mutual admittances of
// two unequal dipoles are equal both ways (the asymmetry check agrees).
TEST(Reciprocity, ReceivingFollowsTransmittingAndMutualTerms) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const std::string wire = gw(1, 9, -0.05, 0, -0.09, 0.05, 0, 0.09, 0.001, s);
    const std::string transmit = run_in_process(
        deck({wire, "GE 0", fr(s), "EX 0,1,5,0,1.,0.", "RP 0,7,1,1000,0.,0.,30.,0.", "XQ", "EN"}));
    const std::vector<PatternRow> rows = pattern_rows(transmit);
    ASSERT_EQ(rows.size(), 7u);
    std::vector<double> ratio;
    for (const PatternRow& r : rows) {
      if (r.eth_mag < 1e-3 * rows[3].eth_mag) continue;  // near the null
      run_in_process(deck({wire, "GE 0", fr(s),
                           "EX 1,1,1,0," + num(r.theta) + ",0.,0.,0.,0.,0.", "XQ", "EN"}));
      ratio.push_back(std::abs(crnt.solution_vector[5] * data.wavelength) / r.eth_mag);
    }
    ASSERT_GE(ratio.size(), 5u);
    for (double q : ratio) EXPECT_NEAR(q / ratio[0], 1.0, 0.005);

    const std::vector<std::string> pair = {dipole(1, 11, 0, s), dipole(2, 7, 0.35, s, 0.2), "GE 0",
                                           fr(s)};
    auto mutual = [&](const std::string& ex, int other) {
      std::vector<std::string> cards = pair;
      cards.insert(cards.end(), {ex, "XQ", "EN"});
      run_in_process(deck(cards));
      return crnt.solution_vector[other] * data.wavelength;  // source of 1 V
    };
    const cplx y21 = mutual("EX 0,1,6,0,1.,0.", 15);
    const cplx y12 = mutual("EX 0,2,4,0,1.,0.", 6);
    EXPECT_NEAR(std::abs(y21 - y12), 0.0, 0.005 * std::abs(y12)) << y21 << " " << y12;
    std::vector<std::string> both = pair;
    both.insert(both.end(), {"EX 0,1,6,0,1.,0.", "EX 0,2,4,10,1.,0.", "XQ", "EN"});
    const std::string listing = run_in_process(deck(both));
    const std::size_t at = listing.find("DRIVING POINT ADMITTANCE MATRIX IS");
    ASSERT_NE(at, std::string::npos);
    const double largest = std::stod(listing.substr(at + 34, 10));
    EXPECT_LT(largest, 0.005);
  }
}

// Image theory in its exact form: a monopole of N segments on a perfect
// ground fed on its first segment against the 2N-segment dipole in free
// space fed with the same voltage on segments N and N+1: each source of the
// dipole shows the monopole's impedance, and the monopole's gain is 3.01 dB
// higher.
TEST(ImageTheory, MonopoleAgainstFedDipole) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    const std::string rp = "RP 0,4,1,1000,0.,0.,25.,0.";
    const std::string mono = run_in_process(deck({gw(1, 8, 0, 0, 0, 0, 0, 0.23, 0.002, s),
                                                  "GE 1", "GN 1", fr(s), "EX 0,1,1,0,1.,0.", rp,
                                                  "XQ", "EN"}));
    const std::string dip = run_in_process(
        deck({gw(1, 16, 0, 0, -0.23, 0, 0, 0.23, 0.002, s), "GE 0", fr(s), "EX 0,1,8,0,1.,0.",
              "EX 0,1,9,0,1.,0.", rp, "XQ", "EN"}));
    const std::vector<PortRow> zm = input_rows(mono), zd = input_rows(dip);
    ASSERT_EQ(zm.size(), 1u);
    ASSERT_EQ(zd.size(), 2u);
    for (const PortRow& r : zd)
      EXPECT_NEAR(std::abs(r.z - zm[0].z), 0.0, 2e-5 * std::abs(zm[0].z)) << r.z << zm[0].z;
    const std::vector<PatternRow> gm = pattern_rows(mono), gd = pattern_rows(dip);
    ASSERT_EQ(gm.size(), 4u);
    ASSERT_EQ(gd.size(), 4u);
    for (std::size_t k = 1; k < 4; ++k) EXPECT_NEAR(gm[k].total - gd[k].total, 3.01, 0.011);
  }
}

// A structure completed by reflection (GX) or rotation (GR), solved through
// its symmetric modes, gives the impedance and the pattern of the same
// structure built wire by wire, with a source that breaks the symmetry.
TEST(Symmetry, ReflectedAndRotatedStructures) {
  struct Case {
    const char* name;
    std::vector<std::string> (*built)(double s);
    std::vector<std::string> (*direct)(double s);
  };
  const Case cases[] = {
      {"reflection", [](double s) {
         return std::vector<std::string>{gw(1, 9, 0.05, 0.12, -0.22, 0.1, 0.12, 0.22, 0.001, s),
                                         "GX 1,010"};
       }, [](double s) {
         return std::vector<std::string>{gw(1, 9, 0.05, 0.12, -0.22, 0.1, 0.12, 0.22, 0.001, s),
                                         gw(2, 9, 0.05, -0.12, -0.22, 0.1, -0.12, 0.22, 0.001, s)};
       }},
      {"rotation", [](double s) {
         return std::vector<std::string>{gw(1, 9, 0.3, 0, -0.23, 0.3, 0, 0.23, 0.001, s), "GR 1,4"};
       }, [](double s) {
         return std::vector<std::string>{gw(1, 9, 0.3, 0, -0.23, 0.3, 0, 0.23, 0.001, s),
                                         gw(2, 9, 0, 0.3, -0.23, 0, 0.3, 0.23, 0.001, s),
                                         gw(3, 9, -0.3, 0, -0.23, -0.3, 0, 0.23, 0.001, s),
                                         gw(4, 9, 0, -0.3, -0.23, 0, -0.3, 0.23, 0.001, s)};
       }},
  };
  for (double s : scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at wavelength " + num(s));
      auto run = [&](std::vector<std::string> cards) {
        cards.insert(cards.end(), {"GE 0", fr(s), "EX 0,1,5,0,1.,0.", "EX 0,2,3,0,.5,.2",
                                   "RP 0,5,4,1000,10.,0.,40.,45.", "XQ", "EN"});
        return run_in_process(deck(cards));
      };
      const std::string a = run(c.built(s)), b = run(c.direct(s));
      const std::vector<PortRow> za = input_rows(a), zb = input_rows(b);
      ASSERT_EQ(za.size(), 2u);
      ASSERT_EQ(zb.size(), 2u);
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(std::abs(za[k].z - zb[k].z), 0.0, 1e-5 * std::abs(zb[k].z));
      const std::vector<PatternRow> pa = pattern_rows(a), pb = pattern_rows(b);
      ASSERT_EQ(pa.size(), 20u);
      ASSERT_EQ(pb.size(), 20u);
      for (std::size_t k = 0; k < pa.size(); ++k) EXPECT_NEAR(pa[k].total, pb[k].total, 0.0101);
    }
  }
}

// The input impedance of a half-wave dipole settles as its segment count
// grows: each doubling changes it less than the one before.
TEST(Convergence, DipoleImpedanceSettles) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    std::vector<cplx> z;
    for (int segs : {7, 13, 25, 49}) {
      const std::string listing = run_in_process(
          deck({dipole(1, segs, 0, s), "GE 0", fr(s),
                "EX 0,1," + std::to_string(segs / 2 + 1) + ",0,1.,0.", "XQ", "EN"}));
      const std::vector<PortRow> rows = input_rows(listing);
      ASSERT_EQ(rows.size(), 1u);
      z.push_back(rows[0].z);
    }
    for (std::size_t k = 2; k < z.size(); ++k)
      EXPECT_LT(std::abs(z[k] - z[k - 1]), std::abs(z[k - 1] - z[k - 2]));
    EXPECT_LT(std::abs(z[3] - z[2]), 0.05 * std::abs(z[3]));
    EXPECT_NEAR(z[3].real(), 80.0, 10.0) << z[3];
  }
}

// A current element beside a dipole: the gains of the field it drives on
// the dipole do not change when the deck is scaled and the frequency scaled
// inversely (the element's moment, a length times a current, scales too).
TEST(CurrentElement, GainsIndependentOfScale) {
  std::vector<std::vector<PatternRow>> patterns;
  for (double s : scales) {
    const std::string listing = run_in_process(
        deck({dipole(1, 11, 0, s), "GE 0", fr(s),
              "EX 4,1,1,0," + num(0.2, s) + ",0.,0.,90.,0.," + num(0.01, s),
              "RP 0,5,2,1000,10.,0.,40.,90.", "XQ", "EN"}));
    patterns.push_back(pattern_rows(listing));
    ASSERT_EQ(patterns.back().size(), 10u) << listing;
  }
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_NEAR(patterns[0][k].total, patterns[1][k].total, 0.0101) << k;
    EXPECT_GT(patterns[0][k].total, -60.0);
    EXPECT_LT(patterns[0][k].total, 20.0);
  }
}

// A negative excitation type stores a slope source as type 5 does, and its
// pattern is a gain against the input power like any voltage source's.
TEST(VoltageSources, NegativeTypeGainsAsSlopeSource) {
  std::vector<std::vector<PatternRow>> rows;
  for (const char* ex : {"EX 5,1,11,0,1.,0.", "EX -1,1,11,0,1.,0."}) {
    rows.push_back(pattern_rows(run_in_process(
        deck({dipole(1, 21, 0, 1.0), "GE 0", fr(1.0), ex, "RP 0,3,1,1000,30.,0.,30.,0.", "XQ",
              "EN"}))));
    ASSERT_EQ(rows.back().size(), 3u);
  }
  for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(rows[1][k].total, rows[0][k].total);
}

}  // namespace

namespace {

// The two arms of a V of the given included angle (degrees), `segs`
// segments each, meeting at the origin; the first segment of the second arm
// starts at the apex.
std::vector<std::string> vee_arms(int segs, double angle, double scale) {
  const double half = 0.5 * angle * 3.141592653589793 / 180.0;
  const double x = 0.25 * std::sin(half), z = 0.25 * std::cos(half);
  return {gw(1, segs, -x, 0, z, 0, 0, 0, 0.001, scale), gw(2, segs, 0, 0, 0, x, 0, z, 0.001, scale)};
}

const std::string sphere_5_degrees = "RP 0,37,73,1001,0.,0.,5.,5.";

// Average gain and input impedance of a voltage source on a structure.
struct SourceResult {
  double average;
  cplx z;
};

SourceResult source_result(std::vector<std::string> cards, double scale, const std::string& ex) {
  cards.insert(cards.end(), {"GE 0", fr(scale), ex, sphere_5_degrees, "EN"});
  const std::string listing = run_in_process(deck(cards));
  const std::vector<PortRow> rows = input_rows(listing);
  EXPECT_EQ(rows.size(), 1u) << ex;
  return {average_gain(listing), rows.empty() ? cplx() : rows[0].z};
}

}  // namespace

// The slope source sets the jump of the current's slope at its point from
// its voltage through the line constant of the two arms that meet there.
// On a lossless half-wave dipole (radius 0.001 wavelength, segments of 12 to
// 42 radii) its power balances to 1 %, at either wavelength, and its
// impedance settles within 3 % of the applied-field source's; at the apex of
// a V of 120 and of 40 degrees its power balances too.
TEST(SlopeSource, PowerBalanceAndImpedance) {
  for (double s : scales) {
    std::vector<cplx> z;
    for (int segs : {12, 22, 42}) {
      const SourceResult r = source_result({dipole(1, segs, 0, s)}, s,
                                           "EX 5,1," + std::to_string(segs / 2 + 1) + ",0,1.");
      EXPECT_NEAR(r.average, 1.0, 0.01) << segs << " segments, wavelength " << s;
      z.push_back(r.z);
    }
    EXPECT_LT(std::abs(z[2] - z[1]), std::abs(z[1] - z[0]));
    const SourceResult applied = source_result({dipole(1, 41, 0, s)}, s, "EX 0,1,21,0,1.");
    EXPECT_NEAR(applied.average, 1.0, 0.01);
    EXPECT_LT(std::abs(z[2] - applied.z), 0.03 * std::abs(applied.z)) << z[2] << applied.z;
  }
  for (const auto& [angle, segs] : {std::pair{120.0, 10}, std::pair{120.0, 20}, std::pair{40.0, 10}}) {
    const SourceResult r =
        source_result(vee_arms(segs, angle, 1.0), 1.0, "EX 5,2,1,0,1.");
    EXPECT_NEAR(r.average, 1.0, 0.01) << angle << " degrees, " << segs << " segments per arm";
    if (angle == 120.0 && segs == 20) {
      // Beside the apex the applied-field source sits half a segment from it.
      const SourceResult applied = source_result(vee_arms(segs, angle, 1.0), 1.0, "EX 0,2,1,0,1.");
      EXPECT_LT(std::abs(r.z - applied.z), 0.03 * std::abs(applied.z)) << r.z << applied.z;
    }
  }
}
