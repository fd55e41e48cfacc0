// Near fields of solved structures (decks run in-process, then the field
// routines called at chosen points): the boundary condition at the segment
// centres, the far zone against the free-space impedance and the pattern,
// the field beside a thin wire, the curl of E against the magnetic kernel,
// patches and the ground image; the table of the NE and NH cards in its
// layout, spherical grids and the plot records.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/deck_fixture.h"
#include "engine/model/run_deck_fixture.h"
#include "results_fixture.h"
#include "solver/near_fields.h"
#include "utilities.h"

namespace {

using namespace results_test;

const double scales[] = {1.0, 29.98};
constexpr double pi = 3.14159265358979323846;
constexpr double eta0 = 376.73;

std::string dipole(double scale) { return gw(1, 21, 0, 0, -0.25, 0, 0, 0.25, 0.001, scale); }

struct Field {
  cplx x, y, z;
};

// Field at (x, y, z) in metres (nefld or nhfld take wavelengths).
Field e_at(double x, double y, double z) {
  Field f;
  const double wl = data.wavelength;
  nefld(x / wl, y / wl, z / wl, f.x, f.y, f.z);
  return f;
}
Field h_at(double x, double y, double z) {
  Field f;
  const double wl = data.wavelength;
  nhfld(x / wl, y / wl, z / wl, f.x, f.y, f.z);
  return f;
}

double norm(const Field& f) { return std::sqrt(std::norm(f.x) + std::norm(f.y) + std::norm(f.z)); }
cplx dot(const Field& f, double ux, double uy, double uz) { return f.x * ux + f.y * uy + f.z * uz; }

// On every segment centre (a point on the axis, inside the wire, so taken
// at its surface) the total tangential field is that of the segment's
// source or load: the field of the currents cancels the applied field
// (-V/length) on the source segment, carries I R / length on a resistor,
// and is close to zero on every other segment.
TEST(NearFields, TangentialFieldAtSegmentCentres) {
  const double r = 50.0;
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    run_in_process(deck({dipole(s), "GE 0", fr(s), "LD 0,1,5,5," + num(r), "EX 0,1,11,0,1.,0.",
                         "XQ", "EN"}));
    const double wl = data.wavelength, len = data.seg_length[1] * wl;
    const double applied = 1.0 / len;
    for (int i = 1; i <= data.seg_count; ++i) {
      const cplx et = e_at(data.seg_x[i] * wl, data.seg_y[i] * wl, data.seg_z[i] * wl).z;
      const cplx current = crnt.solution_vector[i] * wl;
      cplx expect = 0.0;
      if (i == 11) expect = -applied;
      if (i == 5) expect = current * r / len;
      EXPECT_LT(std::abs(et - expect), 2e-3 * applied) << "segment " << i << " " << et;
    }
  }
}

// Far from a tilted dipole, and from a plate of patches scattering a plane
// wave, E and H are transverse and perpendicular, |E|/|H| is the free-space
// impedance, and |E| is the pattern's field at that range.
TEST(NearFields, FarZoneAgainstPattern) {
  struct Case {
    const char* name;
    std::vector<std::string> (*structure)(double s);
  };
  const Case cases[] = {
      {"tilted dipole", [](double s) {
         return std::vector<std::string>{gw(1, 21, -0.1, 0.05, -0.22, 0.1, -0.05, 0.22, 0.001, s),
                                         "GE 0", fr(s), "EX 0,1,11,0,1.,0."};
       }},
      {"plate of patches", [](double s) {
         return std::vector<std::string>{"SM 3,3," + num(-0.2, s) + "," + num(-0.2, s) + ",0.," +
                                             num(0.2, s) + "," + num(-0.2, s) + ",0.",
                                         "SC 0,0," + num(0.2, s) + "," + num(0.2, s) + ",0.",
                                         "GE 0", fr(s), "EX 1,1,1,0,0.,0.,0."};
       }},
  };
  const double theta = 60.0, phi = 30.0;
  for (double s : scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at wavelength " + num(s));
      const double range = 100.0 * s;
      std::vector<std::string> cards = c.structure(s);
      cards.insert(cards.end(), {"RP 0,1,1,1000," + num(theta) + "," + num(phi) + ",0.,0.," +
                                     num(range),
                                 "XQ", "EN"});
      const std::vector<PatternRow> rows = pattern_rows(run_in_process(deck(cards)));
      ASSERT_EQ(rows.size(), 1u);
      const double th = theta * pi / 180.0, ph = phi * pi / 180.0;
      const double ux = std::sin(th) * std::cos(ph), uy = std::sin(th) * std::sin(ph),
                   uz = std::cos(th);
      const Field e = e_at(range * ux, range * uy, range * uz);
      const Field h = h_at(range * ux, range * uy, range * uz);
      EXPECT_NEAR(norm(e) / norm(h), eta0, 0.005 * eta0);
      EXPECT_LT(std::abs(dot(e, ux, uy, uz)), 0.01 * norm(e));
      EXPECT_LT(std::abs(dot(h, ux, uy, uz)), 0.01 * norm(h));
      const cplx eh = e.x * std::conj(h.x) + e.y * std::conj(h.y) + e.z * std::conj(h.z);
      EXPECT_LT(std::abs(eh), 0.01 * norm(e) * norm(h));
      const double pattern = std::hypot(rows[0].eth_mag, rows[0].eph_mag);
      EXPECT_NEAR(norm(e) / pattern, 1.0, 0.01) << norm(e) << " " << pattern;
    }
  }
}

// Close beside a thin wire the magnetic field circles it with |I| / (2 pi rho).
TEST(NearFields, BesideThinWire) {
  for (double s : scales) {
    SCOPED_TRACE("wavelength " + num(s));
    run_in_process(deck({dipole(s), "GE 0", fr(s), "EX 0,1,11,0,1.,0.", "XQ", "EN"}));
    const double wl = data.wavelength;
    const cplx current = crnt.solution_vector[11] * wl;
    for (double rho : {0.004, 0.01}) {
      const Field h = h_at(rho * wl, 0.0, 0.0);
      EXPECT_NEAR(std::abs(h.y) / (std::abs(current) / (2.0 * pi * rho * wl)), 1.0, 0.02) << rho;
      EXPECT_LT(std::abs(h.x) + std::abs(h.z), 1e-6 * std::abs(h.y));
    }
  }
}

// Away from the wires and patches the magnetic field of the magnetic
// kernels is the curl of the electric field (central differences), in free
// space and over a perfect ground with the images of wires and patches.
TEST(NearFields, CurlOfEMatchesMagneticKernel) {
  struct Case {
    const char* name;
    std::vector<std::string> cards;
  };
  const Case cases[] = {
      {"dipole in free space",
       {gw(1, 15, -0.05, 0, -0.24, 0.05, 0.02, 0.24, 0.001, 1.0), "GE 0", fr(1.0),
        "EX 0,1,8,0,1.,0.", "XQ", "EN"}},
      {"bent wire over perfect ground",
       {gw(1, 8, 0, 0, 0.05, 0, 0, 0.2, 0.001, 1.0), gw(2, 8, 0, 0, 0.2, 0.2, 0.1, 0.2, 0.001, 1.0),
        "GE 1", "GN 1", fr(1.0), "EX 0,1,1,0,1.,0.", "XQ", "EN"}},
      {"plate of patches over perfect ground",
       {"SM 2,2,-.15,-.15,.1,.15,-.15,.1", "SC 0,0,.15,.15,.1", "GE 1", "GN 1", fr(1.0),
        "EX 1,1,1,0,30.,0.,0.", "XQ", "EN"}},
  };
  const double points[][3] = {{0.3, 0.1, 0.05}, {-0.2, 0.25, 0.3}, {0.15, -0.3, 0.12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_in_process(deck(c.cards));
    for (const auto& p : points) {
      Field h, curl;
      nhfld(p[0], p[1], p[2], h.x, h.y, h.z);
      nhcurl(p[0], p[1], p[2], curl.x, curl.y, curl.z);
      const Field d{h.x - curl.x, h.y - curl.y, h.z - curl.z};
      EXPECT_LT(norm(d), 1e-3 * norm(h)) << p[0] << " " << p[1] << " " << p[2];
    }
  }
}

// Over a perfect ground a vertical monopole's field is that of the dipole
// it images, above the ground.
TEST(NearFields, PerfectGroundImage) {
  const double point[3] = {0.2, 0.1, 0.15};
  run_in_process(deck({gw(1, 10, 0, 0, 0, 0, 0, 0.25, 0.001, 1.0), "GE 1", "GN 1", fr(1.0),
                       "EX 0,1,1,0,1.,0.", "XQ", "EN"}));
  const Field em = e_at(point[0], point[1], point[2]), hm = h_at(point[0], point[1], point[2]);
  run_in_process(deck({gw(1, 20, 0, 0, -0.25, 0, 0, 0.25, 0.001, 1.0), "GE 0", fr(1.0),
                       "EX 0,1,10,0,1.,0.", "EX 0,1,11,0,1.,0.", "XQ", "EN"}));
  const Field ed = e_at(point[0], point[1], point[2]), hd = h_at(point[0], point[1], point[2]);
  const Field de{em.x - ed.x, em.y - ed.y, em.z - ed.z};
  const Field dh{hm.x - hd.x, hm.y - hd.y, hm.z - hd.z};
  EXPECT_LT(norm(de), 1e-3 * norm(ed));
  EXPECT_LT(norm(dh), 1e-3 * norm(hd));
}

// The table rows of an NE or NH card: x, y, z in metres, then magnitude
// and phase of the three components.
struct NearRow {
  double x, y, z, mag[3], phase[3];
};

std::vector<NearRow> near_rows(const std::string& listing, const char* title) {
  std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::vector<NearRow> rows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find(title) == std::string::npos) continue;
    for (std::size_t j = k + 5; j < lines.size() && lines[j].size() == 105; ++j) {
      const std::string& l = lines[j];
      NearRow r{};
      r.x = std::stod(l.substr(4, 9));
      r.y = std::stod(l.substr(15, 9));
      r.z = std::stod(l.substr(26, 9));
      for (int c = 0; c < 3; ++c) {
        r.mag[c] = std::stod(l.substr(39 + 23 * c, 11));
        r.phase[c] = std::stod(l.substr(52 + 23 * c, 7));
      }
      rows.push_back(r);
    }
    break;
  }
  return rows;
}

// The headers as laid out, the grid order (z outer, x inner, each value
// stepped by adding its increment), a count of 0 printing the header only,
// and the row layout.
TEST(NearFields, TableLayoutAndGridOrder) {
  const std::string listing = run_in_process(
      deck({dipole(1.0), "GE 0", fr(1.0), "EX 0,1,11,0,1.,0.", "XQ",
            "NE 0,2,1,3,.1,.05,-.2,.1,0.,.2", "NH 0,1,1,0,.1,0.,0.,0.,0.,0.", "EN"}));
  const std::string e_head =
      "\r\n\r\n\r\n                                   - - - NEAR ELECTRIC FIELDS - - -\r\n\r\n"
      "            -  LOCATION  -                     -  EX  -               -  EY  -        "
      "       -  EZ  -\r\n        X          Y          Z          MAGNITUDE   PHASE      "
      "MAGNITUDE   PHASE      MAGNITUDE   PHASE\r\n      METERS     METERS     METERS        "
      "VOLTS/M   DEGREES      VOLTS/M   DEGREES      VOLTS/M   DEGREES\r\n";
  const std::string h_head =
      "\r\n\r\n\r\n                                   - - - NEAR MAGNETIC FIELDS - - -\r\n\r\n"
      "            -  LOCATION  -                     -  HX  -               -  HY  -        "
      "       -  HZ  -\r\n        X          Y          Z          MAGNITUDE   PHASE      "
      "MAGNITUDE   PHASE      MAGNITUDE   PHASE\r\n      METERS     METERS     METERS         "
      "AMPS/M   DEGREES       AMPS/M   DEGREES       AMPS/M   DEGREES\r\n";
  EXPECT_NE(listing.find(e_head), std::string::npos);
  // The NH grid has no z values: its header and no row.
  EXPECT_NE(listing.find(h_head + "\r\n\r\n\r\n\r\n\r\n"), std::string::npos);
  const std::vector<NearRow> rows = near_rows(listing, "NEAR ELECTRIC FIELDS");
  ASSERT_EQ(rows.size(), 6u);
  const double expect[6][3] = {{0.1, 0.05, -0.2}, {0.2, 0.05, -0.2}, {0.1, 0.05, 0.0},
                               {0.2, 0.05, 0.0},  {0.1, 0.05, 0.2},  {0.2, 0.05, 0.2}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(rows[k].x, expect[k][0]);
    EXPECT_DOUBLE_EQ(rows[k].y, expect[k][1]);
    EXPECT_DOUBLE_EQ(rows[k].z, expect[k][2]);
    const Field f = e_at(expect[k][0], expect[k][1], expect[k][2]);
    EXPECT_NEAR(rows[k].mag[2], std::abs(f.z), 5e-5 * std::abs(f.z));
  }
  // One row as written: 2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2).
  const Field f = e_at(0.2, 0.05, 0.0);
  const std::string row = format_layout("(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))",
                                        {0.2, 0.05, 0.0, std::abs(f.x), cang(f.x), std::abs(f.y),
                                         cang(f.y), std::abs(f.z), cang(f.z)});
  EXPECT_NE(listing.find(row), std::string::npos) << row;
}

// A spherical grid prints and plots the Cartesian point in metres, and its
// fields are those of the same point asked in rectangular form.
TEST(NearFields, SphericalGridPrintsCartesianPoints) {
  for (const char* card : {"NE", "NH"}) {
    SCOPED_TRACE(card);
    const std::string c = card;
    const std::string listing = run_in_process(
        deck({dipole(1.0), "GE 0", fr(1.0), "EX 0,1,11,0,1.,0.", "XQ",
              c + " 1,2,2,1,1.,0.,60.,1.,30.,0.", c + " 0,1,1,1,1.5,.8660254038,1.", "EN"}));
    const char* title = c == "NE" ? "NEAR ELECTRIC FIELDS" : "NEAR MAGNETIC FIELDS";
    const std::vector<NearRow> rows = near_rows(listing, title);
    ASSERT_EQ(rows.size(), 4u);
    // r = 1, 2 at phi = 0, then r = 1, 2 at phi = 30; theta = 60.
    const double expect[4][3] = {{0.8660, 0.0, 0.5}, {1.7321, 0.0, 1.0},
                                 {0.75, 0.4330, 0.5}, {1.5, 0.8660, 1.0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(rows[k].x, expect[k][0], 1e-4);
      EXPECT_NEAR(rows[k].y, expect[k][1], 1e-4);
      EXPECT_NEAR(rows[k].z, expect[k][2], 1e-4);
    }
    const std::size_t second = listing.rfind(title);
    const std::vector<NearRow> direct = near_rows(listing.substr(second), title);
    ASSERT_EQ(direct.size(), 1u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(direct[0].mag[k], rows[3].mag[k], 2e-4 * (rows[3].mag[k] + 1e-9));
      if (rows[3].mag[k] > 1e-6) {
        EXPECT_NEAR(direct[0].phase[k], rows[3].phase[k], 0.011);
      }
    }
  }
}

// The plot records of a PL 2 request: the abscissa chosen by the column
// (2 y, 3 z, anything else x), then one component or all three as complex
// values (form 1) or magnitude and phase (form 2); other forms and
// components write nothing. A complex value is two reals.
TEST(NearFields, PlotRecords) {
  struct Case {
    const char* pl;
    std::size_t values;  // per record, 0 for none
    int abscissa;        // 0 x, 1 y, 2 z
    int first;           // the component of the first value after the abscissa
    bool complex;
  };
  const Case cases[] = {
      {"PL 2,1,3,2", 3, 1, 2, true},  {"PL 2,1,4,3", 7, 2, 0, true},
      {"PL 2,2,1,1", 3, 0, 0, false}, {"PL 2,2,4,7", 7, 0, 0, false},
      {"PL 2,2,2,0", 3, 0, 1, false}, {"PL 2,3,1,1", 0, 0, 0, false},
      {"PL 2,1,5,1", 0, 0, 0, false}, {"PL 1,1,1,1", 0, 0, 0, false},
  };
  const double points[2][3] = {{0.1, 0.2, 0.3}, {0.2, 0.2, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pl);
    const std::filesystem::path dir = deck_test::make_temp_dir();
    deck_test::run_deck_text(dir, deck({dipole(1.0), "GE 0", fr(1.0), "EX 0,1,11,0,1.,0.", c.pl,
                                        "NE 0,2,1,1,.1,.2,.3,.1,0.,0.", "EN"}));
    const std::string plot = deck_test::read_file(dir / "PLTDAT.ZOR");
    std::filesystem::remove_all(dir);
    const std::vector<std::string> lines = deck_test::listing_lines(plot);
    auto values = [](const std::string& line) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      return v;
    };
    if (c.values == 0) {
      // Nothing but the current records of PL 1: two values each.
      EXPECT_EQ(lines.size(), std::string(c.pl).rfind("PL 1", 0) == 0 ? 21u : 0u);
      for (const std::string& l : lines) EXPECT_EQ(values(l).size(), 2u);
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> v = values(lines[k]);
      ASSERT_EQ(v.size(), c.values);
      EXPECT_DOUBLE_EQ(v[0], points[k][c.abscissa]);
      const Field f = e_at(points[k][0], points[k][1], points[k][2]);
      const cplx comp[3] = {f.x, f.y, f.z};
      const cplx first = comp[c.first];
      if (c.complex) {
        EXPECT_DOUBLE_EQ(v[1], first.real());
        EXPECT_DOUBLE_EQ(v[2], first.imag());
      } else {
        EXPECT_NEAR(v[1], std::abs(first), 1e-15 * std::abs(first));
        EXPECT_NEAR(v[2], cang(first), 1e-12);
      }
    }
  }
}

}  // namespace
