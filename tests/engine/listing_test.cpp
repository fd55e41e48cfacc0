// The listing writer against layouts and values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "listing.h"

namespace {

// One layout with the values fed to it and the text it must give.
struct Case {
  const char* layout;
  std::vector<LValue> values;
  const char* expected;  // the lines joined by '|'; each is written with CR LF
};

// Each bar and the final NUL end a line, so an empty string gives one CR LF and "A|" gives A
// followed by an empty line.
std::string lines(const char* joined) {
  std::string out;
  for (const char* p = joined;; ++p) {
    if (*p == '|' || *p == '\0') {
      out += "\r\n";
      if (*p == '\0') break;
    } else {
      out += *p;
    }
  }
  return out;
}

// EXPECT_EQ lets the loop go on after a mismatch, and the layout in the message tells which case
// failed.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string got = format_layout(c.layout, std::span<const LValue>(c.values));
    EXPECT_EQ(got, lines(c.expected)) << "layout " << c.layout;
  }
}

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

}  // namespace

// The sign counts towards the width, so -12 fits I3 and -100 does not. A number too wide, or a
// value of the wrong kind, fills the field with asterisks.
TEST(Listing, IntegerFields) {
  check({
      {"I5", {42}, "   42"},
      {"I3", {-12}, "-12"},
      {"I1", {0}, "0"},
      {"I3", {1000}, "***"},
      {"I3", {-100}, "***"},
      {"3I4", {1, -2, 3}, "   1  -2   3"},
      {"I4", {2.0}, "****"},  // a real under I
      {"I4", {"AB"}, "****"},
  });
}

// Rounding looks at the stored binary value, not at the decimal typed here: 0.125 is an exact half
// and goes up to 0.13, while 2.675 is stored slightly low and gives 2.67. For 1e18, F22.1 needs 19
// digits, the point and one decimal, 21 columns in all, so F20.1 overflows.
TEST(Listing, FixedFieldsRoundTheExactValue) {
  check({
      {"F9.3", {1.5}, "    1.500"},
      {"F9.5", {0.1}, "  0.10000"},
      {"F5.2", {0.125}, " 0.13"},    // exact half: away from zero
      {"F5.2", {-0.125}, "-0.13"},
      {"F5.0", {2.5}, "   3."},
      {"F7.3", {2.0005}, "  2.001"},  // stored just above the half
      {"F7.3", {1.0005}, "  1.000"},  // stored just below the half
      {"F5.2", {2.675}, " 2.67"},
      {"F4.1", {0.35}, " 0.3"},
      {"F5.1", {0.96}, "  1.0"},      // carry into a new integer digit
      {"F5.1", {99.96}, "100.0"},
      {"F4.1", {99.96}, "****"},
      {"F9.3", {1e300}, "*********"},
      {"F5.0", {0.3}, "   0."},
      {"F5.0", {0.49999999999999994}, "   0."},  // the largest double below 0.5
      {"F6.1", {3}, "   3.0"},       // an integer under F
      {"F22.1", {1e18}, " 1000000000000000000.0"},
      {"F20.1", {1e18}, "********************"},
  });
}

// The zero before the point is dropped when the width is short by one, but a minus sign is not:
// -0.5 becomes -.50 in F4.2 and asterisks in F3.2. A negative value that rounds to zero keeps its
// minus, whereas a stored -0.0 prints without one.
TEST(Listing, FixedFieldsZeroAndSign) {
  check({
      {"F4.2", {0.5}, "0.50"},
      {"F3.2", {0.5}, ".50"},  // no room for the 0
      {"F4.2", {-0.5}, "-.50"},
      {"F3.2", {-0.5}, "***"},
      {"F6.2", {-0.001}, " -0.00"},  // rounds to zero, keeps its sign
      {"F6.2", {-0.0}, "  0.00"},
      {"F6.2", {0.0}, "  0.00"},
      {"F3.2", {0.0}, ".00"},
      {"F6.2", {-0.004999}, " -0.00"},
      {"F6.2", {-0.005}, " -0.01"},
  });
}

// The scale factor moves the point and adjusts the exponent to match: 1.5 is 0.15000E+01 without
// it, 1.50000E+00 under 1P and 15.000E-01 under 2P, which gives up one decimal. A three-digit
// exponent takes the place of the E. The denormal -1e-320 is stored as about -9.9999E-321, hence
// its digits.
TEST(Listing, ExponentFields) {
  check({
      {"1P,E12.5", {1.5}, " 1.50000E+00"},
      {"1P,E11.4", {-1234.5}, "-1.2345E+03"},
      {"1P,E11.4", {12344.5}, " 1.2345E+04"},  // exact half: away from zero
      {"1P,E11.4", {9.99995}, " 1.0000E+01"},  // carry into the exponent
      {"1P,E11.4", {std::nextafter(9.99995, 0.0)}, " 9.9999E+00"},
      {"1P,E11.4", {0.0}, " 0.0000E+00"},
      {"1P,E11.4", {1.2345e100}, " 1.2345+100"},
      {"1P,E11.4", {1.2345e-100}, " 1.2345-100"},
      {"1P,E11.4", {-1e-320}, "-9.9999-321"},
      {"1P,E11.4", {1.7976931348623157e308}, " 1.7977+308"},
      {"1P,E10.4", {-1.5}, "**********"},
      {"1PE11.4", {1.5}, " 1.5000E+00"},
      {"E12.5", {1.5}, " 0.15000E+01"},  // 0P: "0." before the digits
      {"E10.5", {1.5}, ".15000E+01"},    // no room for the 0
      {"E11.5", {-1.5}, "-.15000E+01"},
      {"E9.5", {1.5}, "*********"},
      {"E11.4", {0.0}, " 0.0000E+00"},
      {"E11.4", {1e-5}, " 0.1000E-04"},
      {"2P,E12.4", {1.5}, "  15.000E-01"},
      {"-1P,E12.4", {1.5}, "  0.0150E+02"},
      {"-1P,E12.4", {0.0}, "  0.0000E+00"},
      {"2P,E12.4", {0.0}, "   0.000E+00"},
      {"1P,E11.4", {2}, " 2.0000E+00"},  // an integer under E
  });
}

// Under F the scale factor changes the printed number, so 1.5 under 1P shows as 15.00. It carries
// over to later fields, even across a slash, which is why layouts that mix E and F put 0P before
// the F field.
TEST(Listing, ScaleFactorPersistsUntilZeroP) {
  check({
      {"1P,F8.2", {1.5}, "   15.00"},
      {"1P,E11.4,F8.3", {1.5, 1.5}, " 1.5000E+00  15.000"},
      {"1P,F8.2,0P,F8.2", {1.5, 1.5}, "   15.00    1.50"},
      {"1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3",
       {1, 1, 0.0, 0.0, -0.25, 0.1, 1.5e-3, -2.5e-4, 1.52e-3, -9.46},
       "     1    1   0.0000   0.0000  -0.2500  0.10000   1.5000E-03 -2.5000E-04  1.5200E-03   -9.460"},
      {"2(1P,E11.4,0P,F8.2)", {1.0, 2.0, 3.0, 4.0}, " 1.0000E+00    2.00 3.0000E+00    4.00"},
      {"F5.1,/,1P,E11.4,/,F6.1", {1.5, 1.5, 1.5}, "  1.5| 1.5000E+00|  15.0"},
  });
}

// The decimals do not matter here, only the width: NaN and Inf need three columns, -Inf four.
TEST(Listing, NonFiniteValues) {
  check({
      {"F5.1", {qnan}, "  NaN"},
      {"F5.1", {inf}, "  Inf"},
      {"F5.1", {-inf}, " -Inf"},
      {"1P,E11.4", {-inf}, "       -Inf"},
      {"E3.1", {qnan}, "NaN"},
      {"F2.0", {qnan}, "**"},
      {"F3.1", {-inf}, "***"},
  });
}

// A text shorter than its A field is set to the right, a longer one keeps its first characters. A
// doubled apostrophe gives one, and a lone one inside a word, as in GREEN'S, stays in the text.
// Blanks made by X wait for something to follow them, but a blank that belongs to a value, as in
// "RIGHT ", is written.
TEST(Listing, TextsBlanksAndAlphaFields) {
  check({
      {"1X,'A B'", {}, " A B"},
      {"'IT''S'", {}, "IT'S"},
      {"' ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE',I3", {20},
       " ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE 20"},
      {"'A' , 'B' ,/,'C'", {}, "AB|C"},
      {"'A',5X,'B'", {}, "A     B"},
      {"'A',5X", {}, "A"},  // trailing blanks are not written
      {"5X,I3", {7}, "       7"},
      {"A6", {"LINEAR"}, "LINEAR"},
      {"A6", {"AB"}, "    AB"},
      {"A2", {"ABCD"}, "AB"},
      {"A", {"xyz"}, "xyz"},
      {"43X,'TYPE -',A6", {"RIGHT "}, "                                           TYPE -RIGHT "},
      {"A3", {5}, "***"},
  });
}

// A slash ends the current line and the end of the layout ends the last one, so five slashes make
// six empty lines.
TEST(Listing, SlashesAndEmptyLines) {
  check({
      {"", {}, ""},
      {"/", {}, "|"},
      {"/,/,/,/,/", {}, "|||||"},
      {"/,/,'A'", {}, "||A"},
      {"'A',/,'B'", {}, "A|B"},
      {"'A',/", {}, "A|"},
      {"'A',3X,/,'B'", {}, "A|B"},
      {"(/,/,/,32X,'- - - MATRIX TIMING - - -')", {}, "|||                                - - - MATRIX TIMING - - -"},
  });
}

// Literal text is still written up to the first field that finds no value, and everything after
// that field is dropped, as the closing SEC. of the timing line shows.
TEST(Listing, OutputStopsAtFirstFieldWithoutValue) {
  const char* timing = "24X,'FILL=',F9.3,' SEC.,  FACTOR=',F9.3,' SEC.'";
  check({
      {timing, {1.5, 0.25}, "                        FILL=    1.500 SEC.,  FACTOR=    0.250 SEC."},
      {timing, {1.5}, "                        FILL=    1.500 SEC.,  FACTOR="},
      {"I5,'X'", {}, ""},
      {"'A',5X,I3", {}, "A"},
      {"I2,/,'B',I2", {1}, " 1|B"},
      {"3I4", {1}, "   1"},
      {"2(I2,'x')", {1}, " 1x"},
  });
}

TEST(Listing, RepeatedAndNestedGroups) {
  check({
      {"2(I2,'x')", {1, 2}, " 1x 2x"},
      {"2(1X,2(I1))", {1, 2, 3, 4}, " 12 34"},
      {"3(4X,'- - ANGLES - -',6X,'GAIN',7X),/", {},
       "    - - ANGLES - -      GAIN           - - ANGLES - -      GAIN           - - ANGLES - -      GAIN|"},
      {"1X,'***** DATA CARD NO.',I3,3X,A2,1X,I3,3(1X,I5),6(1X,1P,E12.5)",
       {1000, "EX", 0, 1, 1, 0, 1.0, 0.0, -2.5, 0.0, 0.0, 0.0},
       " ***** DATA CARD NO.***   EX   0     1     1     0  1.00000E+00  0.00000E+00 -2.50000E+00  0.00000E+00"
       "  0.00000E+00  0.00000E+00"},
  });
}

// Leftover values start a new line at the last top-level group, so text before that group appears
// once. In the case with five values, the first pass takes 1, 2 and 3, and the second runs only
// the B group and the C after it. A layout without any field must end after one pass, or the
// restart would never finish.
TEST(Listing, ValuesBeyondTheLayoutRestartOnANewLine) {
  std::vector<LValue> v23;
  for (int i = 1; i <= 23; ++i) v23.push_back(i);
  check({
      {"10I5", v23,
       "    1    2    3    4    5    6    7    8    9   10|"
       "   11   12   13   14   15   16   17   18   19   20|"
       "   21   22   23"},
      {"2I3", {1, 2, 3}, "  1  2|  3"},
      // Restart at the last top-level group, not at the beginning.
      {"I2,/,1(1X,2I2)", {9, 1, 2, 3, 4, 5}, " 9|  1 2|  3 4|  5"},
      {"(I2,/,1(1X,2I2))", {9, 1, 2, 3, 4, 5}, " 9|  1 2|  3 4|  5"},
      {"'A',I2,2('B',I1),'C'", {1, 2, 3, 4, 5}, "A 1B2B3C|B4B5C"},
      {"'A'", {1, 2}, "A"},  // no field to take the values
  });
}

// Far from a half, the rounding must agree with the C library's correctly
// rounded conversion for every kind of double.
TEST(Listing, RoundingAgreesWithExactConversion) {
  // The fixed seed makes a failing value come back on every run.
  std::mt19937_64 gen(12345);
  std::uniform_int_distribution<int> dexp(-12, 12);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  for (int n = 0; n < 20000; ++n) {
    double x;
    // Even rounds take raw bit patterns, which reach the whole exponent range including denormals.
    // Odd rounds stay between about 1e-12 and 1e13, where the fixed field gets digits to round.
    if (n % 2 == 0) {
      std::uint64_t bits = gen();
      std::memcpy(&x, &bits, sizeof x);
      if (!std::isfinite(x) || x == 0) continue;
    } else {
      x = mant(gen) * std::pow(10.0, dexp(gen)) * (gen() % 2 ? 1 : -1);
    }
    char ref[64];
    // %.6E puts one digit before the point, as 1P,E15.6 does.
    std::snprintf(ref, sizeof ref, "%.6E", x);
    std::string want = ref;
    std::size_t e = want.find('E');
    // The count includes the E and the sign: "E+05" is 4 long and stays, "E+100" is 5 and becomes
    // "+100".
    if (want.size() - e > 4) want.erase(e, 1);  // three-digit exponents lose the E
    // The text has at most 13 characters, as in -1.234567E+05, so the subtraction cannot wrap
    // around.
    want = std::string(15 - want.size(), ' ') + want;
    EXPECT_EQ(format_layout("1P,E15.6", {x}), want + "\r\n") << x;
    // Below 1e12 a value needs at most 19 columns even after rounding up. Beyond the width,
    // snprintf would widen the field where the listing writes asterisks.
    if (std::fabs(x) < 1e12) {
      std::snprintf(ref, sizeof ref, "%20.4f", x);
      EXPECT_EQ(format_layout("F20.4", {x}), std::string(ref) + "\r\n") << x;
    }
  }
}
