// Near electric and magnetic fields of the present currents on a grid of
// points, with their listing table and plot records.
#pragma once

#include <complex>

// Computes the NE or NH request at every point of its grid (rectangular or
// spherical), prints the table and writes the plot records.
void nfpat();

// Electric field at (x, y, z) (wavelengths) of every segment and patch
// current of the present solution.
void nefld(double x, double y, double z, std::complex<double>& ex, std::complex<double>& ey,
           std::complex<double>& ez);

// Magnetic field at (x, y, z) (wavelengths) of every segment and patch
// current; over the Sommerfeld ground it is the curl of the electric field.
void nhfld(double x, double y, double z, std::complex<double>& hx, std::complex<double>& hy,
           std::complex<double>& hz);

// Magnetic field at (x, y, z) as the curl of nefld by central differences
// of 0.001 wavelengths.
void nhcurl(double x, double y, double z, std::complex<double>& hx, std::complex<double>& hy,
            std::complex<double>& hz);
