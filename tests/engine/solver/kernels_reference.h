// Independent reference fields for the kernel tests: the fields of a
// filament on the z axis found by brute-force summation of current-element
// fields along it (composite Simpson rule), for the three current terms.
#pragma once

#include <cmath>
#include <complex>

namespace kernels_test {

using cplx = std::complex<double>;

constexpr double ref_k = 6.283185308;
constexpr double ref_eta = 376.730010986328125;
constexpr double ref_pi = 3.141592654;

// Current of term t (0 constant, 1 sin ks, 2 cos ks) at s.
inline double term_current(int t, double s) {
  return t == 0 ? 1.0 : t == 1 ? std::sin(ref_k * s) : std::cos(ref_k * s);
}

// Axial and radial electric field at (rho, z) of a filament from -len/2 to
// len/2 on the z axis carrying term t.
inline void filament_e(double len, double rho, double z, int t, cplx& ez, cplx& er,
                       int steps = 20000) {
  ez = er = 0.0;
  const double h = len / steps;
  for (int n = 0; n <= steps; ++n) {
    const double s = -0.5 * len + n * h;
    const double w = (n == 0 || n == steps) ? 1.0 : (n % 2 ? 4.0 : 2.0);
    const double dz = z - s;
    const double r = std::sqrt(rho * rho + dz * dz);
    const double kr = ref_k * r;
    const cplx e = std::exp(cplx(0.0, -kr));
    const cplx a = cplx(1.0 - 1.0 / (kr * kr), -1.0 / kr);
    const cplx b = cplx(1.0 - 3.0 / (kr * kr), -3.0 / kr);
    const cplx f = cplx(0.0, -ref_k * ref_eta / (4.0 * ref_pi)) * e / r;
    const double ct = dz / r, st = rho / r;
    const double cur = w * h / 3.0 * term_current(t, s);
    // z: A - B ct^2; rho: -B ct st.
    ez += cur * f * (a - b * ct * ct);
    er += cur * f * (-b * ct * st);
  }
}

// Axial and radial field at (rho, z) of a tube of radius b about the z axis
// whose current is spread evenly round its circumference: the mean of 64
// filaments on the tube.
inline void tube_e(double len, double b, double rho, double z, int t, cplx& ez, cplx& er) {
  constexpr int count = 64;
  ez = er = 0.0;
  for (int i = 0; i < count; ++i) {
    const double ph = 2.0 * ref_pi * (i + 0.5) / count;
    const double dx = rho - b * std::cos(ph), dy = -b * std::sin(ph);
    const double re = std::sqrt(dx * dx + dy * dy);
    cplx fz, fr;
    filament_e(len, re, z, t, fz, fr, 2000);
    ez += fz / double(count);
    er += fr * (dx / re) / double(count);
  }
}

// Azimuthal magnetic field at (rho, z) of the same filament.
inline cplx filament_h(double len, double rho, double z, int t, int steps = 20000) {
  cplx hp = 0.0;
  const double h = len / steps;
  for (int n = 0; n <= steps; ++n) {
    const double s = -0.5 * len + n * h;
    const double w = (n == 0 || n == steps) ? 1.0 : (n % 2 ? 4.0 : 2.0);
    const double dz = z - s;
    const double r = std::sqrt(rho * rho + dz * dz);
    const double kr = ref_k * r;
    hp += w * h / 3.0 * term_current(t, s) * cplx(1.0, kr) * std::exp(cplx(0.0, -kr)) * rho /
          (4.0 * ref_pi * r * r * r);
  }
  return hp;
}

}  // namespace kernels_test
