// The number read from the start of a text (input-box answers, listings).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numbers/numbers.h"

// Skips leading blanks, tabs and line feeds, then reads the longest number
// of the form [sign] digits [. digits] [E|e [sign] digits] found there (at
// least one digit before or after the point); an exponent letter without
// digits after it is not part of the number. A text without digits gives 0.
// The value is converted exactly rounded, independent of the locale: the
// digits go to the converter without a point, the point folded into the
// exponent.
Real ReadNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false, point = false;
  int64_t fraction_digits = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number += c;
      if (point) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // Exponent, saturated far beyond the range of any real.
  constexpr int64_t kExponentCap = 1000000000;
  int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    size_t j = i + 1;
    bool minus = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
    const size_t first = j;
    int64_t value = 0;
    for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j)
      if (value < kExponentCap) value = value * 10 + (text[j] - '0');
    if (j > first) exponent = minus ? -value : value;
  }
  number += 'e';
  number += std::to_string(exponent - fraction_digits);
  return std::strtold(number.c_str(), nullptr);
}
