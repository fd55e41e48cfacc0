// The numerical Green's function file: writing the factored structure for a
// later run.
#pragma once

// Writes the numerical Green's function file of the present factored matrix.
void gfout();
