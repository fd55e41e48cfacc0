// Coupling between segment pairs.
#pragma once

#include <complex>

// Collects the coupling data of the present excitation from the currents e.
void couple(const std::complex<double>* e, double wavelength);
