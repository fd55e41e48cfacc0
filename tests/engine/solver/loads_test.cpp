// Segment loads laid into a small structure directly: each load type against
// hand values, the ranges and the symmetric-cell copy, the rows of the
// loading table, each stop and the twice-loaded note; the wire's internal
// impedance against the Bessel-function form and its DC limit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "kernels_fixture.h"
#include "solver/loads.h"
#include "solver_fixture.h"

namespace {

using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr double omega_lambda = 2.0 * pi * 2.998e8;  // angular frequency times wavelength
// Angular frequency times mu0 times the wavelength, 2 pi eta0, with the
// free-space impedance 120 pi that the wire formulas take.
constexpr double mu_omega_lambda = 240.0 * pi * pi;

// One stored LD card.
struct Card {
  int type, tag, first, last;
  double r, l, c;
};

// The seven card arrays of the loader.
struct Cards {
  arr1<int, slot_limit> type{}, tag{}, first{}, last{};
  arr1<double, slot_limit> r{}, l{}, c{};
};

// Runs load over the cards, the listing on whatever unit 3 holds.
void call_load(const std::vector<Card>& cards) {
  static Cards a;
  a = Cards{};
  for (std::size_t k = 0; k < cards.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    a.type[n] = cards[k].type;
    a.tag[n] = cards[k].tag;
    a.first[n] = cards[k].first;
    a.last[n] = cards[k].last;
    a.r[n] = cards[k].r;
    a.l[n] = cards[k].l;
    a.c[n] = cards[k].c;
  }
  zload.load_count = static_cast<int>(cards.size());
  load(a.type, a.tag, a.first, a.last, a.r, a.l, a.c);
}

// Runs load over the cards; returns the listing it wrote.
std::string run_load(const std::vector<Card>& cards) {
  solver_test::ListingCapture listing;
  listing.open();
  call_load(cards);
  return listing.text();
}

// A straight wire of n segments of length len and radius rad (wavelengths)
// along z, tags given per segment, at wavelength wl metres.
void wire(const std::vector<int>& tags, double len, double rad, double wl) {
  kernels_test::clear_structure();
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    kernels_test::set_segment(i, 0, 0, (i - 1) * len, 0, 0, i * len, rad, 0, 0);
    data.tag_number[i] = tags[k];
  }
  data.first_new_seg = 1;
  data.wavelength = wl;
}

// Ratio of the continued fraction J1(z)/J0(z), by backward recurrence of
// the ratios J(n)/J(n-1) from far beyond |z|.
cplx bessel_ratio_j1_j0(cplx z) {
  cplx r = 0.0;
  for (int n = 600; n >= 1; --n) r = 1.0 / (2.0 * n / z - r);
  return r;
}

// Internal impedance per unit length times the wavelength of a round wire
// from the Bessel functions: Z = k J0(ka) / (2 pi a sigma J1(ka)) with
// k = (1 - j) / delta; sigl = sigma lambda, rolam = a / lambda.
cplx bessel_internal_impedance(double sigl, double rolam) {
  const double x = std::sqrt(mu_omega_lambda * sigl) * rolam;  // a sqrt(omega mu sigma)
  const cplx z = x * std::polar(1.0, -pi / 4.0);               // k a, k = sqrt(-j omega mu sigma)
  const cplx ka_over_a_lambda = z / rolam;                      // k lambda
  return ka_over_a_lambda / (2.0 * pi * rolam * sigl * bessel_ratio_j1_j0(z));
}

// Each load type on a segment of 0.05 wavelengths at two wavelengths, with
// absent branches and negative values, against the formulas of the circuit.
TEST(Loads, EachTypeAgainstHandValues) {
  const double len = 0.05, rad = 0.001;
  const cplx j(0.0, 1.0);
  struct Case {
    const char* name;
    Card card;
    cplx (*expect)(double w, double wl);  // the segment's impedance in ohms
  };
  const Case cases[] = {
      {"series RLC", {0, 0, 0, 0, 50.0, 2e-8, 3e-12},
       [](double w, double) { return cplx(50.0, w * 2e-8) + 1.0 / (cplx(0, 1) * w * 3e-12); }},
      {"series RL, no capacitor (a short)", {0, 0, 0, 0, 50.0, 2e-8, 0.0},
       [](double w, double) { return cplx(50.0, w * 2e-8); }},
      {"series with negative values", {0, 0, 0, 0, -10.0, -1e-9, 0.0},
       [](double w, double) { return cplx(-10.0, -w * 1e-9); }},
      {"negative type as series", {-1, 0, 0, 0, 25.0, 0.0, 0.0},
       [](double, double) { return cplx(25.0, 0.0); }},
      {"parallel RLC", {1, 0, 0, 0, 300.0, 1e-7, 2e-12},
       [](double w, double) {
         return 1.0 / (1.0 / 300.0 + 1.0 / (cplx(0, 1) * w * 1e-7) + cplx(0, 1) * w * 2e-12);
       }},
      {"parallel R alone (L and C open)", {1, 0, 0, 0, 300.0, 0.0, 0.0},
       [](double, double) { return cplx(300.0, 0.0); }},
      {"parallel LC, R open", {1, 0, 0, 0, 0.0, 1e-7, 2e-12},
       [](double w, double) { return 1.0 / (1.0 / (cplx(0, 1) * w * 1e-7) + cplx(0, 1) * w * 2e-12); }},
      {"parallel negative R and C", {1, 0, 0, 0, -300.0, 0.0, -2e-12},
       [](double w, double) { return 1.0 / (-1.0 / 300.0 - cplx(0, 1) * w * 2e-12); }},
      {"fixed impedance", {4, 0, 0, 0, 73.0, -42.5, 0.0},
       [](double, double) { return cplx(73.0, -42.5); }},
  };
  for (double wl : {1.0, 29.98}) {
    const double w = omega_lambda / wl;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at wavelength " + std::to_string(wl));
      wire({1, 1}, len, rad, wl);
      run_load({c.card});
      const cplx want = c.expect(w, wl) / len;
      for (int i = 1; i <= 2; ++i) {
        const cplx got = zload.load_impedance[i];
        EXPECT_NEAR(std::abs(got - want), 0.0, 1e-9 * std::abs(want)) << got << " " << want;
      }
    }
    // Per-metre values: the segment of len * wl metres carries R, L and C of
    // that length, series or parallel.
    const double metres = len * wl;
    wire({1}, len, rad, wl);
    run_load({{2, 0, 0, 0, 5.0, 1e-8, 1e-10}});
    cplx want = (cplx(5.0 * metres, w * 1e-8 * metres) + 1.0 / (j * w * 1e-10 * metres)) / len;
    EXPECT_NEAR(std::abs(zload.load_impedance[1] - want), 0.0, 1e-9 * std::abs(want));
    run_load({{3, 0, 0, 0, 5.0, 1e-8, 1e-10}});
    want = 1.0 / (1.0 / (5.0 * metres) + 1.0 / (j * w * 1e-8 * metres) + j * w * 1e-10 * metres) /
           len;
    EXPECT_NEAR(std::abs(zload.load_impedance[1] - want), 0.0, 1e-9 * std::abs(want));
    // Copper far into the skin regime: Rs (1 + j) / (2 pi a) per metre with
    // Rs = sqrt(omega mu0 / (2 sigma)).
    run_load({{5, 0, 0, 0, 5.8e7, 0.0, 0.0}});
    const double rs = std::sqrt(mu_omega_lambda / wl / (2.0 * 5.8e7));
    want = cplx(1.0, 1.0) * rs / (2.0 * pi * rad * wl) * wl;
    EXPECT_NEAR(std::abs(zload.load_impedance[1] - want), 0.0, 1e-5 * std::abs(want));
    // A series circuit at its resonance is its resistance alone.
    const double l = 1e-7, cap = 1.0 / (w * w * l);
    run_load({{0, 0, 0, 0, 12.0, l, cap}});
    EXPECT_NEAR(zload.load_impedance[1].real(), 12.0 / len, 1e-12);
    EXPECT_NEAR(zload.load_impedance[1].imag(), 0.0, 1e-9 * w * l / len);
  }
}

// The internal impedance against the Bessel-function form over the
// polynomial and asymptotic ranges (x = 0.5 to 110), on both sides of the
// switch at 8, its high-frequency limit beyond 110 and its DC limit.
TEST(Loads, InternalImpedanceAgainstBesselForm) {
  const double rolam = 0.001;
  for (double x : {0.5, 1.0, 2.5, 5.0, 7.9, 8.1, 12.0, 30.0, 70.0, 109.0}) {
    const double sigl = (x / rolam) * (x / rolam) / 2368.705;  // x = sqrt(2368.705 sigl) a/lambda
    cplx got;
    zint(got, sigl, rolam);
    const cplx want = bessel_internal_impedance(sigl, rolam);
    EXPECT_NEAR(std::abs(got / want - 1.0), 0.0, 2e-5) << "x = " << x << " " << got << " " << want;
  }
  // Beyond 110 the ratio is its limit: equal real and imaginary parts.
  cplx high;
  const double sigl = (200.0 / rolam) * (200.0 / rolam) / 2368.705;
  zint(high, sigl, rolam);
  EXPECT_DOUBLE_EQ(high.real(), high.imag());
  EXPECT_NEAR(std::abs(high / bessel_internal_impedance(sigl, rolam) - 1.0), 0.0, 5e-3);
  // At low x the wire is its DC resistance, lambda / (pi a^2 sigma) per
  // wavelength, with an inductive part that vanishes as x^2.
  cplx dc;
  const double sigl_dc = (0.01 / rolam) * (0.01 / rolam) / 2368.705;
  zint(dc, sigl_dc, rolam);
  const double r_dc = 1.0 / (pi * rolam * rolam * sigl_dc);
  EXPECT_NEAR(dc.real() / r_dc, 1.0, 1e-6);
  EXPECT_LT(dc.imag() / r_dc, 1e-4);
  EXPECT_GT(dc.imag(), 0.0);
}

// Tag and segment ranges, the segments of a loaded part, the cut at the last
// segment and the copy from the first symmetric cell.
TEST(Loads, RangesAndSymmetricCells) {
  const double len = 0.1;
  auto loaded = [] {
    std::vector<int> on;
    for (int i = 1; i <= data.seg_count; ++i)
      if (zload.load_impedance[i] != 0.0) on.push_back(i);
    return on;
  };
  struct Case {
    const char* name;
    std::vector<int> tags;
    Card card;
    std::vector<int> expect;
  };
  const Case cases[] = {
      {"tag 5 positions 2 to 3", {5, 1, 5, 5, 5}, {0, 5, 2, 3, 50, 0, 0}, {3, 4}},
      {"tag 5, every segment", {5, 1, 5, 5, 5}, {0, 5, 0, 0, 50, 0, 0}, {1, 3, 4, 5}},
      {"tag 0 explicit range", {5, 1, 5, 5, 5}, {0, 0, 2, 3, 50, 0, 0}, {2, 3}},
      {"tag 0 range cut at the last segment", {1, 1, 1, 1, 1}, {0, 0, 4, 9, 50, 0, 0}, {4, 5}},
      {"tag 1 positions beyond its count", {1, 1, 2, 2, 2}, {0, 1, 2, 7, 50, 0, 0}, {2}},
      {"all segments", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 50, 0, 0}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wire(c.tags, len, 0.001, 1.0);
    run_load({c.card});
    EXPECT_EQ(loaded(), c.expect);
    for (int i : c.expect) EXPECT_DOUBLE_EQ(zload.load_impedance[i].real(), 50.0 / len);
  }
  // Segments before the first new one keep the loads they have.
  wire({1, 1, 1, 1}, len, 0.001, 1.0);
  data.first_new_seg = 3;
  zload.load_impedance[1] = cplx(7.0, 0.0);
  zload.load_impedance[3] = cplx(9.0, 0.0);
  run_load({{0, 1, 0, 0, 50, 0, 0}});
  EXPECT_EQ(zload.load_impedance[1], cplx(7.0, 0.0));
  EXPECT_EQ(zload.load_impedance[2], cplx(0.0, 0.0));
  EXPECT_DOUBLE_EQ(zload.load_impedance[3].real(), 50.0 / len);

  // Three symmetric cells of two segments: the first cell's loads go to
  // every cell, a load on the second cell alone is overwritten.
  wire({1, 1, 1, 1, 1, 1}, len, 0.001, 1.0);
  data.sym_seg_count = 2;
  run_load({{0, 0, 2, 2, 50, 0, 0}, {0, 0, 3, 3, 70, 0, 0}});
  EXPECT_EQ(loaded(), (std::vector<int>{2, 4, 6}));
  // A structure with a loaded part keeps its cells as they are.
  wire({1, 1, 1, 1}, len, 0.001, 1.0);
  data.sym_seg_count = 2;
  data.ngf_seg_count = 1;
  data.first_new_seg = 2;
  run_load({{0, 0, 4, 4, 50, 0, 0}});
  EXPECT_EQ(loaded(), (std::vector<int>{4}));
}

// The rows of the table: "ALL" for a card on every segment, blank fields for
// absent values (0 and 1E-31 alike), the values under their type, and the
// note once after the table when cards overlap.
TEST(Loads, TableRowsAndTwiceLoadedNote) {
  wire({1, 1, 1, 3, 3}, 0.1, 0.001, 1.0);
  const std::string text = run_load({{0, 0, 0, 0, 50.0, 0.0, 1e-31},
                                     {1, 3, 1, 1, 1e3, -2.5e-6, 4.75e-12},
                                     {3, 3, 0, 0, 0.0, 1e-9, 0.0},
                                     {4, 0, 2, 4, 73.0, -42.5, 0.0},
                                     {5, 1, 2, 3, 3.5e7, 0.0, 0.0}});
  const std::string head =
      "\r\n\r\n       LOCATION          RESISTANCE   INDUCTANCE  CAPACITANCE       IMPEDANCE "
      "(OHMS)     CONDUCTIVITY    TYPE\r\n    ITAG FROM THRU          OHMS        HENRYS       "
      "FARADS        REAL      IMAGINARY    MHOS/METER\r\n";
  // An empty line, then 3X, the 15-column location, 3X, six 13-column
  // fields, 3X and the type text.
  auto row = [](const std::string& location, std::vector<std::string> fields,
                const std::string& type) {
    std::string r = "\r\n   " + location + "   ";
    for (std::string& f : fields) r += f.empty() ? std::string(13, ' ') : f;
    return r + "   " + type + "\r\n";
  };
  const std::string rows =
      row("  ALL          ", {"   5.0000E+01", "", "", "", "", ""}, " SERIES ") +
      row("    3    1    1", {"   1.0000E+03", "  -2.5000E-06", "   4.7500E-12", "", "", ""},
          "PARALLEL") +
      row("    3          ", {"", "   1.0000E-09", "", "", "", ""}, "PARALLEL (PER METER)") +
      row("         2    4", {"", "", "", "   7.3000E+01", "  -4.2500E+01", ""},
          "FIXED IMPEDANCE ") +
      row("    1    2    3", {"", "", "", "", "", "   3.5000E+07"}, "  WIRE  ");
  const std::string note =
      "\r\n          NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES "
      "ADDED\r\n";
  EXPECT_EQ(text, head + rows + note);
  // Two cards on one segment add their impedances; the note comes once.
  wire({1, 1}, 0.1, 0.001, 1.0);
  const std::string twice =
      run_load({{4, 0, 1, 1, 10, 1, 0}, {4, 0, 1, 2, 5, 2, 0}, {4, 0, 2, 2, 5, 2, 0}});
  EXPECT_EQ(zload.load_impedance[1], cplx(150.0, 30.0));
  EXPECT_EQ(zload.load_impedance[2], cplx(100.0, 40.0));
  ASSERT_GE(twice.size(), note.size());
  EXPECT_EQ(twice.substr(twice.size() - note.size()), note);
  EXPECT_EQ(twice.find("NOTE"), twice.rfind("NOTE"));
  // No overlap, no note.
  EXPECT_EQ(run_load({{4, 0, 1, 1, 10, 1, 0}, {4, 0, 2, 2, 5, 2, 0}}).find("NOTE"),
            std::string::npos);
}

// Every stop of the loader: its line and status 1.
TEST(Loads, BadCardsStop) {
  struct Case {
    const char* name;
    Card card;
    int ngf_segs;
    const char* line;
  };
  const Case cases[] = {
      {"type 6", {6, 0, 0, 0, 1, 0, 0}, 0, "\r\n          IMPROPER LOAD TYPE CHOOSEN, REQUESTED TYPE IS   6\r\n"},
      {"tag 0 range in the loaded part", {0, 0, 2, 3, 1, 0, 0}, 2,
       " ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION\r\n"},
      {"tag 0 range from position 0", {0, 0, 0, 3, 1, 0, 0}, 0,
       " ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION\r\n"},
      {"no segment bears the tag", {0, 7, 0, 0, 1, 0, 0}, 0,
       "\r\n          LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG =     7\r\n"},
      {"tag 0 range past the last segment", {0, 0, 5, 6, 1, 0, 0}, 0,
       "\r\n          LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG =     0\r\n"},
      {"positions past the tag's count", {0, 1, 5, 6, 1, 0, 0}, 0,
       "\r\n          LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG =     1\r\n"},
      {"zero conductivity", {5, 0, 0, 0, 0.0, 0, 0}, 0,
       "\r\n          LOADING DATA CARD ERROR, WIRE CONDUCTIVITY NOT POSITIVE\r\n"},
      {"negative conductivity", {5, 0, 0, 0, -1e6, 0, 0}, 0,
       "\r\n          LOADING DATA CARD ERROR, WIRE CONDUCTIVITY NOT POSITIVE\r\n"},
      {"parallel with no element", {1, 0, 0, 0, 0.0, 1e-21, -1e-25}, 0,
       "\r\n          LOADING DATA CARD ERROR, PARALLEL LOAD WITH NO ELEMENT\r\n"},
      {"parallel per metre with no element", {3, 0, 0, 0, 0.0, 0.0, 0.0}, 0,
       "\r\n          LOADING DATA CARD ERROR, PARALLEL LOAD WITH NO ELEMENT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wire({1, 1, 1, 1}, 0.1, 0.001, 1.0);
    data.ngf_seg_count = c.ngf_segs;
    data.first_new_seg = c.ngf_segs + 1;
    solver_test::ListingCapture listing;
    // The good card first: its row is written before the bad card stops.
    auto bad_run = [&] {
      listing.open();
      call_load({{4, 0, 4, 4, 1, 0, 0}, c.card});
    };
    EXPECT_EXIT(bad_run(), testing::ExitedWithCode(1), "");
    const std::string text = listing.text();
    ASSERT_GE(text.size(), std::string(c.line).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.line).size()), c.line);
    EXPECT_NE(text.find("FIXED IMPEDANCE"), std::string::npos);
  }
}

}  // namespace
