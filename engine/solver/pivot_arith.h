// The complex arithmetic of the factorisations and solutions, in core and
// out of core: the squared magnitude that chooses a pivot, the plain product,
// the reciprocal of a pivot and the small-pivot warning.
#pragma once

#include <complex>

// Squared pivot magnitude below which the warning is written.
constexpr double small_pivot = 1.0E-10;

// Squared magnitude re^2 + im^2.
inline double sq_mag(std::complex<double> z) {
  return z.real() * z.real() + z.imag() * z.imag();
}

// Plain complex product (no special handling of infinities).
inline std::complex<double> mul(std::complex<double> a, std::complex<double> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Reciprocal (re, -im)/(re^2 + im^2); non-finite for a zero value.
inline std::complex<double> recip(std::complex<double> z) {
  const double s = sq_mag(z);
  return {z.real() / s, -z.imag() / s};
}

// Writes the small-pivot warning for pivot index r (1-based) and squared
// magnitude m to the listing.
void warn_pivot(int r, double m);
