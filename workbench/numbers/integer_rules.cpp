// Conversions of a real to an integer (nearest, ties to even, with the most
// negative value for NaN or a value out of range), the integer division a \ b
// and ROUND(x, n), the rounding of a real to n decimals.
#include <cmath>

#include "numbers/numbers.h"

namespace {

// Smallest magnitude from which every long double is an integer (2^63).
constexpr Real kAllIntegral = 9223372036854775808.0L;

// Nearest integer of x as a 64-bit integer when it lies in [lo, hi],
// otherwise lo, which is then the most negative value of the target width.
int64_t RoundToRange(Real x, int64_t lo, int64_t hi) {
  const Real r = RoundHalfEven(x);
  if (std::isnan(r)) return lo;
  // lo and hi of 16 and 32 bits are exact reals; for 64 bits hi + 1 = 2^63 is.
  if (r < static_cast<Real>(lo)) return lo;
  if (hi == INT64_MAX ? r >= kAllIntegral : r > static_cast<Real>(hi)) return lo;
  return static_cast<int64_t>(r);  // r is integral and in range: exact
}

}  // namespace

// Nearest integer value of x, ties to even; a zero keeps the sign of x.
Real RoundHalfEven(Real x) {
  if (!std::isfinite(x) || std::fabs(x) >= kAllIntegral) return x;
  Real r = std::floor(x);
  const Real frac = x - r;  // exact: x and r share the integer bits
  if (frac > 0.5L || (frac == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  if (r == 0) return std::copysign(0.0L, x);
  return r;
}

// x stored into a 16-bit integer.
int16_t ToInt16(Real x) {
  return static_cast<int16_t>(RoundToRange(x, INT16_MIN, INT16_MAX));
}

// x stored into a 32-bit integer.
int32_t ToInt32(Real x) {
  return static_cast<int32_t>(RoundToRange(x, INT32_MIN, INT32_MAX));
}

// x stored into a 64-bit integer.
int64_t ToInt64(Real x) { return RoundToRange(x, INT64_MIN, INT64_MAX); }

// a \ b: operands stored into 64-bit integers, quotient truncated toward zero.
// A zero divisor, or a quotient out of range, gives the most negative value.
int64_t IntDiv(Real a, Real b) {
  const int64_t ia = ToInt64(a);
  const int64_t ib = ToInt64(b);
  if (ib == 0) return INT64_MIN;
  if (ia == INT64_MIN && ib == -1) return INT64_MIN;
  return ia / ib;
}

// ROUND(x, n): nearest integer to x * 10^n, ties to even, divided by 10^n.
// n above 18 counts as 18 and n below 0 as 0; 10^n is exact for n <= 27.
Real Round(Real x, int n) {
  if (n > 18) n = 18;
  if (n < 0) n = 0;
  Real scale = 1;
  for (int i = 0; i < n; ++i) scale *= 10;
  return RoundHalfEven(x * scale) / scale;
}
