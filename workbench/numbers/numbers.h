// Number rules of the workbench: extended-precision reals, the conversions of
// a real to an integer, integer division, the power rule, the guarded
// elementary functions, rounding to decimals, decimal text, reading a number
// from a text and the number masks of the report and the data files.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>
#include <initializer_list>

// Every real of the workbench: 80-bit extended precision, 64-bit mantissa.
using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "the workbench needs long double with a 64-bit mantissa");

// A real stored into an integer: nearest, ties to even. NaN or a value out of
// the integer's range gives the most negative value of that width.
int16_t ToInt16(Real x);
int32_t ToInt32(Real x);
int64_t ToInt64(Real x);

// Nearest integer value, ties to even, as a real (NaN and infinities pass).
Real RoundHalfEven(Real x);

// a \ b: both operands rounded to integers (ties to even), quotient truncated
// toward zero.
int64_t IntDiv(Real a, Real b);

// x^y under the power rule (repeated squaring for integral |y| < 65536).
Real Power(Real x, Real y);

// Guarded elementary functions.
Real Ln(Real x);     // 0 for x <= 0, infinite or NaN x
Real Exp(Real x);    // 0 for an infinite or NaN argument
Real Sqrt(Real x);   // a negative value is returned unchanged
Real Floor(Real x);

// ROUND(x, n): nearest integer to x*10^n (ties to even) divided by 10^n;
// n above 18 counts as 18.
Real Round(Real x, int n);

// Decimal text of x with n significant digits (1..18): leading blank for zero
// or a positive value, minus sign for a negative one. Integers: n = 7 for a
// 16-bit integer, n = 15 for a 32-bit integer.
std::string DecimalText(Real x, int n = 15);
inline std::string DecimalText16(int16_t v) { return DecimalText(static_cast<Real>(v), 7); }
inline std::string DecimalText32(int32_t v) { return DecimalText(static_cast<Real>(v), 15); }

// The text with every blank removed.
std::string NoBlanks(std::string_view text);

// Short text of x with n significant digits (n = 0 or n >= 18: 18 digits),
// every blank removed: 30 -> "30", 0.5 -> ".5", 100 with n = 2 -> "1E+2".
std::string FormatNum(Real x, int16_t n);

// Decimal text of a 16-bit integer without blanks ("-3", "12").
std::string IntToText(int16_t n);

// Text of x rounded to n decimals for plot labels: "0." for zero or NaN, a
// "0" (or "-0") before the point of a value below 1 in magnitude.
std::string FormatRounded(Real x, int16_t n);

// Number read from a text: leading blanks, tabs and line feeds skipped, then
// sign, digits, one point, exponent; the rest ignored; no digits gives 0.
Real ReadNumber(std::string_view text);

// One value handed to a number mask: a real or a text. A text value refers to
// the caller's characters, which must stay alive until the mask is applied.
struct MaskValue {
  bool is_text;
  Real number;
  std::string_view text;
  MaskValue(Real v) : is_text(false), number(v), text() {}
  MaskValue(double v) : is_text(false), number(v), text() {}
  MaskValue(int v) : is_text(false), number(v), text() {}
  MaskValue(long v) : is_text(false), number(static_cast<Real>(v)), text() {}
  MaskValue(long long v) : is_text(false), number(static_cast<Real>(v)), text() {}
  MaskValue(const char* t) : is_text(true), number(0), text(t) {}
  MaskValue(std::string_view t) : is_text(true), number(0), text(t) {}
  MaskValue(const std::string& t) : is_text(true), number(0), text(t) {}
};

// The values written under a number mask ("#", ".", "^^^^", text fields
// "\  \", "_" escapes), restarting the mask when the values outrun it.
std::string ApplyMask(std::string_view mask, std::initializer_list<MaskValue> values);
// The same for a list of values built at run time.
std::string ApplyMask(std::string_view mask, const std::vector<MaskValue>& values);
