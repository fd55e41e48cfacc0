// Fields of a surface patch treated as a current element at its centre
// (current density times area), for unit current densities along its first
// and its second tangent: the magnetic field with its ground image, the
// electric field of the direct or image element, and the electric field of
// a wire-joined patch integrated over its four sub-patches. The source
// patch is in dataj (patch views); results in the constant-term fields
// (first tangent) and sine-term fields (second tangent).
#pragma once

#include <complex>

// Magnetic field at (x, y, z), direct plus (over a ground) image.
void hintg(double x, double y, double z);

// Electric field at (x, y, z) of the element selected by patch_image (1
// direct, 2 image).
void unere(double x, double y, double z);

// Electric field along direction (dx, dy, dz) at (x, y, z) of the patch
// that a wire joins, the source being its first sub-patch: e[0..3] of the
// four sub-patch currents along the first tangent, e[4..7] along the
// second, e[8] of the junction current.
void pcint(double x, double y, double z, double dx, double dy, double dz,
           std::complex<double>* e);
