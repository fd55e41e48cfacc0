// Small utilities of the engine used across the run control and the solver:
// the clock, the phase angle and the overflow-free magnitude of a complex
// number, the two-argument arctangent, and the stop of a run whose result
// is not finite.
#pragma once

#include <cmath>
#include <complex>
#include <initializer_list>
#include <string_view>

// t := seconds since local midnight, in whole hundredths of a second.
void second(double& t);

// Seconds from clock reading t0 to a later reading t1 of `second`; a
// difference that crosses midnight adds one day instead of going negative.
double elapsed_seconds(double t0, double t1);

// Phase of z in degrees.
double cang(std::complex<double> z);

// Magnitude of z without overflow: the larger absolute part times
// sqrt(1 + (smaller/larger)^2), 0 when both parts are 0.
double safe_abs(std::complex<double> z);

// Arctangent of y/x in the quadrant of (x, y), radians; 0 when both are 0.
double atgn2(double y, double x);

// Whether a complex value, or every one of a row's reals, is a finite
// number (neither infinite nor NaN).
inline bool is_finite(std::complex<double> z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag());
}
bool all_finite(std::initializer_list<double> values);

// Ends a run whose result came out not finite, before it is printed: the
// line " ERROR - <what> NOT FINITE AT FREQUENCY = <f> MHZ" in the listing
// and the same text on the console, then status 1. `what` names the result
// with its verb: "CURRENTS ARE", "NEAR FIELD IS"; f is the present frequency
// unless the result belongs to another one. A listing row of NaN or Inf
// never stands in for a result.
[[noreturn]] void not_finite_stop(std::string_view what);
[[noreturn]] void not_finite_stop(std::string_view what, double frequency_mhz);
