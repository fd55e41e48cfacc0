// Storage plan and factorisation of the partitioned matrix of a structure
// read from a numerical Green's function file.
#pragma once

#include <complex>

// Plans the partitions B, C, D and the work area for neq loaded and neq2 new
// unknowns in a store of `storage` complex words; sets their 1-based start
// indices, the partition members of matpar and ngf_case.
void fbngf(int neq, int neq2, long long storage, int& sb, int& sc, int& sd, int& sw);

// Forms and factors the Schur complement of the partitioned system: a the
// saved factors, b, c, d, w the partitions and the work area; pivots and rx
// the pivot rows and interchanges; ns, nold, ms, mold the segments and
// patches of one section and of the loaded part; neq, neq2 the unknowns.
void facgf(std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           std::complex<double>* d, std::complex<double>* w, int* pivots, int* rx, int ns,
           int nold, int ms, int mold, int neq, int neq2);
