// Storage plan, LU factorisation and solution of the interaction matrix, and
// the decibel conversions.
//
// Matrices are column-major complex arrays with a leading dimension that may
// exceed the order; a submatrix is passed as the address of its first entry.
// Stored column j holds equation j (its entry i is the coefficient of unknown
// i), so the factorisation works on the transpose of the stored array and its
// row interchanges exchange equations. Pivot lists are 1-based in value and
// hold one entry per elimination step: entry r is the equation exchanged with
// equation r at step r.
#pragma once

#include <complex>

// Plans how the matrix of nrow section equations over ncol unknowns is held
// (storage words, reserve words held back, symmetry kind) and builds the
// symmetry transform; writes matpar and sym_transform, may stop the run.
void fblock(int nrow, int ncol, long long storage, long long reserve, int symmetry_kind);

// Replaces the n by n matrix a (leading dimension ndim) by its LU factors and
// fills pivots[0..n-1]; a squared pivot magnitude below 1.0E-10 is reported
// on the listing and the factorisation goes on.
void factr(int n, std::complex<double>* a, int* pivots, int ndim);

// Solves in place with the factors of factr: b[0..n-1] becomes the solution.
void solve(int n, const std::complex<double>* a, const int* pivots, std::complex<double>* b,
           int ndim);

// Solves in place for n_rhs right-hand sides, the columns of b (leading
// dimension ldb); each column gets exactly the result of solve.
void solve_columns(int n, const std::complex<double>* a, const int* pivots,
                   std::complex<double>* b, int ldb, int n_rhs, int ndim);

// Factors the whole interaction matrix (nrow section equations, ncol
// unknowns) as the storage plan says, one symmetric mode at a time.
void factrs(int nrow, int ncol, std::complex<double>* a, int* pivots, int* work, int u11,
            int u12, int u13, int u14);

// Solves with the factored interaction matrix for n_rhs right-hand sides b
// (leading dimension neq), transforming to and from the symmetric modes;
// ns, n, ms, m are the segments and patches of one section and of the whole
// structure, f1 and f2 the scratch units of out-of-core factors.
void solves(std::complex<double>* a, const int* pivots, std::complex<double>* b, int neq,
            int n_rhs, int ns, int n, int ms, int m, int f1, int f2);

// 10*log10(x), or the floor -999.99 for x below 1.0E-20.
double db10(double x);

// 20*log10(x), or the floor -999.99 for x below 1.0E-20.
double db20(double x);
