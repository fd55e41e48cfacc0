// Small integral powers x^2, x^4 and x^6 of the objectives, computed as the
// workbench's power rule computes them (repeated squaring of |x| from the
// lowest bit upward; an even power of a negative x is positive) and therefore
// equal to Power(x, n) for every x, zeros, infinities and NaN included, without
// its general case analysis.
#pragma once

#include "numbers/numbers.h"

// x^2 = |x| |x|.
inline Real Pow2(Real x) { return x * x; }

// x^4 = (x^2)^2.
inline Real Pow4(Real x) {
  const Real s = x * x;
  return s * s;
}

// x^6 = x^2 (x^2)^2, the product order of the repeated squaring.
inline Real Pow6(Real x) {
  const Real s = x * x;
  return s * (s * s);
}
