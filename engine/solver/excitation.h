// Excitation vectors and the currents of a solution.
#pragma once

#include <complex>

// Builds the excitation vector e for the excitation type and its six
// parameters p1..p6 (plane wave or current element; unused for voltage
// sources).
void etmns(double p1, double p2, double p3, double p4, double p5, double p6, int type,
           std::complex<double>* e);

// Adds the excitation of a current-slope-discontinuity source of the given
// voltage on segment `segment` to e and records it among the sources in use.
void qdsrc(int segment, std::complex<double> voltage, std::complex<double>* e);

// Turns the solved vector e into the segment current amplitudes of crnt
// (slope-source currents included) and rewrites e as the current at each
// segment centre followed by three rectangular components per patch.
void cabc(std::complex<double>* e);

// Current factor of a slope source of voltage v on segment s; leaves the
// components of the basis function centred on s, without its end-1 cap, in
// segj.
std::complex<double> slope_source_factor(int s, std::complex<double> v);
