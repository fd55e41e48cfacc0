// The numerical Green's function file: writing the factored structure for a
// later run and reading it back.
#pragma once

// Writes the numerical Green's function file of the present factored matrix.
void gfout();

// Reads the numerical Green's function file and restores the saved
// structure (GF card; print_flag nonzero lists the saved segment ends).
void gfil(int print_flag);
