// Block updates used by the blocked LU factorisation: the matrix product
// update C := C - A*B of row-major complex blocks, with a vector path chosen
// at run time. Every path forms each entry of C with the same operations in
// the same order, so all paths give identical bits.
#pragma once

#include <complex>

// C(m x n) := C - A(m x k) * B(k x n); all three row-major with the given
// leading dimensions (in complex words). The blocks must not overlap C.
void block_update(int m, int n, int k, const std::complex<double>* a, int lda,
                  const std::complex<double>* b, int ldb, std::complex<double>* c, int ldc);

// The same update through one particular path (tests compare them).
void block_update_portable(int m, int n, int k, const std::complex<double>* a, int lda,
                           const std::complex<double>* b, int ldb, std::complex<double>* c,
                           int ldc);
// Runs the 256-bit path; false (nothing done) when the processor lacks it.
bool block_update_wide(int m, int n, int k, const std::complex<double>* a, int lda,
                       const std::complex<double>* b, int ldb, std::complex<double>* c, int ldc);
