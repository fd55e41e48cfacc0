// Solution of the moment equations for one excitation vector, through the
// bordered system of a loaded structure when it has new unknowns.
#pragma once

#include <complex>

// Solves for the excitation b in place: a the factored matrix store, b_part,
// c_part, d_part the partitions of a loaded structure, pivots the pivot
// rows; ns, nold, n the segments of one section, of the loaded part and in
// all, ms, mold, m the patches likewise; neq and neq2 the loaded and new
// unknowns; the last argument is not used.
void solgf(std::complex<double>* a, std::complex<double>* b_part, std::complex<double>* c_part,
           std::complex<double>* d_part, std::complex<double>* b, int* pivots, int ns,
           int nold, int n, int ms, int mold, int m, int neq, int neq2, int unused);
