// The run-level blocks written from values set straight into the blocks:
// currents and structure loss away from 299.8 MHz, the segment selections of
// PT and PQ, charges, patch currents, plot records, power budget, the
// normalised receiving pattern and the input-impedance table with their
// separate stores.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "frequency_fixture.h"
#include "utilities.h"

using namespace freq_test;

namespace {

// 10 MHz: a wavelength of about 29.98 m, where a missing factor shows.
const double wl10 = static_cast<double>(299.8f) / 10.0;

// Whether the field is an integer right-aligned in blanks.
bool int_field(const std::string& f) {
  // A blank field gives npos and is refused, and so is a sign, a point or a blank after the
  // digits. That lets the callers pass an accepted field straight to stoi.
  std::size_t k = f.find_first_not_of(' ');
  return k != std::string::npos && f.find_first_not_of("0123456789", k) == std::string::npos;
}

// Segment numbers of the currents-table rows and of the receiving rows.
std::set<int> current_rows(const std::string& text) {
  // Rows are told from headings by their width of 93 and by integers in both leading five-column
  // fields, segment and tag, after one blank column. Charge rows have the same layout, so the
  // charge test uses this too. A set drops order and repeats.
  std::set<int> rows;
  for (const std::string& l : listing_lines(text))
    if (l.size() == 93 && int_field(l.substr(1, 5)) && int_field(l.substr(6, 5)))
      rows.insert(std::stoi(l.substr(1, 5)));
  return rows;
}
std::set<int> receiving_rows(const std::string& text) {
  // These rows are 61 wide and carry the segment number in the last five columns.
  std::set<int> rows;
  for (const std::string& l : listing_lines(text))
    if (l.size() == 61 && int_field(l.substr(56, 5)))
      rows.insert(std::stoi(l.substr(56, 5)));
  return rows;
}

}  // namespace

// The solution vector holds currents per wavelength, so each printed current is the element times
// wl10: 29.98 * 0.001 gives the 2.9980E-02 of the first row. The loss must use the same scaled
// current.
TEST(FrequencyBlocks, CurrentsAndStructureLossCarryTheWavelength) {
  set_wire(3, wl10);
  for (int i = 1; i <= 3; ++i) crnt.solution_vector[i] = cplx(1e-3 * i, -2e-3);
  zload.load_impedance[1] = cplx(50.0, 3.0);
  zload.load_impedance[2] = cplx(1e-21, 7.0);  // below the smallest resistance counted
  zload.load_impedance[3] = cplx(-20.0, 0.0);
  // Either count alone switches the loss on; with both zero it must be 0 although the impedances
  // are still set. The first two cases expect the same loss, so current_table(1) has to start its
  // sum afresh.
  const struct {
    int load_count, ngf_load_count;
    bool loaded;
  } cases[] = {{1, 0, true}, {0, 2, true}, {0, 0, false}};
  for (const auto& c : cases) {
    zload.load_count = c.load_count;
    zload.ngf_load_count = c.ngf_load_count;
    const std::string text = listing_of([] { current_table(1); });
    double expected = 0.0;
    if (c.loaded)
      for (int i : {1, 3}) {
        const double m = std::abs(wl10 * crnt.solution_vector[i]);
        // Half the squared peak current times resistance per metre times the length 0.01. A
        // negative resistance is counted as well, so segment 3 lowers the sum.
        expected += 0.5 * m * m * zload.load_impedance[i].real() * 0.01;
      }
    EXPECT_NEAR(fpat.structure_loss, expected, 1e-15) << c.load_count << c.ngf_load_count;
    const auto rows = lines_after(text, "   PHASE", 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              "     1    1   0.0000   0.0000   0.0100  0.01000   2.9980E-02 -5.9960E-02  "
              "6.7037E-02  -63.435");
  }
}

// Mode -2 prints all segments, -1 none and 0 the selected ones; 1 and 2 print receiving rows, and
// 2 and 3 keep a value for the normalised pattern. With a tag, first and last count within that
// tag: tag 2, 2 to 3, means segments 4 and 5. With tag 0 they are segment numbers themselves.
TEST(FrequencyBlocks, PrintSelectionsPickTheirSegments) {
  // Tags 1 1 2 2 2.
  const struct {
    print_selection sel;
    std::set<int> table, receiving;
    int stored;  // segment kept for the normalised pattern, 0 none
  } cases[] = {
      {{-2, 0, 0, 0}, {1, 2, 3, 4, 5}, {}, 0},
      {{-1, 0, 0, 0}, {}, {}, 0},
      {{0, 2, 2, 3}, {4, 5}, {}, 0},
      {{0, 0, 2, 4}, {2, 3, 4}, {}, 0},
      {{1, 2, 1, 1}, {}, {3}, 0},
      {{2, 2, 3, 3}, {}, {5}, 5},
      {{3, 1, 1, 2}, {}, {}, 2},  // a later selected segment overwrites the store
  };
  for (const auto& c : cases) {
    // Packs the selection into one number for the failure message: mode 2, tag 2, 3 to 3 reads
    // 2233.
    SCOPED_TRACE(c.sel.mode * 1000 + c.sel.tag * 100 + c.sel.first * 10 + c.sel.last);
    set_wire(5, 1.0);
    for (int i = 3; i <= 5; ++i) data.tag_number[i] = 2;
    // Each current equals its segment number and the wavelength is 1, so the stored magnitude
    // tells which segment it came from.
    for (int i = 1; i <= 5; ++i) crnt.solution_vector[i] = cplx(i, 0.0);
    run.current_print = c.sel;
    const std::string text = listing_of([] { current_table(1); });
    EXPECT_EQ(current_rows(text), c.table);
    EXPECT_EQ(receiving_rows(text), c.receiving);
    // The comparison on the right counts as 1 or 0, so the heading must appear exactly once or not
    // at all.
    EXPECT_EQ(count_of(text, "CURRENTS AND LOCATION"), c.sel.mode == 0 || c.sel.mode == -2);
    EXPECT_EQ(count_of(text, "RECEIVING PATTERN PARAMETERS"),
              c.sel.mode == 1 || c.sel.mode == 2);
    EXPECT_EQ(receiving_store.segment, c.stored);
    if (c.stored != 0) {
      // The argument 1 of current_table is the excitation number and picks the word of the store.
      EXPECT_EQ(receiving_store.word[1], c.stored);
    }
  }
}

// At a wavelength of 1 the current -0.5j prints directly as magnitude 0.5 and phase -90. Type 2 is
// shown as RIGHT, and the axial ratio comes from excitation_extra.
TEST(FrequencyBlocks, ReceivingRowsAndTheirHeader) {
  set_wire(2, 1.0);
  crnt.solution_vector[2] = cplx(0.0, -0.5);
  run.current_print = {1, 0, 2, 2};
  run.theta = 30.0;
  run.phi = 45.0;
  run.eta = 90.0;
  fpat.excitation_type = 2;
  fpat.excitation_extra = 0.5;
  std::string text = listing_of([] { current_table(1); });
  EXPECT_EQ(lines_after(text, "RECEIVING PATTERN PARAMETERS", 9),
            (std::vector<std::string>{
                "                                           ETA=  90.00 DEGREES",
                "                                           TYPE -RIGHT ",
                "                                           AXIAL RATIO= 0.500", "",
                "           THETA      PHI          -  CURRENT  -         SEG",
                "           (DEG)     (DEG)       MAGNITUDE    PHASE      NO.", "",
                "            30.00     45.00     5.0000E-01    -90.00        2"}));
  // The header belongs to the first excitation of a sweep only.
  text = listing_of([] { current_table(2); });
  EXPECT_EQ(count_of(text, "RECEIVING PATTERN PARAMETERS"), 0);
  // The row itself still appears for the second excitation, so a sweep gives one header followed
  // by a row per step.
  EXPECT_EQ(receiving_rows(text), std::set<int>{2});
}

// Unlike the currents table, which reads the solution vector, this one works from the sine
// amplitudes. The amplitudes are set for segment 2 alone, the one the last case selects.
TEST(FrequencyBlocks, ChargeDensitiesOfTheSelectedSegments) {
  set_wire(3, wl10);
  crnt.amp_sin_re[2] = 2.0;
  crnt.amp_sin_im[2] = 1.0;
  const struct {
    print_selection sel;
    std::size_t rows;
  } cases[] = {{{-1, 0, 0, 0}, 0}, {{-2, 0, 0, 0}, 3}, {{0, 1, 2, 2}, 1}};
  for (const auto& c : cases) {
    run.charge_print = c.sel;
    const std::string text = listing_of([] { charge_table(); });
    // An empty selection drops the heading as well as the rows.
    EXPECT_EQ(count_of(text, "CHARGE DENSITIES"), c.rows > 0);
    EXPECT_EQ(current_rows(text).size(), c.rows);
  }
  // q = j (2 + j) 1E-6 / 10 MHz.
  const std::string text = listing_of([] { charge_table(); });
  // The loop's last selection still holds, so the first row is segment 2. The factor j turns 2 + j
  // into -1 + 2j, and division by 10 MHz gives -1E-7 and 2E-7, with a phase of 116.565 degrees.
  EXPECT_EQ(lines_after(text, "   PHASE", 1)[0],
            "     2    1   0.0000   0.0000   0.0200  0.01000  -1.0000E-07  2.0000E-07  "
            "2.2361E-07  116.565");
}

TEST(FrequencyBlocks, PatchCurrentsAndTheirPlotRecords) {
  set_wire(1, 1.0);
  data.patch_count = 1;
  // The first patch sits in the slot numbered slot_limit, not in slot 1, which belongs to the wire
  // segment.
  const int s = slot_limit;
  patch_x(s) = 0.5;
  patch_y(s) = -0.25;
  patch_z(s) = 1.0;
  patch_t1_x(s) = 1.0;
  set_patch_t2_y(s, 1.0);
  // Patch currents follow the segments in the solution vector, three components to a patch; with
  // one segment they start at element 2.
  crnt.solution_vector[2] = cplx(3.0, 4.0);   // Ex
  crnt.solution_vector[3] = cplx(0.0, -2.0);  // Ey
  crnt.solution_vector[4] = cplx(1e-3, 0.0);  // Ez
  plot.plot_kind = 1;
  plot.plot_component = 4;
  auto dir = make_temp_dir();
  ASSERT_TRUE(unit_open(8, (dir / "P.DAT").string(), OpenMode::Replace));
  const std::string text = listing_of([] { patch_current_table(); });
  // Closed before the file is read back, so that the records are complete on disk.
  unit_close(8);
  // The tangents lie along x and y, so the two magnitude and phase pairs are those of Ex and Ey: 3
  // + 4j gives 5 at 53.13 degrees and -2j gives 2 at -90. Ez shows up in the last two columns
  // alone.
  EXPECT_EQ(lines_after(text, "IMAG.     REAL      IMAG.", 2),
            (std::vector<std::string>{
                "    1", "   0.500 -0.250  1.000 5.0000E+00   53.13 2.0000E+00  -90.00  "
                        "3.00E+00  4.00E+00  0.00E+00 -2.00E+00  1.00E-03  0.00E+00"}));
  std::istringstream rec(read_file(dir / "P.DAT"));
  std::vector<double> values;
  for (double v; rec >> v;) values.push_back(v);
  EXPECT_EQ(values, (std::vector<double>{3.0, 4.0, 0.0, -2.0, 1e-3, 0.0}));
  // Without patches nothing is written.
  data.patch_count = 0;
  EXPECT_EQ(listing_of([] { patch_current_table(); }), "");
  std::filesystem::remove_all(dir);
}

// Form 1 writes real and imaginary parts, form 2 magnitude and phase in degrees, form 3 no record.
// The wavelength scales the lengths but not the angle: 3 - 4j becomes 5 * 29.98 at -53.13 degrees.
TEST(FrequencyBlocks, CurrentPlotRecordsFollowThePlotForm) {
  const struct {
    int form;
    std::vector<double> values;
  } cases[] = {{1, {3.0 * wl10, -4.0 * wl10}}, {2, {5.0 * wl10, -53.13010235415598}}, {3, {}}};
  for (const auto& c : cases) {
    set_wire(1, wl10);
    crnt.solution_vector[1] = cplx(3.0, -4.0);
    plot.plot_kind = 1;
    plot.plot_form = c.form;
    auto dir = make_temp_dir();
    ASSERT_TRUE(unit_open(8, (dir / "P.DAT").string(), OpenMode::Replace));
    // The listing is dropped; this call is made for its plot records on unit 8.
    listing_of([] { current_table(1); });
    unit_close(8);
    std::istringstream rec(read_file(dir / "P.DAT"));
    std::vector<double> values;
    for (double v; rec >> v;) values.push_back(v);
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(values.size(), c.values.size()) << c.form;
    for (std::size_t k = 0; k < values.size(); ++k)
      EXPECT_NEAR(values[k], c.values[k], 1e-9 * std::fabs(c.values[k]));
    std::filesystem::remove_all(dir);
  }
}

// Radiated power is what remains after both losses, 2 - 0.25 - 0.5 = 1.25, and efficiency is its
// share of the input, 1.25 / 2 = 62.5 percent.
TEST(FrequencyBlocks, PowerBudget) {
  set_wire(1, 1.0);
  netcx.input_power = 2.0;
  netcx.network_loss = 0.5;
  fpat.structure_loss = 0.25;
  const std::string text = listing_of([] { power_budget(); });
  EXPECT_EQ(lines_after(text, "POWER BUDGET", 6),
            (std::vector<std::string>{
                "", "                                           INPUT POWER   = 2.0000E+00 WATTS",
                "                                           RADIATED POWER= 1.2500E+00 WATTS",
                "                                           STRUCTURE LOSS= 2.5000E-01 WATTS",
                "                                           NETWORK LOSS  = 5.0000E-01 WATTS",
                "                                           EFFICIENCY    =  62.50 PERCENT"}));
}

TEST(FrequencyBlocks, NormalisedReceivingPattern) {
  set_wire(1, 1.0);
  run.theta_count = 3;
  run.phi_count = 2;
  run.theta_start = 10.0;
  run.theta_step = 5.0;
  run.phi_start = 0.0;
  run.phi_step = 90.0;
  run.eta = 45.0;
  fpat.excitation_type = 1;
  receiving_store.segment = 4;
  // Theta runs fastest: words 1 to 3 belong to phi 0 and words 4 to 6 to phi 90. The largest
  // value, 0.4, becomes the divisor, so 0.1 prints as 0.25, or 20 log10(0.25) = -12.04 dB.
  const double magnitude[] = {0.1, 0.2, 0.4, 0.05, 0.4, 0.01};
  for (int w = 1; w <= 6; ++w) receiving_store.word[w] = magnitude[w - 1];
  std::string text = listing_of([] { receiving_pattern_table(); });
  EXPECT_EQ(count_of(text, "TRUNCATED"), 0);
  const auto rows = lines_after(text, "(DEG)     (DEG)        DB", 8);
  // Eight lines are asked for and seven come back, a blank one and six rows, which shows that the
  // table ends the listing.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "                      10.00      0.00     -12.04     2.5000E-01");
  EXPECT_EQ(rows[3], "                      20.00      0.00       0.00     1.0000E+00");
  EXPECT_EQ(rows[4], "                      10.00     90.00     -18.06     1.2500E-01");
  EXPECT_EQ(rows[6], "                      20.00     90.00     -32.04     2.5000E-02");
  EXPECT_NE(text.find("NORMALIZATION FACTOR= 4.0000E-01\r\n"), std::string::npos);
  EXPECT_NE(text.find("SEGMENT NO.=    4\r\n"), std::string::npos);
  EXPECT_NE(text.find("TYPE -LINEAR\r\n"), std::string::npos);
  // More than 200 values: the message, then 200 rows.
  run.theta_count = 15;
  // 15 * 14 = 210 angles exceed the 200 words of the store.
  run.phi_count = 14;
  text = listing_of([] { receiving_pattern_table(); });
  EXPECT_EQ(count_of(text, "RECEIVING PATTERN STORAGE TOO SMALL,ARRAY TRUNCATED"), 1);
  // Rows are recognised by their width of 63 characters; the DEG test leaves out a heading line of
  // equal width.
  int rows_written = 0;
  for (const std::string& l : listing_lines(text))
    rows_written += l.size() == 63 && l.find("DEG") == std::string::npos;
  EXPECT_EQ(rows_written, 200);
}

// The magnitudes kept are 50 and 10, so the first row is normalised to 30 / 50 = 0.6, -40 / 50 =
// -0.8 and 1. Additive steps put the second row at 100 + 2.5 = 102.5 MHz.
TEST(FrequencyBlocks, ImpedanceTableRowsSourceAndTruncation) {
  set_wire(3, 1.0);
  run.impedance_mode = 1;
  run.first_frequency = 100.0;
  run.freq_step_type = 0;
  run.freq_step = 2.5;
  run.freq_count = 2;
  netcx.input_impedance = cplx(30.0, -40.0);
  keep_impedance(1);
  netcx.input_impedance = cplx(6.0, 8.0);
  keep_impedance(2);
  EXPECT_EQ(run.impedance_norm, 50.0);  // the largest magnitude met
  // The source segment: the last slope source, else the last applied one, else 0.
  const struct {
    int slope_count, applied_count;
    const char* segment;
  } sources[] = {{2, 1, "   7"}, {0, 2, "   9"}, {0, 0, "   0"}};
  // Sources are numbered from 1, so a count of 2 makes slot 2 the last one. In the first case a
  // slope source wins although an applied one is counted too.
  vsorc.slope_src_seg[2] = 7;
  vsorc.applied_src_seg[2] = 9;
  for (const auto& c : sources) {
    vsorc.slope_src_count = c.slope_count;
    vsorc.applied_src_count = c.applied_count;
    const std::string text = listing_of([] { impedance_table(); });
    EXPECT_NE(text.find(std::string("SOURCE SEGMENT NO.") + c.segment + "\r\n"),
              std::string::npos);
  }
  std::string text = listing_of([] { impedance_table(); });
  const auto rows = lines_after(text, "     DEGREES", 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1],
            "     100.000     3.00000E+01  -4.00000E+01    5.00000E+01   -53.13     "
            "6.00000E-01  -8.00000E-01    1.00000E+00   -53.13");
  EXPECT_EQ(rows[2].substr(0, 15), "     102.500   ");
  EXPECT_EQ(count_of(text, "TRUNCATED"), 0);
  // Mode 2 keeps the card's normalisation.
  run.impedance_mode = 2;
  run.impedance_norm = 10.0;
  keep_impedance(1);
  EXPECT_EQ(run.impedance_norm, 10.0);
  // Multiplicative steps, and more than 50 frequencies.
  run.freq_step_type = 1;
  // Each frequency is now twice the one before, so the second row is at 200 MHz.
  run.freq_step = 2.0;
  run.freq_count = 51;
  text = listing_of([] { impedance_table(); });
  EXPECT_EQ(count_of(text, "STORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL, ARRAY TRUNCATED"), 1);
  const auto truncated = lines_after(text, "ARRAY TRUNCATED", 51);
  ASSERT_EQ(truncated.size(), 51u);
  EXPECT_EQ(truncated[1].substr(0, 15), "     200.000   ");
  EXPECT_EQ(truncated[49].substr(0, 12), "   *********");  // 100 * 2^49 overflows F9.3
  // Index 49 holds the fiftieth row, so a blank line here shows that the 51st frequency was left
  // out.
  EXPECT_EQ(truncated[50], "");
}

// An impedance takes several words of its store, with the real part in word 1, the imaginary part
// in word 2 and the angle in word 4. Four excitations write receiving words 1 to 4, the same
// indices, so a shared array would lose the impedance.
TEST(FrequencyBlocks, ImpedanceAndReceivingStoresAreSeparate) {
  set_wire(1, 1.0);
  run.impedance_mode = 1;
  netcx.input_impedance = cplx(73.0, 42.5);
  keep_impedance(1);
  // Mode 2 keeps the current of segment 1 for the normalised pattern, one word for each
  // excitation.
  run.current_print = {2, 0, 1, 1};
  for (int e = 1; e <= 4; ++e) {
    crnt.solution_vector[1] = cplx(0.001 * e, 0.0);
    listing_of([e] { current_table(e); });
  }
  EXPECT_EQ(run.impedance_store[1], 73.0);
  EXPECT_EQ(run.impedance_store[2], 42.5);
  EXPECT_EQ(run.impedance_store[4], cang(cplx(73.0, 42.5)));
  EXPECT_EQ(receiving_store.word[1], 0.001);
  EXPECT_EQ(receiving_store.word[4], 0.004);
}
