// Coupling between segment pairs: the admittances of the CP ports recorded
// excitation by excitation, and the isolation table of every pair.
#pragma once

#include <complex>

// Records the admittances of the next CP port when the present excitation
// (solution e, 1-based entries from e[0]) drives it alone; prints the
// isolation table once the last port is recorded.
void couple(const std::complex<double>* e, double wavelength);

// Maximum coupling of a pair of ports with driving-point admittances y11,
// y22 and mean transfer admittance y12: the ratio r of the isolation
// formula, the coupling c (a power ratio), and the load impedance zl at the
// second port and input impedance zin at the first that give it. False
// (c, zl, zin not set) when r is not between 0 and 1.
bool max_coupling(std::complex<double> y11, std::complex<double> y22, std::complex<double> y12,
                  double& r, double& c, std::complex<double>& zl, std::complex<double>& zin);
