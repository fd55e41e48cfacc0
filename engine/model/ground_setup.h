// The ground of the present frequency: the antenna-environment block of the
// listing, the complex permittivity and reflection inputs of a finite ground,
// the radial-wire screen, and the one-time read of the Sommerfeld grid file.
#pragma once

#include <complex>

#include "blocks.h"

// Complex relative permittivity of a ground of relative dielectric constant
// eps and conductivity sigma (S/m) at the wavelength (metres).
std::complex<double> ground_permittivity(double eps, double sigma, double wavelength);

// Writes the antenna-environment block and sets the ground members of gnd
// and gwav for the present wavelength; reads the grid file at the first
// Sommerfeld frequency. Stops the run on a missing or bad grid file and on a
// grid made for another permittivity.
void ground_setup();

// True when a grid read from the file is usable: point counts within the
// array dimensions and of at least the four points of an interpolation
// cell, positive finite steps, finite origins, a finite permittivity and
// finite values at every point of the three regions.
bool grid_record_valid(const ggrid_block& grid);
