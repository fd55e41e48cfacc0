// Electric field of one wire segment carrying the constant, sin(ks) and
// cos(ks) current terms: the thin-wire and extended thin-wire kernels, the
// current-element approximation at a distance, the ground image terms, the
// adaptive Romberg integration of the constant term and its convergence
// test. Lengths in wavelengths; the source is in dataj, the nine fields
// come back in dataj.
#pragma once

#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "listing.h"

// Wave number 2 pi per wavelength, as the field kernels take it.
constexpr double kernel_k = 6.283185308;

// Free-space impedance (376.73 held in single precision) and pi with its
// reciprocal, as the current-element approximation takes them.
constexpr double element_eta = 376.730010986328125;
constexpr double pi_far = 3.141592654;
constexpr double inv_pi_far = 0.31830988614222805;  // 1 / 3.141592654

// Moment sin(pi s) / pi of the cosine term of a segment of length s taken
// as a current element.
double element_cos_moment(double s);

// Axial and radial fields of the constant and cosine terms of a segment of
// length s taken as a current element (the sine term has none), at
// distance r, axial position zp and radial distance rho from its centre:
// E = exp(-j rk), T1 = eta cth E (1 - j/rk) / (rk r),
// T2 = eta sth E (1 + j (rk - 1/rk)) / (2 rk r), computed in reals.
inline void element_field(double s, double r, double zp, double rho, std::complex<double>& ezk,
                          std::complex<double>& erk, std::complex<double>& ezc,
                          std::complex<double>& erc) {
  const double rk = kernel_k * r;
  const double inv_r = 1.0 / r;
  const double cth = zp * inv_r, sth = rho * inv_r;
  const double cs = std::cos(rk), sn = std::sin(rk);
  const double inv_rk = 1.0 / rk;
  const double f0 = element_eta * inv_rk * inv_r;
  const double f1 = f0 * cth;
  const double f2 = 0.5 * f0 * sth;
  const double q = rk - inv_rk;
  const std::complex<double> t1(f1 * (cs - sn * inv_rk), f1 * (-cs * inv_rk - sn));
  const std::complex<double> t2(f2 * (cs + sn * q), f2 * (cs * q - sn));
  const std::complex<double> fz = cth * t1 - sth * t2;
  const std::complex<double> fr = cth * t2 + sth * t1;
  ezk = s * fz;
  erk = s * fr;
  const double f = element_cos_moment(s);
  ezc = f * fz;
  erc = f * fr;
}

// Field at (x, y, z) of the source segment in dataj; a is the radius of the
// observation segment (0 for a field point), nd is 0 exactly when the point
// lies on the source segment itself.
void efld(double x, double y, double z, double a, int nd);

// Thin-wire kernel of a filament of length s on the axis, at axial position
// z and radial distance rho from its centre: axial and radial field of the
// sine, cosine and constant terms.
void eksc(double s, double z, double rho, double k, int nd, std::complex<double>& ezs,
          std::complex<double>& ers, std::complex<double>& ezc, std::complex<double>& erc,
          std::complex<double>& ezk, std::complex<double>& erk);

// Extended thin-wire kernel of a source of radius b, with end codes c1 and
// c2 (2 takes the thin-wire terms at that end).
void ekscx(double b, double s, double z, double rho, double k, int nd, int c1, int c2,
           std::complex<double>& ezs, std::complex<double>& ers, std::complex<double>& ezc,
           std::complex<double>& erc, std::complex<double>& ezk, std::complex<double>& erk);

// Free-space Green's function g and its radial factor gp at axial offset zz
// and radial distance rho.
void gx(double zz, double rho, double k, std::complex<double>& g, std::complex<double>& gp);

// End terms of the extended kernel at axial offset zz, radius rho, second
// radius a (a2 = a squared); inside = 1 when the point lies within the
// source radius.
void gxx(double zz, double rho, double a, double a2, double k, int inside,
         std::complex<double>& ga, std::complex<double>& gad, std::complex<double>& gr,
         std::complex<double>& grd, std::complex<double>& gk, std::complex<double>& gkz);

// Integral of gf from z1 to z2 (k times length), as cosine part sr and sine
// part si; for nd = 0 the self term, integrated over the first half and
// doubled with the 1/r part in closed form.
void intx(double z1, double z2, double rhok, int nd, double& sr, double& si);

// Integrand of the constant term at t: cosine part fc and sine part fs.
void gf(double t, double& fc, double& fs);

// Relative differences dr and di of two complex estimates ar + j ai and
// br + j bi, the denominator floored at fmin.
void test(double ar, double br, double& dr, double ai, double bi, double& di, double fmin);

// Sets the extended-kernel end codes of source segment j in dataj: 1 a free
// end, 0 where the extended kernel continues into a collinear partner of the
// same radius (or a vertical segment on the ground), 2 elsewhere (junctions
// of three or more ends, bends, radius steps, patch joints).
void kernel_end_codes(int j);

// Writes a warning line of the field integrations to the listing (unit 3),
// or, while a collector is set, appends its text there instead: the block
// fill holds back the warnings of its column-by-column pass and writes them
// in the order of the element routines called source by source.
void kernel_warning(std::string_view layout, std::initializer_list<LValue> values);

// The collector of held-back warning lines (null: write at once); one per
// thread.
std::vector<std::string>*& kernel_warning_sink();

// One adaptive Romberg integration of the complex integrand f from z1 to
// ze, the scheme of intx: interval halving from whole steps, acceptance at
// a relative difference of 1e-4, at most 65536 steps per length (a warning
// line on the listing beyond), and step doubling after four easy steps.
std::complex<double> romberg(double z1, double ze, std::complex<double> (*f)(double));
