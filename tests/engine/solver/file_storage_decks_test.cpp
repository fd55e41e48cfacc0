// A structure too large for the matrix store of VRX1500 (1 100 segments with
// the storage held back for a Green's function file) is solved out of core
// there and in core by VRX3000: currents, impedance and pattern agree to the
// precision of the listing.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "results_fixture.h"

namespace {

// The lines from the input parameters to the run time, without card echoes.
std::vector<std::string> result_lines(const std::string& listing) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : deck_test::listing_lines(listing)) {
    if (l.find("ANTENNA INPUT PARAMETERS") != std::string::npos) in = true;
    if (l.find(" RUN TIME =") != std::string::npos) break;
    if (in && l.find("***** DATA CARD NO.") == std::string::npos) out.push_back(l);
  }
  return out;
}

// One unit of the last digit of a printed number ("1.2345E-03" -> 1E-7).
double last_digit(const std::string& t) {
  const std::size_t e = t.find('E');
  const std::string mant = t.substr(0, e);
  const std::size_t point = mant.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mant.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::stoi(t.substr(e + 1));
  return std::pow(10.0, exponent - decimals);
}

// Whether two listing lines hold the same text and numbers that differ by
// at most one unit of their last printed digit.
bool same_to_print_precision(const std::string& a, const std::string& b) {
  static const std::regex number("[-+]?[0-9]*\\.?[0-9]+(E[-+][0-9]+)?");
  if (std::regex_replace(a, number, "#") != std::regex_replace(b, number, "#")) return false;
  std::sregex_iterator ia(a.begin(), a.end(), number), ib(b.begin(), b.end(), number), end;
  for (; ia != end && ib != end; ++ia, ++ib) {
    const std::string x = ia->str(), y = ib->str();
    if (std::abs(std::stod(x) - std::stod(y)) > 1.000001 * std::max(last_digit(x), last_digit(y)))
      return false;
  }
  return ia == end && ib == end;
}

}  // namespace

TEST(FileStorageDecks, OutOfCoreRunMatchesTheInCoreRun) {
  const std::string text = results_test::deck(
      {"GW 1,1100,0.,0.,-2.,0.,0.,2.,.001", "GE 0", "WG", "EX 0,1,550,0,1.,0.",
       "RP 0,3,2,1000,0.,0.,45.,90.", "EN"});
  const std::string out_of_core = results_test::run_program(VRX1500_PATH, text);
  const std::string in_core = results_test::run_program(VRX3000_PATH, text);
  EXPECT_NE(out_of_core.find(" MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK= 1022 "
                             "COLUMNS IN LAST BLOCK=   78\r\n"),
            std::string::npos);
  EXPECT_EQ(in_core.find("MATRIX FILE STORAGE"), std::string::npos);
  const std::vector<std::string> a = result_lines(out_of_core), b = result_lines(in_core);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 1100u);  // every segment's current and the pattern rows
  int differing = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_TRUE(same_to_print_precision(a[k], b[k])) << a[k] << "\n" << b[k];
    differing += a[k] != b[k];
  }
  EXPECT_LE(differing, 5);
}
