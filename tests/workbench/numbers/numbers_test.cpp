// Number rules of the workbench: real-to-integer conversion, a \ b, the power
// rule, the guarded functions, ROUND, decimal text and reading a number.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numbers/numbers.h"

namespace {

// Fixes the results of the number functions with tables of inputs and exact expected values; no
// tolerance is used, so a change in the last bit fails. Literals carry the L suffix because Real
// holds more digits than a double, and without it a value could be rounded before it reached the
// function. The tests share only these two constants and can run in any order. Power is also
// compared with a loop written out here, since its result depends on the order of the
// multiplications.
const Real kNaN = std::numeric_limits<Real>::quiet_NaN();
const Real kInf = std::numeric_limits<Real>::infinity();

TEST(RealToInteger, NearestTiesToEvenAndMostNegativeOutOfRange) {
  struct Case { Real x; int16_t i16; int32_t i32; };
  // Rounding comes before the range check: 32767.5 becomes 32768, which does not fit 16 bits,
  // while -32768.5 ties to -32768 and does. In the same way 2147483647.4 still fits 32 bits and
  // 2147483647.5 does not.
  const Case cases[] = {
      {0.5L, 0, 0},         {1.5L, 2, 2},          {2.5L, 2, 2},
      {-0.5L, 0, 0},        {-1.5L, -2, -2},       {-2.5L, -2, -2},
      {2.4999999L, 2, 2},   {2.5000001L, 3, 3},    {-7.6L, -8, -8},
      {32767.0L, 32767, 32767},   {32767.5L, INT16_MIN, 32768},
      {-32768.5L, INT16_MIN, -32768}, {-32769.0L, INT16_MIN, -32769},
      {2147483647.4L, INT16_MIN, INT32_MAX}, {2147483647.5L, INT16_MIN, INT32_MIN},
      {kNaN, INT16_MIN, INT32_MIN}, {kInf, INT16_MIN, INT32_MIN},
      {-kInf, INT16_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt16(c.x), c.i16) << static_cast<double>(c.x);
    EXPECT_EQ(ToInt32(c.x), c.i32) << static_cast<double>(c.x);
  }
  EXPECT_EQ(ToInt64(9223372036854775807.0L), INT64_MAX);  // exact in 64 bits
  // 2^63 is out of range and -2^63 is in range, yet both give INT64_MIN, so a caller cannot tell
  // the two apart by the result.
  EXPECT_EQ(ToInt64(9223372036854775808.0L), INT64_MIN);
  EXPECT_EQ(ToInt64(-9223372036854775808.0L), INT64_MIN);
  EXPECT_EQ(ToInt64(9223372036854775806.0L), INT64_C(9223372036854775806));
  EXPECT_EQ(ToInt64(4503599627370497.5L), INT64_C(4503599627370498));
  EXPECT_EQ(RoundHalfEven(-0.4L), 0);
  // Negative zero equals zero in the comparison above, so its sign needs a check of its own.
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4L)));
  EXPECT_TRUE(std::isnan(RoundHalfEven(kNaN)));
  EXPECT_EQ(RoundHalfEven(-kInf), -kInf);
}

TEST(IntegerDivision, OperandsRoundedThenTruncatedTowardZero) {
  struct Case { Real a, b; int64_t q; };
  const Case cases[] = {
      {7, 2, 3},     {-7, 2, -3},   {7, -2, -3},   {-7, -2, 3},
      {7.5L, 2, 4},  {6.5L, 2, 3},  {8, 2.5L, 4},  {8, 1.5L, 4},
      {1, 3, 0},     {-1, 3, 0},
      {5, 0.4L, INT64_MIN},  // the divisor rounds to 0
      {kNaN, 2, INT64_MIN / 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntDiv(c.a, c.b), c.q) << static_cast<double>(c.a) << " \\ " << static_cast<double>(c.b);
}

// The product that binary right-to-left square-and-multiply forms, step by
// step, for comparison with Power bit for bit.
Real SquareAndMultiply(Real x, unsigned n) {
  Real result = 1, base = x;
  while (n) {
    // Bits are taken from the lowest up: 13 is 1101 in binary, so the result collects x, x^4 and
    // x^8 in that order. Another order could round differently and break the bit for bit
    // comparison.
    if (n & 1u) result *= base;
    n >>= 1;
    // No squaring follows the last bit, as its product would never be used.
    if (n) base *= base;
  }
  return result;
}

TEST(PowerRule, SpecialOperandsAndSigns) {
  struct Case { Real x, y, expected; };
  // An exponent of 0 gives 1 even for NaN and infinity. A negative base takes its exponent rounded
  // to nearest, ties to even: 2.5 becomes 2 and gives 4, 3.5 becomes 4 and gives 16, and 1/3
  // becomes 0 and gives 1.
  const Case cases[] = {
      {0, 0, 1},        {kNaN, 0, 1},     {kInf, 0, 1},     {-3, 0, 1},
      {0, 2, 0},        {0, 0.5L, 0},     {2, 10, 1024},    {2, -2, 0.25L},
      {-2, 3, -8},      {-2, 2, 4},       {-2, 2.5L, 4},    {-2, 3.5L, 16},
      {-2, -3, -0.125L}, {-8, 1.0L / 3, 1}, {4, 0.5L, 2},   {-1, 1e30L, 1},
      {10, 65535, kInf}, {0.5L, 70000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Power(c.x, c.y), c.expected) << static_cast<double>(c.x) << " ^ " << static_cast<double>(c.y);
  // NaN is unequal to everything, itself included, so these cases cannot stand in the table.
  EXPECT_TRUE(std::isnan(Power(0, -1)));
  EXPECT_TRUE(std::isnan(Power(kNaN, 2)));
  EXPECT_TRUE(std::isnan(Power(2, kNaN)));
}

TEST(PowerRule, IntegralExponentsFollowTheFixedSquaringOrder) {
  const Real bases[] = {1.1L, 0.9999999L, 3.000000001L, -1.7L};
  // 65535 is the last exponent that goes through repeated squaring.
  const unsigned exps[] = {3, 7, 13, 100, 1001, 65535};
  for (Real x : bases)
    for (unsigned n : exps) {
      // The power is formed from |x| and gets its sign afterwards, negative only for a negative
      // base with an odd exponent.
      const Real magnitude = SquareAndMultiply(std::fabs(x), n);
      const Real expected = (x < 0 && n % 2) ? -magnitude : magnitude;
      EXPECT_EQ(Power(x, n), expected) << static_cast<double>(x) << " ^ " << n;
      // A negative exponent inverts the finished power; raising 1/x instead would round at other
      // places.
      EXPECT_EQ(Power(x, -Real(n)), 1 / expected) << static_cast<double>(x) << " ^ -" << n;
    }
  // From 65536 on, exp(y ln |x|) is used instead.
  EXPECT_EQ(Power(1.0001L, 65536), std::exp(65536 * std::log(1.0001L)));
}

TEST(GuardedFunctions, ValuesAtTheGuards) {
  // Ln gives 0 for zero, negative and non-finite arguments. Ln(1) is 0 as well, so a zero result
  // does not show that the guard was used.
  EXPECT_EQ(Ln(0), 0);
  EXPECT_EQ(Ln(-1), 0);
  EXPECT_EQ(Ln(kInf), 0);
  EXPECT_EQ(Ln(kNaN), 0);
  EXPECT_EQ(Ln(1), 0);
  EXPECT_EQ(Ln(std::exp(2.0L)), std::log(std::exp(2.0L)));
  EXPECT_EQ(Exp(kInf), 0);
  EXPECT_EQ(Exp(-kInf), 0);
  EXPECT_EQ(Exp(kNaN), 0);
  EXPECT_EQ(Exp(0), 1);
  // The guard looks at the argument and not at the result: a finite argument that overflows still
  // gives infinity, while an infinite one gives 0.
  EXPECT_EQ(Exp(20000), kInf);
  // A negative argument comes back unchanged.
  EXPECT_EQ(Sqrt(-4), -4);
  EXPECT_EQ(Sqrt(-kInf), -kInf);
  EXPECT_EQ(Sqrt(16), 4);
  EXPECT_EQ(Sqrt(2), std::sqrt(2.0L));
  EXPECT_EQ(Floor(-2.5L), -3);
  EXPECT_EQ(Floor(9007199254740993.5L), 9007199254740993.0L);  // beyond double
}

TEST(RoundToDecimals, TiesToEvenInExtendedPrecision) {
  struct Case { Real x; int n; Real expected; };
  // The value is scaled by 10^n, rounded with ties to even and scaled back: 0.125 becomes 12.5,
  // then 12, then 0.12. The digit count is held between 0 and 18, so 25 acts as 18 and -2 as 0,
  // which makes 7.5 into 8.
  const Case cases[] = {
      {0.125L, 2, 0.12L}, {2.5L, 0, 2},      {3.5L, 0, 4},       {-2.5L, 0, -2},
      {0.375L, 2, 0.38L}, {1.96L, 1, 2},     {123.456L, 1, 1235.0L / 10},
      {0.9996L, 3, 1},    {0.0004L, 3, 0},   {1.0L / 3, 25, RoundHalfEven(1.0L / 3 * 1e18L) / 1e18L},
      {7.5L, -2, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Round(c.x, c.n), c.expected) << static_cast<double>(c.x) << " " << c.n;
  EXPECT_TRUE(std::isnan(Round(kNaN, 2)));
  EXPECT_EQ(Round(kInf, 2), kInf);
}

TEST(DecimalText, OverviewExamplesAndSpecialValues) {
  struct Case { Real x; int n; const char* text; };
  // A space takes the place of the plus sign, and no 0 is written before the point. The exponent
  // form is used when the plain form needs more than n digits: 1E-15 fits in 15 decimals, but
  // 1.5E-15 would need 16.
  const Case cases[] = {
      {5, 15, " 5"},          {-5, 15, "-5"},        {1200, 15, " 1200"},
      {2.5L, 15, " 2.5"},     {0.5L, 15, " .5"},     {-0.25L, 15, "-.25"},
      {0.0001L, 15, " .0001"}, {0, 15, " 0"},        {-0.0L, 15, " 0"},
      {1e15L, 15, " 1E+15"},  {1.5e-16L, 15, " 1.5E-16"}, {-2.25e20L, 15, "-2.25E+20"},
      {kNaN, 15, " NaN"},     {kInf, 15, " Inf"},    {-kInf, 15, "-Inf"},
      {999999999999999, 15, " 999999999999999"},
      {1e-15L, 15, " .000000000000001"}, {1.5e-15L, 15, " 1.5E-15"},
      {0.1L, 15, " .1"},      {1.0L / 3, 15, " .333333333333333"},
      {2.0L / 3, 15, " .666666666666667"}, {123456.789L, 4, " 1.234E+5"},
      {1e300L, 15, " 1E+300"}, {1.25e-1000L, 15, " 1.25E-1000"},
      {32767, 7, " 32767"},   {-32768, 7, "-32768"}, {12345678, 7, " 1.234568E+7"},
      {2147483647, 15, " 2147483647"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalText(c.x, c.n), c.text) << c.text;
  // Negative integers look the same as in DecimalText, since the minus sign fills the sign
  // position.
  EXPECT_EQ(DecimalText16(-3), "-3");
  EXPECT_EQ(DecimalText32(INT32_MIN), "-2147483648");
}

TEST(DecimalText, TwoStageRoundingTiesAndCarries) {
  struct Case { Real x; int n; const char* text; };
  // The value is first rounded to 18 digits and then to n. At two digits 1.351 has a 5 after the
  // odd 3 and gives 1.4, while 1.251 has a 5 after the even 2 and stays 1.2, although it lies
  // above the middle. A carry can also change the form: 99.5 becomes 100, which no longer fits two
  // digits and prints as 1E+2.
  const Case cases[] = {
      // Stage 2 looks at digit n+1 alone: 5 makes digit n even.
      {1.25L, 2, " 1.2"},   {1.35L, 2, " 1.4"},   {-1.25L, 2, "-1.2"},
      {1.251L, 2, " 1.2"}, {1.351L, 2, " 1.4"}, {1.26L, 2, " 1.3"},  {0.125L, 2, " .12"},  {2.5L, 1, " 2"},   {3.5L, 1, " 4"},
      // 1.2500000000000000001 has 18 digits 125000000000000000: still a tie.
      {1.25L + 4 * std::numeric_limits<Real>::epsilon(), 2, " 1.2"},
      // Digits after n+1 are not looked at: 1.2549 rounds down.
      {1.2549L, 2, " 1.2"}, {1.2549L, 3, " 1.25"}, {1.2451L, 2, " 1.2"},
      // Stage 1 ties to even on the 18th digit.
      {1000000000000000005.0L, 18, " 1E+18"},
      {1000000000000000015.0L, 18, " 1.00000000000000002E+18"},
      {100000000000000000.5L, 18, " 100000000000000000"},
      {100000000000000001.5L, 18, " 100000000000000002"},
      // Carries into a new digit.
      {999999999999999.5L, 15, " 1E+15"},   {999999999999999.4L, 15, " 999999999999999"},
      {9.9999999999999999999L, 15, " 10"},  {999999999999999999.5L, 18, " 1E+18"},
      {0.99999999999999999L, 15, " 1"},     {-9.96L, 2, "-10"},
      {99.5L, 2, " 1E+2"},  {0.0000995L, 2, " 1E-4"}, {0.0000995L, 4, " 9.95E-5"}, {0.0995L, 4, " .0995"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalText(c.x, c.n), c.text) << c.text;
}

TEST(ShortTexts, FormatNumIntToTextFormatRounded) {
  struct NumCase { Real x; int16_t n; const char* text; };
  // The sign space of DecimalText is absent here. Digit counts of 0 and 20 both give 18 digits.
  const NumCase nums[] = {
      {30, 0, "30"},   {2, 2, "2"},    {0.5L, 3, ".5"},  {0.9L, 3, ".9"},
      {-1.25L, 2, "-1.2"}, {100, 2, "1E+2"}, {1.0L / 3, 0, ".333333333333333333"},
      {1.0L / 3, 20, ".333333333333333333"}, {0, 5, "0"}, {kNaN, 3, "NaN"},
      {-kInf, 3, "-Inf"},
  };
  for (const NumCase& c : nums) EXPECT_EQ(FormatNum(c.x, c.n), c.text) << c.text;

  EXPECT_EQ(IntToText(-3), "-3");
  EXPECT_EQ(IntToText(12), "12");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(INT16_MIN), "-32768");

  struct RoundedCase { Real x; int16_t n; const char* text; };
  // A 0 is put in front whenever the unrounded magnitude is below 1, so 0.9996 rounded to 1 gives
  // "01" and 0.0004 gives "00". Zero and NaN give "0.".
  const RoundedCase rounded[] = {
      {0, 3, "0."},      {-0.0L, 3, "0."},    {kNaN, 3, "0."},    {0.5L, 3, "0.5"},
      {-0.25L, 2, "-0.25"}, {2, 1, "2"},      {-2.5L, 1, "-2.5"}, {1.96L, 1, "2"},
      {0.9996L, 3, "01"}, {0.0004L, 3, "00"}, {-0.0004L, 3, "-00"},
      {0.125L, 2, "0.12"}, {123.456L, 2, "123.46"}, {-1234.5L, 0, "-1234"},
  };
  for (const RoundedCase& c : rounded) EXPECT_EQ(FormatRounded(c.x, c.n), c.text) << c.text;
}

TEST(ReadNumber, LeadingNumberOfAText) {
  struct Case { const char* text; Real value; };
  // Reading stops at the first character that cannot continue the number, and text without a
  // number gives 0. An exponent counts only if it has a digit, so "2e+" is 2. Leading spaces, tabs
  // and line feeds are skipped, but a CR is not.
  const Case cases[] = {
      {" -3.5dB", -3.5L},  {"", 0},          {"abc", 0},        {"  \t\n42", 42},
      {"+7", 7},           {"-.5", -0.5L},   {"5.", 5},         {".", 0},
      {"-", 0},            {"- 5", 0},       {"1.2.3", 1.2L},   {"2e3", 2000},
      {"2E-2x", 0.02L},    {"2e", 2},        {"2e+", 2},        {"3e+x", 3},
      {"1,5", 1},          {"\r5", 0},       {"0.1", 0.1L},     {"1e99999", std::numeric_limits<Real>::infinity()},
      {"1e-99999", 0},     {"12345678901234567890", 12345678901234567890.0L},
      {"0.000000000000000000000000000001e30", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
  // The sign of a zero is kept, which a plain comparison with 0 would not show.
  EXPECT_TRUE(std::signbit(ReadNumber("-0")));
}

}  // namespace
