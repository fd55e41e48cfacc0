// Radiation patterns and the far-zone and near-ground fields they use.
#pragma once

#include <complex>

// Computes and prints the requested radiation pattern.
void rdpat();

// Far-zone field of the present currents in direction (theta, phi)
// (radians), times the distance in wavelengths: E-theta and E-phi.
void ffld(double theta, double phi, std::complex<double>& eth, std::complex<double>& eph);

// Far-zone field of all patches along the direction cosines (rx, ry, rz);
// currents holds three rectangular components per patch.
void fflds(double rx, double ry, double rz, const std::complex<double>* currents,
           std::complex<double>& ex, std::complex<double>& ey, std::complex<double>& ez);

// Field at horizontal distance rho and height z (wavelengths) in direction
// phi (radians) over a ground of the given ratio and term count, including
// the propagation factor and, near a lossy ground, the surface wave.
void gfld(double rho, double phi, double z, std::complex<double>& eth,
          std::complex<double>& eph, std::complex<double>& erd, std::complex<double> ratio,
          int terms);
