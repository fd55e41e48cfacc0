// Sommerfeld/Norton ground correction of the wire field kernel: the
// interpolated or ground-wave field of a source segment's current terms at
// the observation point in the block incom.
#pragma once

#include <complex>

// Ground correction at the observation point for a current element at t
// along the source segment (grid interpolation), or for the whole segment
// (Norton formulas, t = 0): nine values, the x, y, z fields of the constant,
// sine and cosine terms.
void sflds(double t, std::complex<double>* e);

// Integral over t from a to b of the nine values of sflds into sum; dmin is
// the floor of the relative convergence test.
void rom2(double a, double b, std::complex<double>* sum, double dmin);
