// Magnetic field of one wire segment carrying the constant, sin(ks) and
// cos(ks) current terms, with its ground image: always azimuthal about the
// segment axis. Lengths in wavelengths; source in dataj, the nine fields
// come back in dataj.
#pragma once

#include <complex>

// Field at (x, y, z) of the source segment in dataj; a is the radius of the
// observation segment (0 for a patch centre or a field point).
void hsfld(double x, double y, double z, double a);

// Azimuthal field of a filament of length s at radial distance rho and
// axial position zp from its centre: constant, sine and cosine terms.
void hsflx(double s, double rho, double zp, std::complex<double>& hk, std::complex<double>& hs,
           std::complex<double>& hc);

// Integral of gh over [t1, t2] (k times length) times rhok / 2, as real part
// sr and imaginary part si.
void hfk(double t1, double t2, double rhok, double zk, double& sr, double& si);

// Integrand of the constant term at t: (1 + j r) exp(-j r) / r^3.
void gh(double t, double& fr, double& fi);
