// Fill of the matrix partitions that couple new wires to a structure read
// from a numerical Green's function file.
#pragma once

#include <complex>

// Fills the partitions b (leading dimension ldb), c and d for nold loaded and
// nnew new unknowns; khd the KH distance, ekf the extended-kernel switch.
void cmngf(std::complex<double>* b, std::complex<double>* c, std::complex<double>* d, int ldb,
           int nold, int nnew, double khd, int ekf);
