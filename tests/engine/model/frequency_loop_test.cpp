// The frequency loop run from small decks: frequency steps, the wavelength,
// the geometry scaled from its saved metres, the frequency, excitation and
// network-data blocks, a plane-wave sweep with its receiving pattern, the
// rows of the input-impedance table, and the output stages run to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "frequency_fixture.h"

using namespace freq_test;

namespace {

constexpr double c_single = 299.79998779296875;  // 299.8 in single precision
constexpr const char* vsrc = "EX 0,1,3,1,1.";   // a source whose impedances are tabled

// Lines of the listing that match the pattern whole.
int lines_matching(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  int k = 0;
  for (const std::string& l : listing_lines(text)) k += std::regex_match(l, re);
  return k;
}

// The frequency column of the input-impedance rows.
std::vector<std::string> table_frequencies(const std::string& text) {
  const std::regex row(" {3}[ 0-9]{5}\\.[0-9]{3} {4}[ -][0-9]\\.[0-9]{5}E.*");
  std::vector<std::string> f;
  for (const std::string& l : listing_lines(text))
    if (l.size() == 120 && std::regex_match(l, row)) f.push_back(l.substr(3, 9));
  return f;
}

}  // namespace

TEST(FrequencyLoop, FrequenciesStepWithoutDrift) {
  auto dir = make_temp_dir();
  std::string text = run_deck_text(dir, deck_of("FR 0,11,0,0,10.,.1/" + std::string(vsrc) + "/XQ/EN"));
  // The k-th frequency is formed from the first, not by summing steps.
  double summed = 10.0;
  for (int k = 2; k <= 11; ++k) summed += 0.1;
  EXPECT_EQ(save.frequency_mhz, 10.0 + 10 * 0.1);
  EXPECT_NE(save.frequency_mhz, summed);
  std::vector<std::string> f = table_frequencies(text);
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[1], "   10.100");
  EXPECT_EQ(f[10], "   11.000");
  EXPECT_EQ(count_of(text, "FREQUENCY= 1.0900E+01 MHZ\r\n"), 1);
  // Multiplying steps: f, 2f, 4f, in the blocks and the table.
  text = run_deck_text(dir, deck_of("FR 1,3,0,0,100.,2./" + std::string(vsrc) + "/XQ/EN"));
  EXPECT_EQ(table_frequencies(text), (std::vector<std::string>{"  100.000", "  200.000", "  400.000"}));
  EXPECT_EQ(count_of(text, "FREQUENCY= 4.0000E+02 MHZ\r\n"), 1);
  text = run_deck_text(dir, deck_of("FR 0,3,0,0,100.,2./" + std::string(vsrc) + "/XQ/EN"));
  EXPECT_EQ(table_frequencies(text), (std::vector<std::string>{"  100.000", "  102.000", "  104.000"}));
  // Later cards compute at the last frequency of the loop.
  run_deck_text(dir, deck_of("FR 1,3,0,0,100.,2./EX 0,1,3/XQ/EX 0,1,2/XQ/EN"));
  EXPECT_EQ(run.freq_count, 1);
  EXPECT_EQ(save.frequency_mhz, 400.0);
  EXPECT_EQ(data.wavelength, c_single / 400.0);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, WavelengthAtEachFrequency) {
  const struct {
    const char* fr;
    double frequency, wavelength;
    const char* block;
  } cases[] = {
      {"", c_single, 1.0, "FREQUENCY= 2.9980E+02 MHZ\r\n                                    WAVELENGTH= 1.0000E+00 METERS"},
      // A card's 299.8 is the double value: the wavelength falls just short of 1.
      {"FR 0,1,0,0,299.8/", 299.8, c_single / 299.8, "WAVELENGTH= 1.0000E+00 METERS"},
      {"FR 0,1,0,0,10./", 10.0, c_single / 10.0, "WAVELENGTH= 2.9980E+01 METERS"},
      {"FR 0,1,0,0,7.1/", 7.1, c_single / 7.1, "WAVELENGTH= 4.2225E+01 METERS"},
      {"FR 0,1,0,0,1500./", 1500.0, c_single / 1500.0, "WAVELENGTH= 1.9987E-01 METERS"},
  };
  auto dir = make_temp_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fr);
    std::string text = run_deck_text(dir, deck_of(std::string(c.fr) + "EX 0,1,3/XQ/EN"));
    EXPECT_EQ(save.frequency_mhz, c.frequency);
    EXPECT_EQ(data.wavelength, c.wavelength);
    EXPECT_NE(text.find(c.block), std::string::npos);
  }
  EXPECT_LT(c_single / 299.8, 1.0);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, GeometryIsScaledFromTheSavedMetres) {
  auto dir = make_temp_dir();
  run_deck_text(dir, deck_of("FR 0,2,0,0,10.,10./EX 0,1,3/XQ/EN"));
  const double s = 20.0 / c_single;
  EXPECT_EQ(run.saved_z[5], 0.2);  // metres, never rescaled
  EXPECT_DOUBLE_EQ(run.saved_length[5], 0.1);
  EXPECT_EQ(data.seg_z[5], 0.2 * s);
  EXPECT_EQ(data.seg_length[5], run.saved_length[5] * s);
  EXPECT_EQ(data.seg_radius[5], 0.001 * s);
  EXPECT_EQ(angl.seg_dir_z[5], 1.0);  // direction cosines are not touched
  // A patch-only structure: centre scaled by s, area by s squared; only the
  // surface patch currents are printed.
  std::string text = run_deck_text(dir,
                                   "CM PATCH\r\nCE\r\nSP 0,0,.3,0.,1.5,0.,0.,.04\r\nGE 0\r\n"
                                   "FR 0,1,0,0,10.\r\nPQ 0\r\nXQ\r\nEN\r\n");
  const double s10 = 10.0 / c_single;
  EXPECT_EQ(data.seg_count, 0);
  EXPECT_EQ(run.saved_radius[slot_limit], 0.04);
  EXPECT_EQ(patch_area(slot_limit), 0.04 * s10 * s10);
  EXPECT_EQ(patch_x(slot_limit), 0.3 * s10);
  EXPECT_EQ(patch_z(slot_limit), 1.5 * s10);
  EXPECT_EQ(count_of(text, "SURFACE PATCH CURRENTS"), 1);
  EXPECT_EQ(count_of(text, "CURRENTS AND LOCATION"), 0);
  EXPECT_EQ(count_of(text, "CHARGE DENSITIES"), 0);
  EXPECT_NE(text.find("\r\n    1\r\n   0.010  0.000  0.050 "), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, FrequencyAndTimingBlocks) {
  auto dir = make_temp_dir();
  std::string text = run_deck_text(dir, deck_of("KH 0,0,0,0,.5/EK/EX 0,1,3/XQ/EN"));
  const auto lines = lines_after(text, "   XQ   0", 36);
  ASSERT_EQ(lines.size(), 36u);
  const std::vector<std::string> head = {
      "", "", "", "",
      "                                 - - - - - - FREQUENCY - - - - - -", "",
      "                                    FREQUENCY= 2.9980E+02 MHZ",
      "                                    WAVELENGTH= 1.0000E+00 METERS", "", "", "", "",
      "                    APPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN   0.500 "
      "WAVELENGTHS APART",
      "", "                    THE EXTENDED THIN WIRE KERNEL WILL BE USED", "", "", "",
      "                               - - - STRUCTURE IMPEDANCE LOADING - - -", "",
      "                                   THIS STRUCTURE IS NOT LOADED", "", "", "",
      "                                  - - - ANTENNA ENVIRONMENT - - -", "",
      "                                            FREE SPACE"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
  const auto timing = lines_after(text, "- - - MATRIX TIMING - - -", 2);
  ASSERT_EQ(timing.size(), 2u);
  EXPECT_EQ(timing[1].substr(0, 29), "                        FILL=");
  EXPECT_EQ(timing[1].substr(38, 15), " SEC.,  FACTOR=");
  EXPECT_EQ(timing[1].size(), 67u);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, ExcitationBlocks) {
  auto dir = make_temp_dir();
  // A current element prints its block whatever the print mode.
  std::string text = run_deck_text(dir, deck_of("EX 4,0,0,0,1.,2.,-3.,45.,30.,.5/PT -1/XQ/EN"));
  EXPECT_EQ(lines_after(text, "- - - EXCITATION - - -", 5),
            (std::vector<std::string>{
                "", "                               POSITION (METERS)              ORIENTATION (DEG)=",
                "                            X            Y            Z          ALPHA     BETA    "
                "DIPOLE MOMENT",
                "",
                "    CURRENT SOURCE       1.00000      2.00000     -3.00000      45.00     30.00    "
                "   0.500"}));
  EXPECT_EQ(count_of(text, "POWER BUDGET"), 0);
  // A plane wave of 2 thetas and 2 phis: one block per angle.
  text = run_deck_text(dir, deck_of("EX 3,2,2,0,10.,0.,45.,5.,90.,.25/XQ/EN"));
  EXPECT_EQ(count_of(text, "- - - EXCITATION - - -"), 4);
  EXPECT_EQ(count_of(text, "CURRENTS AND LOCATION"), 4);
  EXPECT_NE(text.find("\r\n    PLANE WAVE    THETA=  15.00 DEG,  PHI=  90.00 DEG,  ETA=  45.00 "
                      "DEG,  TYPE -LEFT  =  AXIAL RATIO= 0.250\r\n"),
            std::string::npos);
  EXPECT_EQ(run.theta, 10.0);  // the sweep returns to its start
  EXPECT_EQ(run.phi, 0.0);
  // Voltage sources: no excitation block, a power budget.
  text = run_deck_text(dir, deck_of("EX 0,1,3/XQ/EN"));
  EXPECT_EQ(count_of(text, "- - - EXCITATION - - -"), 0);
  EXPECT_EQ(count_of(text, "POWER BUDGET"), 1);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, NetworkDataInTwoGroups) {
  auto dir = make_temp_dir();
  std::string text = run_deck_text(
      dir, deck_of("TL 1,2,1,4,50.,0./NT 1,1,1,5,1.,2.,3.,4.,5.,6./TL 1,1,1,3,-75.,2./EX 0,1,3/"
                   "XQ/EX 0,1,2/XQ/EN"));
  // Lines first (the first entry is a line), each group in entry order.
  const auto lines = lines_after(text, "- - - NETWORK DATA - - -", 10);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4], "        1     2     1     4     5.0000E+01    2.0000E-01    0.0000E+00    "
                      "0.0000E+00    0.0000E+00    0.0000E+00   STRAIGHT");
  EXPECT_EQ(lines[5], "        1     1     1     3     7.5000E+01    2.0000E+00    0.0000E+00    "
                      "0.0000E+00    0.0000E+00    0.0000E+00   CROSSED ");
  EXPECT_NE(lines[7].find("ADMITTANCE MATRIX ELEMENTS"), std::string::npos);
  const auto nt = lines_after(text, "        REAL          IMAG.         REAL          IMAG.         REAL          IMAG.", 1);
  ASSERT_EQ(nt.size(), 1u);
  EXPECT_EQ(nt[0], "        1     1     1     5     1.0000E+00    2.0000E+00    3.0000E+00    "
                   "4.0000E+00    5.0000E+00    6.0000E+00           ");
  // The length of zero became the distance of the centres and stays so.
  EXPECT_EQ(netcx.net_y11_im[1], 0.2);
  EXPECT_EQ(count_of(text, "- - - NETWORK DATA - - -"), 2);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, PlaneWaveSweepWithNormalisedReceivingPattern) {
  auto dir = make_temp_dir();
  std::string text =
      run_deck_text(dir, deck_of("EX 1,3,2,0,0.,0.,0.,10.,90./PT 2,1,3,3/XQ/EN"));
  EXPECT_EQ(trace_text(), "start frequency matrix excitation excitation excitation excitation "
                          "excitation excitation receiving");
  EXPECT_EQ(count_of(text, "RECEIVING PATTERN PARAMETERS"), 1);
  // Receiving rows of segment 3, theta inner, phi outer.
  EXPECT_EQ(lines_matching(text, " {10}[ 0-9]{4}\\.00 {5}[ 0-9]{2}\\.00.{29}    3"), 6);
  EXPECT_EQ(lines_matching(text, " {12}20\\.00     90\\.00 .*"), 1);
  EXPECT_EQ(count_of(text, "NORMALIZED RECEIVING PATTERN"), 1);
  EXPECT_NE(text.find("SEGMENT NO.=    3\r\n"), std::string::npos);
  EXPECT_EQ(count_of(text, "- - - EXCITATION - - -"), 0);
  EXPECT_EQ(count_of(text, "PLANE WAVE"), 0);
  const auto rows = lines_after(text, "(DEG)     (DEG)        DB", 7);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[3].substr(0, 37), "                      20.00      0.00");
  EXPECT_EQ(rows[4].substr(0, 37), "                       0.00     90.00");
  // The factor is the largest received magnitude; each row is its share.
  const auto received = lines_after(text, "(DEG)       MAGNITUDE    PHASE      NO.", 7);
  ASSERT_EQ(received.size(), 7u);
  double largest = 0.0;
  for (int k = 1; k <= 6; ++k) largest = std::max(largest, std::stod(received[k].substr(31, 11)));
  EXPECT_GT(largest, 0.0);
  const std::size_t at = text.find("NORMALIZATION FACTOR=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::stod(text.substr(at + 21, 11)), largest);
  for (int k = 1; k <= 6; ++k)
    EXPECT_NEAR(std::stod(rows[k].substr(52, 11)),
                std::stod(received[k].substr(31, 11)) / largest, 1e-4)
        << k;
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, ImpedanceTableRowsUpToFifty) {
  const struct {
    int count;
    std::size_t rows;
    int truncated;
  } cases[] = {{45, 45, 0}, {50, 50, 0}, {51, 50, 1}};
  auto dir = make_temp_dir();
  for (const auto& c : cases) {
    std::string text = run_deck_text(
        dir, deck_of("FR 0," + std::to_string(c.count) + ",0,0,10.,1./" + vsrc + "/XQ/EN"));
    EXPECT_EQ(table_frequencies(text).size(), c.rows) << c.count;
    EXPECT_EQ(count_of(text, "IMPEDANCE NORMALIZATION TOO SMALL"), c.truncated);
    EXPECT_EQ(count_of(text, "SOURCE SEGMENT NO.   3"), 1);
  }
  // A single frequency prints no table.
  std::string text = run_deck_text(dir, deck_of(std::string(vsrc) + "/XQ/EN"));
  EXPECT_EQ(count_of(text, "INPUT IMPEDANCE DATA"), 0);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, OutputStagesRunOnToTheEnd) {
  auto dir = make_temp_dir();
  // Coupling, near fields and the Green's function file: each writes its
  // output and the run goes on to EN.
  std::string text = run_deck_text(
      dir, deck_of("EX 0,1,3/CP 1,1,1,2/XQ/NE 0,1,1,1,0.,0.,0.,0.,0.,0./WG/EN"));
  EXPECT_EQ(count_of(text, " ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE 20 ****\r\n"), 1);
  EXPECT_NE(text.find(" RUN TIME ="), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(FrequencyLoop, LoadedStructureWithoutNewUnknownsKeepsItsFactors) {
  // A structure from a Green's function file with nothing added: the matrix
  // stage prints its loading and environment but neither fills nor factors.
  set_wire(2, 1.0);
  matpar.ngf_case = 1;
  netcx.ngf_new_equation_count = 0;
  zload.ngf_load_count = 1;
  gnd.ground_terms = 1;
  save.pivot_rows[1] = 7;  // stands for the saved factors
  run.restart_point = 2;
  run.prev_kind = kind_wg;
  // The kernels still take the KH distance and kernel switch in force.
  run.kh_distance = 0.75;
  run.extended_kernel = 1;
  dataj.approx_distance = 0.0;
  dataj.extended_kernel = 0;
  // The file written at the end goes to a directory of its own.
  auto dir = make_temp_dir();
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string text = listing_of([] { compute_from_restart(); });
  unit_close(20);
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(dataj.approx_distance, 0.75);
  EXPECT_EQ(dataj.extended_kernel, 1);
  EXPECT_EQ(trace_text(), "matrix gfout");
  EXPECT_EQ(count_of(text, " LOADING ONLY IN N.G.F. SECTION"), 1);
  EXPECT_EQ(count_of(text, "FREE SPACE"), 1);
  EXPECT_EQ(count_of(text, "MATRIX TIMING"), 0);
  EXPECT_EQ(save.pivot_rows[1], 7);
  EXPECT_EQ(run.restart_point, 3);
}
