// Excitation vectors.
#pragma once

#include <complex>

// Builds the excitation vector e for the excitation type and its six
// parameters p1..p6 (plane wave or current element; unused for voltage
// sources).
void etmns(double p1, double p2, double p3, double p4, double p5, double p6, int type,
           std::complex<double>* e);
