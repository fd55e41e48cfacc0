// The Sommerfeld grid file "GRIDEX.ZOR": the three regions of the grid, the
// permittivity of the run it is made for, and the one framed record that
// the engine reads into its grid block byte for byte.
#pragma once

#include <string>

#include "sommerfeld_integrals.h"

// Points of the three regions (distance, angle); the arrays of the record
// have exactly these dimensions.
constexpr int region_nx[3] = {11, 17, 9};
constexpr int region_ny[3] = {10, 5, 8};

// The grid block in the order of the record: the four functions of each
// region indexed (distance, angle, function) with the distance fastest, the
// permittivity, the steps and origins of each region, the point counts.
struct sommerfeld_grid {
  cplx region1[4][10][11];
  cplx region2[4][5][17];
  cplx region3[4][8][9];
  cplx eps;
  double dx[3], dy[3], x0[3], y0[3];
  int nx[3], ny[3];
};

// Data bytes of the record.
constexpr int grid_record_bytes = 17224;
static_assert(sizeof(sommerfeld_grid) == grid_record_bytes, "the record is the block");

// Complex relative permittivity as the engine forms it for a ground of
// relative dielectric constant epsr and conductivity sigma (S/m) at the
// frequency mhz: the wavelength 299.8/mhz and the factor 59.96, both in
// single precision widened; a negative sigma is the imaginary part itself.
cplx run_permittivity(double epsr, double sigma, double mhz);

// Value of region r (0..2) at point (i, j) (0-based) of function f (0..3).
cplx& region_value(sommerfeld_grid& g, int r, int i, int j, int f);

// Distance and angle (radians) of point (i, j) of region r, as the engine
// places it: x0 + i dx, y0 + j dy.
double region_distance(const sommerfeld_grid& g, int r, int i);
double region_angle(const sommerfeld_grid& g, int r, int j);

// The grid for the permittivity eps: the layout of the three regions and
// the four functions at every point (computed on up to `threads` threads).
void make_grid(cplx eps, sommerfeld_grid& g, int threads = 1,
               const integration_options& opt = {});

// Whether every real of the grid (values, permittivity, steps, origins) is
// a finite number.
bool grid_values_finite(const sommerfeld_grid& g);

// Writes the grid as one framed record (length word, data, length word) to a
// new file beside path that then replaces path, with the permission bits of
// the file it replaces. False when the file cannot be written whole (errno
// holds the cause); path is then left as it was (a file the user may not
// write is not replaced) and the new file is removed.
bool write_grid_file(const std::string& path, const sommerfeld_grid& g);
