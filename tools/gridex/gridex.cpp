// gridex EPSR SIGMA MHZ [FILE]: writes the Sommerfeld grid file (default
// "GRIDEX.ZOR" in the working directory) for a ground of relative
// dielectric constant EPSR and conductivity SIGMA (S/m) at MHZ, made for the
// complex permittivity that the engine forms for that run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "grid_file.h"

namespace {

constexpr int max_threads = 8;  // the points are independent; a few threads suffice

// The whole text as a finite number.
bool parse_number(const char* text, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(v);
}

}  // namespace

int main(int argc, char** argv) {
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
  static sommerfeld_grid grid;
  const unsigned hw = std::thread::hardware_concurrency();
  const int threads = hw == 0 ? 1 : static_cast<int>(hw < max_threads ? hw : max_threads);
  make_grid(eps, grid, threads);
  if (!write_grid_file(path, grid)) {
    std::fprintf(stderr, "gridex: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: grid for the complex dielectric constant (%.5E, %.5E)\n", path.c_str(),
              eps.real(), eps.imag() + 0.0);  // no "-0" for a lossless ground
  return 0;
}
