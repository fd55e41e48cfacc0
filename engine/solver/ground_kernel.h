// Sommerfeld/Norton ground correction of the wire field kernel: the
// interpolated or ground-wave field of a source segment's current terms at
// the observation point in the block incom, the Romberg integration along
// the segment, the bicubic interpolation in the grid of the block ggrid, the
// attenuation function and Norton's ground-wave fields.
#pragma once

#include <complex>

// Ground correction at the observation point for a current element at t
// along the source segment (grid interpolation), or for the whole segment
// (Norton formulas, t = 0): nine values, the x, y, z fields of the constant,
// sine and cosine terms.
void sflds(double t, std::complex<double>* e);

// Integral over t from a to b of the nine values of sflds into sum; dmin is
// the floor of the relative convergence test. An empty interval gives zeros;
// b < a stops the run.
void rom2(double a, double b, std::complex<double>* sum, double dmin);

// rom2 of another nine-value integrand.
void rom2_of(double a, double b, std::complex<double>* sum, double dmin,
             void (*field)(double t, std::complex<double>* e));

// The four grid functions erv, ezv, erh, eph at image distance x and
// elevation y (radians), interpolated bicubically in the cell of the grid
// around the point (a point beyond a region's last row or column is
// extrapolated with its last cell).
void intrp(double x, double y, std::complex<double>& f1, std::complex<double>& f2,
           std::complex<double>& f3, std::complex<double>& f4);

// What intrp keeps between calls: the region and cell of the last point and
// the cubic coefficients of that cell, for the grid loaded as generation
// `grid`. One per thread (see intrp_cache); the grid itself is only read.
struct intrp_state {
  int grid = -1;    // grid generation the cell belongs to
  int region = 0;   // 0: none yet
  double dx = 1.0, dy = 1.0, x0 = 0.0, y0 = 0.0;
  int nxm2 = 0, nym2 = 0, nxms = 0, nyms = 0;
  int ixs = 0, iys = 0, ixeg = -10, iyeg = -10;
  double xc = 0.0, yc = 0.0;
  std::complex<double> coef[4][4][4];  // [function][row][c0..c3]
};

// This thread's interpolation state.
intrp_state& intrp_cache();

// Marks the contents of ggrid as new (after the grid file is read or the
// block is restored), so that every thread's cached cell is dropped.
void grid_loaded();

// Attenuation function of the complex numerical distance p:
// 1 - sqrt(pi) z exp(z^2) erfc(z), z = j sqrt(p).
std::complex<double> fbar(std::complex<double> p);

// Norton ground-wave fields of the current element described in gwav: the
// radial and z fields of a vertical element, the radial, z and phi fields of
// a horizontal one.
void gwave(std::complex<double>& erv, std::complex<double>& ezv, std::complex<double>& erh,
           std::complex<double>& ezh, std::complex<double>& eph);
