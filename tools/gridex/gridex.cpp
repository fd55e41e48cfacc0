// gridex EPSR SIGMA MHZ [FILE]: writes the Sommerfeld grid file (default
// "GRIDEX.ZOR" in the working directory) for a ground of relative
// dielectric constant EPSR and conductivity SIGMA (S/m) at MHZ, made for the
// complex permittivity that the engine forms for that run.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "grid_file.h"

namespace {

constexpr int max_threads = 8;  // the points are independent; a few threads suffice
// Largest magnitude of the complex permittivity computed. The work of a
// point grows with |k sqrt(eps)|, where the asymptotic tail begins: at 1e6 a
// grid takes about 8 s of processor time (1 s on eight threads; 1e12 took two
// minutes), and up to it the integrals agree to about 1e-7 whatever the tail
// start and the path (2e-5 at 1e7). Beyond it |1/sqrt(eps)| is below 0.001:
// the ground is nearly a perfect conductor.
constexpr double max_eps_magnitude = 1e6;

// The whole text as a finite number.
bool parse_number(const char* text, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(v);
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond a file-size limit fails like any other failed write, with
  // its message and the new file removed, instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  double epsr = 0.0, sigma = 0.0, mhz = 0.0;
  if (argc < 4 || argc > 5 || !parse_number(argv[1], epsr) || !parse_number(argv[2], sigma) ||
      !parse_number(argv[3], mhz) || !(mhz > 0.0)) {
    std::fprintf(stderr,
                 "usage: gridex EPSR SIGMA MHZ [FILE]\n"
                 "  writes the Sommerfeld ground grid for relative dielectric constant EPSR,\n"
                 "  conductivity SIGMA (S/m, a negative value is the imaginary part of the\n"
                 "  permittivity itself) and frequency MHZ > 0 into FILE (GRIDEX.ZOR)\n");
    return 2;
  }
  const std::string path = argc == 5 ? argv[4] : "GRIDEX.ZOR";
  const cplx eps = run_permittivity(epsr, sigma, mhz);
  if (eps == cplx(-1.0)) {
    std::fprintf(stderr, "gridex: a permittivity of -1 has no reflection coefficient\n");
    return 2;
  }
  // Only a wavelength 299.8/MHZ that overflows makes the permittivity not a
  // number (its infinity times a zero conductivity).
  if (std::isnan(eps.real()) || std::isnan(eps.imag())) {
    std::fprintf(stderr,
                 "gridex: at %.5E MHz the wavelength 299.8/MHZ is not a finite number: the\n"
                 "  frequency is beyond the range this program computes; %s not written\n",
                 mhz, path.c_str());
    return 1;
  }
  if (!(std::abs(eps) <= max_eps_magnitude)) {
    std::fprintf(stderr,
                 "gridex: the complex dielectric constant (%.5E, %.5E) is beyond the range this\n"
                 "  program computes, a magnitude of at most %.0E: such a ground is nearly a\n"
                 "  perfect conductor, use the perfect ground (GN 1) instead; %s not written\n",
                 eps.real(), eps.imag() + 0.0, max_eps_magnitude, path.c_str());
    return 1;
  }
  static sommerfeld_grid grid;
  const unsigned hw = std::thread::hardware_concurrency();
  const int threads = hw == 0 ? 1 : static_cast<int>(hw < max_threads ? hw : max_threads);
  make_grid(eps, grid, threads);
  if (!grid_values_finite(grid)) {
    std::fprintf(stderr,
                 "gridex: the grid for the complex dielectric constant (%.5E, %.5E) has values\n"
                 "  that are not finite numbers; %s not written\n",
                 eps.real(), eps.imag() + 0.0, path.c_str());
    return 1;
  }
  if (!write_grid_file(path, grid)) {
    std::fprintf(stderr, "gridex: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("%s: grid for the complex dielectric constant (%.5E, %.5E)\n", path.c_str(),
              eps.real(), eps.imag() + 0.0);  // no "-0" for a lossless ground
  return 0;
}
