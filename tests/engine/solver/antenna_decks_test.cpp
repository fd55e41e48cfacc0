// One deck of each of the workbench's five antenna problems run through the
// real VRX1500 program, the gain read back the way the workbench reads it:
// columns 37 to 44 of the line after the first line holding
// "DEGREES  DEGREES". Where physics fixes the gain (a straight dipole of a
// half and of a full wavelength broadside) it is checked closely, elsewhere
// against the bounds of the array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results_fixture.h"

namespace {

// The gain text as the workbench takes it: blanks removed from columns 37
// to 44 of the first pattern row; empty without the head line.
std::string workbench_gain_text(const std::string& listing) {
  const std::vector<std::string> lines = deck_test::listing_lines(listing);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k].find("DEGREES  DEGREES") == std::string::npos) continue;
    const std::string& row = lines[k + 1];
    if (row.size() < 37) return "";
    std::string t;
    for (char c : row.substr(36, 8))
      if (c != ' ') t += c;
    return t;
  }
  return "";
}

TEST(AntennaDecks, GainReadByTheWorkbench) {
  struct Case {
    const char* file;
    double low, high;  // dB
  };
  const Case cases[] = {
      {"pbm1_half_wave.zor", 2.10, 2.20},     // half-wave dipole: 2.15 dBi
      {"pbm1_full_wave.zor", 3.70, 3.95},     // full-wave dipole: about 3.8 dBi
      {"pbm4_straight_arms.zor", 2.05, 2.25}, // arms straight along z: a half-wave dipole
      {"pbm2_half_wave_spacing.zor", 11.0, 15.2},  // ten dipoles broadside: at most 10 x 3.3
      {"pbm3_equal_phases.zor", 0.0, 12.0},        // eight dipoles in phase on a circle
      {"pbm5_unit_spacings.zor", 8.0, 12.0},       // six collinear dipoles broadside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text =
        deck_test::read_file(std::string(TEST_DATA_DIR) + "/engine/" + c.file);
    ASSERT_FALSE(text.empty());
    const std::string listing = results_test::run_program(VRX1500_PATH, text);
    const std::string gain = workbench_gain_text(listing);
    ASSERT_FALSE(gain.empty()) << listing.substr(0, 2000);
    const double g = std::stod(gain);
    EXPECT_GE(g, c.low);
    EXPECT_LE(g, c.high);
  }
}

}  // namespace
