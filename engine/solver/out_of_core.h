// Factorisation and solution of a matrix held in column blocks on the scratch
// units 11 to 16, with at most two blocks in storage at once, and the block
// copier that writes and reads one block as one framed record.
//
// n is the order of the matrix, its blocks are described by the sym_ members
// of matpar (sym_block_count blocks of sym_block_columns stored columns, the
// last sym_last_block_columns wide; every block is a full-length record on
// file). Each stored column is one equation; the elimination runs along the
// stored columns, so the factors are those of the transpose of the matrix that
// the in-core factorisation factors. After the factorisation stored column c
// (pivot index p = c) holds the eliminated values in rows 1..p-1, the pivot in
// row p and the multipliers in rows p+1..n. Interchange vectors hold, for step
// k, the row exchanged with row k (1-based values).
#pragma once

#include <complex>

// Factors n_sec mode matrices of order n whose blocks are read from unit u1,
// mode after mode; the factored blocks go to u2 (mode after mode, block 1 to
// the last), u3 and u4 are work files. Fills rx (n entries per mode) and
// writes the factorisation time to the listing. a is the two-block buffer.
void facio(std::complex<double>* a, int n, int n_sec, int* rx, int u1, int u2, int u3, int u4);

// Eliminates block q2 (second half of the buffer) by block q1 (first half);
// when q2 follows q1 the columns of q2 also choose their pivots (and, for
// blocks 1 and 2, the columns of block 1 too). rxk is this mode's part.
void lfactr(std::complex<double>* a, int n, int q1, int q2, int* rxk);

// From the factored blocks on f1 writes the factors in solution order to f2
// (blocks forwards) and to f3 (blocks of each mode in reverse order), and
// builds the permutation perm from the interchanges rx.
void lunscr(std::complex<double>* a, int n, int n_sec, int* perm, const int* rx, int f1, int f2,
            int f3);

// Solves one mode for n_rhs right-hand sides b (leading dimension ld) in
// place, reading the forward blocks from f1 and the reversed blocks from f2
// at their present positions.
void ltsolv(std::complex<double>* a, int n, const int* perm, std::complex<double>* b, int ld,
            int n_rhs, int f1, int f2);

// Writes the complex elements (i1+1)/2 to (i2+1)/2 of array (i1, i2 count
// 8-byte words) to unit as one record; nblks and tag are not used.
void blckot(const std::complex<double>* array, int unit, int i1, int i2, int nblks, int tag);

// Reads nblks records of unit into the same elements. A record of another
// length, or the end of the file, writes a listing line naming the unit and
// the tag of the caller and stops the run.
void blckin(std::complex<double>* array, int unit, int i1, int i2, int nblks, int tag);

// Writes rows 1..rows of columns 1..cols of the array a (leading dimension
// ld) as one record of rows*cols values; when rows < ld the columns are first
// packed together in place, so a no longer holds its layout afterwards.
void write_rows(int unit, std::complex<double>* a, int ld, int rows, int cols);

// Reads one record of rows*cols values into rows 1..rows of columns 1..cols
// of a (leading dimension ld); checked as blckin checks, with its tag.
void read_rows(int unit, std::complex<double>* a, int ld, int rows, int cols, int tag);
