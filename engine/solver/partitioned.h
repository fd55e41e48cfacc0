// Storage plan and factorisation of the partitioned matrix of a structure
// read from a numerical Green's function file.
#pragma once

#include <complex>

#include "blocks.h"

// Plans the partitions B, C, D and the work area for neq loaded and neq2 new
// unknowns in a store of `storage` complex words; sets their 1-based start
// indices, the partition members of matpar and ngf_case.
void fbngf(int neq, int neq2, long long storage, int& sb, int& sc, int& sd, int& sw);

// Turns the row blocks of B on unit 14 into column blocks on unit 16, with
// the storage at b (neq rows) and c (a row block, leading dimension b_rows).
void reblk(std::complex<double>* b, std::complex<double>* c, int neq, int b_rows, int neq2);

// Forms and factors the Schur complement of the partitioned system: a the
// saved factors, b, c, d, w the partitions and the work area; pivots and rx
// the pivot rows and interchanges; ns, nold, ms, mold the segments and
// patches of one section and of the loaded part; neq, neq2 the unknowns.
void facgf(std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           std::complex<double>* d, std::complex<double>* w, int* pivots, int* rx, int ns,
           int nold, int ms, int mold, int neq, int neq2);

// Puts the column blocks of the Schur complement in place of the saved
// matrix's block plan (and case 3), so that the out-of-core routines factor
// and solve it; returns the plan to put back with restore_plan.
matpar_block use_schur_blocks();
void restore_plan(const matpar_block& held);

// Columns in block i (1-based) of the column blocks of the new equations
// and new unknowns.
int ngf_block_columns(int i);
