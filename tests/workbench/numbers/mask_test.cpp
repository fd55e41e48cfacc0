// Number masks: numeric fields, the exponent form, text fields, "_" escapes,
// widening and the restart of a mask when the values outrun its fields.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "numbers/numbers.h"

namespace {

const Real kNaN = std::numeric_limits<Real>::quiet_NaN();
const Real kInf = std::numeric_limits<Real>::infinity();

// The run report's row mask: 15 fields, the last two text fields.
const char kRowMask[] =
    "####     ###.###   ####   ####   ####   ###.#   ##.#   ##.##    ##.##   ######   "
    "#######   #.#####\\\\ ########.########   \\             \\";

TEST(NumberMask, ReportRows) {
  EXPECT_EQ(ApplyMask(kRowMask, {0, 0, 500, 2, 8, 2, 1, 2, 2, 0, 0, 0.5, "V", -9999, "UNIFORM ON-AXIS"}),
            "   0       0.000    500      2      8     2.0    1.0    2.00     2.00        0         0"
            "   0.50000V     -9999.00000000   UNIFORM ON-AXIS");
  EXPECT_EQ(ApplyMask(kRowMask, {1, 0, 500, 2, 4, 2, 1, 2, 2, 500, 2004, 0.55L, "VARIABLE",
                                 -0.123456789L, "UNIFORM ON-DIAGONAL"}),
            "   1       0.000    500      2      4     2.0    1.0    2.00     2.00      500      2004"
            "   0.55000VA       -0.12345679   UNIFORM ON-DIAG");
  const std::string random = ApplyMask(kRowMask, {1, 0, 500, 2, 4, 2, 1, 2, 2, 500, 2004, 0.55L,
                                                  "F", 3, "RANDOM"});
  EXPECT_EQ(random.size(), 136u);
  EXPECT_EQ(random.substr(121), "RANDOM         ");
  EXPECT_EQ(ApplyMask("                                                 Total Function Evaluations: ###########",
                      {88000}),
            std::string(49, ' ') + "Total Function Evaluations:       88000");
}

TEST(NumberMask, SingleFields) {
  struct Case { const char* mask; Real value; const char* text; };
  const Case cases[] = {
      // Overview examples.
      {"#.##", 0.125L, "0.12"},              {"#.##", 0.375L, "0.38"},
      {"#.#####", 0.5L, "0.50000"},          {"###.###", 0, "  0.000"},
      {"########.########", -9999, "   -9999.00000000"},
      {"#.#####", -0.5L, "-.50000"},
      {"########.########", 1e12L, "10000000.00000000E+05"},
      {"#######.######^^^^", 1.5L, " 150000.000000E-05"},
      {"#######.######^^^^", 0, " 000000.000000E-05"},
      // NaN and a negative zero are written as zero.
      {"###.###", kNaN, "  0.000"},          {"###.###", -0.0L, "  0.000"},
      {"#######.######^^^^", kNaN, " 000000.000000E-05"},
      {"#######.######^^^^", -0.0L, " 000000.000000E-05"},
      // Ties on the decimal positions, by the whole tail.
      {"#", 0.5L, "0"},  {"#", 1.5L, "2"},  {"#", 2.5L, "2"},  {"##.#", 0.25L, " 0.2"},
      {"##.#", 0.2500001L, " 0.3"},         {"##.##", -0.125L, "-0.12"},
      {"#.##", 1.0L / 3, "0.33"},           {"###.###", 2.0L / 3, "  0.667"},
      // Carries into a new digit widen the field.
      {"#.##", 0.9999L, "1.00"},            {"#.##", 9.9999L, "10.00"},
      {"##.#", 99.96L, "100.0"},            {"#.#", -0.96L, "-1.0"},
      // No free integer position: no "0" before the point.
      {"#.##", -0.25L, "-.25"},             {"##.##", -0.25L, "-0.25"},
      {"#", -0.25L, "-0"},                  {"###", 0.25L, "  0"},
      // Widening: every digit, no marker.
      {"##.#", 12345.6L, "12345.6"},        {"#.##", -5, "-5.00"},
      {"###", 123456, "123456"},
      {"####.####", 123456789012345.0L, "123456789012345.0000"},
      // Integer digits plus decimal positions above 19: exponent form.
      {"####.####", 1e15L, "1000.0000E+12"},  {"####.####", -1e16L, "-100.0000E+14"},
      {"######", 1.25e25L, "125000E+20"},     {"#.##", 1e18L, "1.00E+18"},
      {"###.####################", 0.1L, "100.00000000000000000000E-03"},
      // 18 significant digits, then zeros.
      {"#.###################", 1.0L / 3, "0.3333333333333333330"},
      {"###################", 1234567890123456789.0L, "1234567890123456790"},
      // The exponent form of "^^^^".
      {"#######.######^^^^", -1.5L, "-150000.000000E-05"},
      {"##.##^^^^", 9.996L, " 1.00E+01"},   {"##.##^^^^", 1e100L, " 1.00E+100"},
      {"##.##^^^^", -2.5e-300L, "-2.50E-300"}, {"##.##^^^^", 1e1000L, " 1.00E+1000"},
      {"###^^^^", 12345, " 12E+03"},        {"###^^^^", 125, " 12E+01"},
      {"###^^^^", 135, " 14E+01"},          {"#.##^^^^", 1.5L, " .15E+01"},
      // Infinities.
      {"###.##", kInf, "   Inf"},           {"###.##", -kInf, "  -Inf"},
      {"##.##^^^^", kInf, "      Inf"},
      // Other data-file fields.
      {"#.######", -0.5L, "-.500000"},      {"######", 0, "     0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyMask(c.mask, {c.value}), c.text) << c.mask << " " << c.text;
}

TEST(NumberMask, LiteralsEscapesAndRestart) {
  EXPECT_EQ(ApplyMask("######.#####    ######.#####", {1.5, -2.25}),
            "     1.50000        -2.25000");
  EXPECT_EQ(ApplyMask("## |", {1, 2, 3}), " 1 | 2 | 3 |");
  EXPECT_EQ(ApplyMask("<##>", {1, 22}), "< 1><22>");
  EXPECT_EQ(ApplyMask("x## y##;", {1, 2, 3}), "x 1 y 2;x 3 y");
  EXPECT_EQ(ApplyMask("Value _#: ##", {5}), "Value #:  5");
  EXPECT_EQ(ApplyMask("##_.##", {1.5, 7}), " 2. 7");
  EXPECT_EQ(ApplyMask("a__b_\\ \\##", {3}), "a_b\\ \\ 3");
  EXPECT_EQ(ApplyMask("^^^^ ##", {3}), "^^^^  3");
  EXPECT_EQ(ApplyMask("##.x", {3}), " 3.x");
  EXPECT_EQ(ApplyMask("no fields", {1, 2}), "no fields");
  EXPECT_EQ(ApplyMask("## ##", {}), "");
  // Text fields: left-aligned, cut or filled; "\\" is two characters wide.
  EXPECT_EQ(ApplyMask("[\\  \\]", {"ab"}), "[ab  ]");
  EXPECT_EQ(ApplyMask("[\\  \\]", {"abcdef"}), "[abcd]");
  EXPECT_EQ(ApplyMask("[\\\\]", {""}), "[  ]");
  EXPECT_EQ(ApplyMask("\\   \\=###", {"key", 7, "other", 8}), "key  =  7other=  8");
  // A widened field moves the rest of the line right.
  EXPECT_EQ(ApplyMask("##|##|", {1234, 5}), "1234| 5|");
  // A run-time list of values, as for the probe coordinate table.
  std::vector<MaskValue> values = {MaskValue(0), MaskValue(1.25L), MaskValue(-3.5L)};
  EXPECT_EQ(ApplyMask("######   ######.###    ######.###    ", values),
            "     0        1.250        -3.500    ");
  // Integer types of every width are numbers.
  EXPECT_EQ(ApplyMask("###### #####", {int16_t(-7), int64_t(12)}), "    -7    12");
}

}  // namespace
