// The power rule x^y and the guarded elementary functions ln, exp, sqrt and
// floor of the workbench, all in extended precision.
#include <cmath>

#include "numbers/numbers.h"

// x^y. y = 0 gives 1; x = 0 gives 0 for y > 0 and NaN for y < 0; a negative x
// takes y rounded to an integer (ties to even) and the sign of its parity.
// An integral y with |y| < 65536 is computed by binary right-to-left
// square-and-multiply: starting from result 1 and base |x|, for each bit of
// |y| from the lowest upward, result *= base when the bit is set, then
// base *= base while higher bits remain; a negative y takes 1 / result at the
// end. Any other y gives exp(y ln |x|).
Real Power(Real x, Real y) {
  if (y == 0) return 1;
  if (x == 0) {
    if (y > 0) return 0;
    if (y < 0) return std::numeric_limits<Real>::quiet_NaN();
    return y;  // NaN exponent
  }
  bool negative = false;
  if (x < 0) {
    y = RoundHalfEven(y);
    if (y == 0) return 1;
    // Parity of y; every real of magnitude 2^64 or more is even.
    negative = std::isfinite(y) && std::fmod(y, 2.0L) != 0;
  }
  const Real base0 = std::fabs(x);
  Real result;
  if (y == std::floor(y) && std::fabs(y) < 65536) {
    unsigned bits = static_cast<unsigned>(std::fabs(y));  // exact: integral, < 65536
    Real base = base0;
    result = 1;
    while (bits != 0) {
      if (bits & 1u) result *= base;
      bits >>= 1;
      if (bits != 0) base *= base;
    }
    if (y < 0) result = 1 / result;
  } else {
    result = std::exp(y * std::log(base0));
  }
  return negative ? -result : result;
}

// ln x; 0 for x <= 0 and for an infinite or NaN x.
Real Ln(Real x) {
  if (!(x > 0) || std::isinf(x)) return 0;
  return std::log(x);
}

// exp x; 0 for an infinite or NaN x.
Real Exp(Real x) {
  if (!std::isfinite(x)) return 0;
  return std::exp(x);
}

// Square root of x; a negative x is returned unchanged.
Real Sqrt(Real x) {
  if (x < 0) return x;
  return std::sqrt(x);
}

// Largest integral value not above x.
Real Floor(Real x) { return std::floor(x); }
