// Decimal text of a real with n significant digits (the two-stage rounding,
// plain and exponent forms) and the short texts built on it: FormatNum,
// IntToText, FormatRounded, NoBlanks.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numbers/decimal_digits.h"
#include "numbers/numbers.h"

// The 18-digit decimal mantissa of a finite x, exactly rounded (the C
// library's conversion is exact and breaks ties to the even digit).
Decimal18 ToDecimal18(Real x) {
  Decimal18 a{};
  a.negative = std::signbit(x);
  if (x == 0) return a;
  char buf[64];
  // "d.ddddddddddddddddde+XXXX": 18 significant digits.
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(x));
  int k = 0;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') a.digit[k++] = *p - '0';
  a.exp10 = std::atoi(p + 1);
  return a;
}

// Adds one unit at digit position last (0-based) and carries upward.
static void CarryUp(Decimal18& a, int last) {
  for (int i = last; i >= 0; --i) {
    if (++a.digit[i] < 10) return;
    a.digit[i] = 0;
  }
  // Carry out of the first digit: 1000... one decade higher.
  a.digit[0] = 1;
  a.exp10 += 1;
}

void RoundDigitsByTail(Decimal18& a, int keep) {
  if (keep >= 18) return;
  // Compare the tail d[keep..17] with one half of a unit at keep - 1.
  int cmp = 0;  // -1 below half, 0 exactly half, +1 above
  if (a.digit[keep] > 5) cmp = 1;
  else if (a.digit[keep] < 5) cmp = -1;
  else
    for (int i = keep + 1; i < 18; ++i)
      if (a.digit[i] != 0) { cmp = 1; break; }
  const int last = keep == 0 ? 0 : a.digit[keep - 1];
  const bool up = cmp > 0 || (cmp == 0 && last % 2 == 1);
  for (int i = keep; i < 18; ++i) a.digit[i] = 0;
  if (keep == 0) {
    // Result is either zero or one unit of 10^(exp10 + 1).
    if (up) { a.digit[0] = 1; a.exp10 += 1; }
    return;
  }
  if (up) CarryUp(a, keep - 1);
}

// Decimal text of x with n significant digits (n clamped to 1..18).
std::string DecimalText(Real x, int n) {
  if (n < 1) n = 1;
  if (n > 18) n = 18;
  if (std::isnan(x)) return " NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : " Inf";
  if (x == 0) return " 0";  // a negative zero too

  Decimal18 a = ToDecimal18(x);
  // Second stage: digit n+1 alone decides; 5 makes digit n even.
  if (n < 18) {
    const int next = a.digit[n];
    const bool up = next > 5 || (next == 5 && a.digit[n - 1] % 2 == 1);
    for (int i = n; i < 18; ++i) a.digit[i] = 0;
    if (up) CarryUp(a, n - 1);
  }
  int count = n;  // significant digits left after dropping trailing zeros
  while (count > 1 && a.digit[count - 1] == 0) --count;

  std::string text(1, x < 0 ? '-' : ' ');
  const int e = a.exp10;
  const int int_digits = e >= 0 ? e + 1 : 0;
  const int last_place = count - 1 - e;  // places after the point of the last digit
  if (int_digits <= n && last_place <= n) {
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) text += char('0' + (i < count ? a.digit[i] : 0));
      if (count > e + 1) {
        text += '.';
        for (int i = e + 1; i < count; ++i) text += char('0' + a.digit[i]);
      }
    } else {
      text += '.';
      text.append(static_cast<size_t>(-e - 1), '0');
      for (int i = 0; i < count; ++i) text += char('0' + a.digit[i]);
    }
    return text;
  }
  text += char('0' + a.digit[0]);
  if (count > 1) {
    text += '.';
    for (int i = 1; i < count; ++i) text += char('0' + a.digit[i]);
  }
  text += e < 0 ? "E-" : "E+";
  text += std::to_string(e < 0 ? -e : e);
  return text;
}

// The text with every blank removed.
std::string NoBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Decimal text of x with n significant digits, 0 or 18 and more (and, as the
// nearest sensible reading, a negative n) meaning 18; blanks removed.
std::string FormatNum(Real x, int16_t n) {
  const int digits = (n <= 0 || n >= 18) ? 18 : n;
  return NoBlanks(DecimalText(x, digits));
}

// Decimal text of a 16-bit integer without blanks.
std::string IntToText(int16_t n) { return NoBlanks(DecimalText16(n)); }

// x rounded to n decimals: "0." for zero or NaN; below 1 in magnitude a "0"
// (or "-0") is put before the rounded magnitude's text, whatever that text is.
std::string FormatRounded(Real x, int16_t n) {
  if (x == 0 || std::isnan(x)) return "0.";
  const std::string t = NoBlanks(DecimalText(Round(std::fabs(x), n)));
  if (std::fabs(x) < 1) return (x > 0 ? "0" : "-0") + t;
  return x < 0 ? "-" + t : t;
}
