// Small utilities of the engine used across the run control and the solver:
// the clock, the phase angle and the overflow-free magnitude of a complex
// number and the two-argument arctangent.
#pragma once

#include <complex>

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

// Magnitude of z without overflow: the larger absolute part times
// sqrt(1 + (smaller/larger)^2), 0 when both parts are 0.
double safe_abs(std::complex<double> z);
