// The ground-field functions of the Sommerfeld grid: for a unit current
// element (1 A times 1 wavelength) above a ground of complex relative
// permittivity eps, the exact reflected field (Sommerfeld integrals) less the
// quasi-static image field that the engine adds itself, times R exp(+jkR).
// R is the length of the path from the image of the element to the
// observation point and theta its elevation above the ground plane
// (Z = z + h = R sin theta, rho = R cos theta); lengths in wavelengths,
// k = 2 pi, fields in the units of the engine's wire kernel.
#pragma once

#include <array>
#include <complex>
#include <functional>

using cplx = std::complex<double>;

// Wave number and the kernel's field constant eta / (8 pi^2), as the engine
// takes them.
constexpr double grid_k = 6.283185308;
constexpr double grid_field_constant = 4.771341189;

// The four functions at one point: the radial and z fields of a vertical
// element (erv, ezv), the radial field of a horizontal element along the
// radial direction (erh), and the phi field of an element along x seen at
// phi = 90 degrees (eph).
struct ground_functions {
  cplx erv, ezv, erh, eph;
};

// Knobs of the integration, for checking that the result does not depend on
// them. tail_start: the asymptotic tail begins at tail_start times the
// larger of k and |k sqrt(eps)|. split_path: the [k, tail] part is taken
// with the hyperbolic substitution only up to 2k and directly beyond it.
struct integration_options {
  double tail_start = 3.0;
  bool split_path = false;
  double tolerance = 1e-11;  // relative to the size of the closed-form part
};

// The four functions at (r, theta), theta in radians; r = 0 gives the limits
// along the direction theta.
ground_functions sommerfeld_values(cplx eps, double r, double theta,
                                const integration_options& opt = {});

// One point of the integration variable: lambda, gamma1 = sqrt(lambda^2 -
// k^2) on the proper branch, and the weights dlambda (w0) and dlambda /
// gamma1 (w1) of the substitution in use (both finite at lambda = k).
struct lambda_point {
  double lambda;
  cplx gamma1;
  double w0;
  cplx w1;
};

using four_values = std::array<cplx, 4>;
using lambda_integrand = std::function<void(const lambda_point&, four_values&)>;

// Integral over lambda from 0 to infinity of four integrands along the real
// axis: lambda = k sin(phi) on [0, k], lambda = k cosh(u) beyond, a break at
// Re(k2), half-period panels of pi / rho in the tail summed with an
// epsilon extrapolation. rho and z set the panel widths of the oscillation
// and the decay; scale is the size against which the tolerance is taken.
four_values sommerfeld_integral(const lambda_integrand& f, double rho, double z, cplx k2,
                                double scale, const integration_options& opt);
