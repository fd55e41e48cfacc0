// Network and transmission-line solution and the antenna input parameters.
#pragma once

#include <complex>

// Solves the structure with its networks for the excitation in e; a the
// matrix store, b, c, d the partitions of a loaded structure, pivots the
// pivot rows. e becomes the segment currents and patch current components.
void netwk(std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           std::complex<double>* d, int* pivots, std::complex<double>* e);
