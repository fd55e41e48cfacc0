// Fill of the interaction matrix.
#pragma once

#include <complex>

// Fills the matrix of nu unknowns into mat (in core or on scratch unit 11);
// khd the KH distance in wavelengths, ekf the extended-kernel switch.
void cmset(int nu, std::complex<double>* mat, double khd, int ekf);
