// Element routines of the interaction-matrix fill. Each adds (wire sources)
// or assigns (patch sources) the coefficients of the source unknowns in a
// run of observation equations, in one of the storage modes:
//   mode 0  mat(r, x), leading dimension ld (observation index first)
//   mode 1  mat(x, r), leading dimension ld (the layout of the fill)
//   mode 2  as 1, but an unknown x above ld goes to aux(x - ld, r) with
//           leading dimension ldx (cmww, cmws only)
// r counts the observation equations of the call from 1, x is the unknown
// number; arrays are column-major and 1-based in these terms.
#pragma once

#include <complex>

// Makes wire segment j the source of dataj: length, radius, centre and
// direction.
void load_wire_source(int j);

// Makes the patch in slot s the source of dataj: area, centre and the two
// tangents (patch views).
void load_patch_source(int s);

// Wire source segment j at observation segments i1..i2 (electric field);
// the components of j are in segj (trio) with bf_segment turned into
// unknown numbers.
void cmww(int j, int i1, int i2, std::complex<double>* mat, int ld, std::complex<double>* aux,
          int ldx, int mode);

// Wire source segment j at patch equations i1..i2 (counted from 1,
// equations 2p-1 and 2p belonging to patch p; magnetic field).
void cmws(int j, int i1, int i2, std::complex<double>* mat, int ld, std::complex<double>* aux,
          int ldx, int mode);

// Patch sources j1..j2 at observation segments i1..i2 (electric field),
// with the patch-wire junction terms going to aux (leading dimension ld);
// off is taken from the segment number to form the junction row. A
// negative mode is the single-junction mode: j1 is then a segment of a
// loaded structure joined to a loaded patch.
void cmsw(int j1, int j2, int i1, int i2, std::complex<double>* mat, std::complex<double>* aux,
          int off, int ld, int mode);

// Patch sources j1..j2 at patch equations i1..i2 (magnetic field, with the
// self term); mode 0 or any other value (the layout of mode 1).
void cmss(int j1, int j2, int i1, int i2, std::complex<double>* mat, int ld, int mode);
