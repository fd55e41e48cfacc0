// Times the out-of-core factorisation (facio + lunscr) and solution (ltsolv)
// of a random complex system against the in-core factr + solve of the same
// system in the same run, and counts the bytes written to the scratch files
// (from /proc/self/io). The matrix is written to unit 11 first, as the fill
// leaves it; that write is not counted. The out-of-core pass runs twice: on
// fresh scratch files, then on the files the first pass left in the page
// cache. Arguments: order, block width (default 1600 and 703: the plan of
// VRX1500 for 1 600 unknowns).
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "units.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Bytes this process has passed to write calls so far.
long long written_bytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1600;
  const int nb = argc > 2 ? std::atoi(argv[2]) : 703;
  if (n <= 0 || nb <= 0 || 2LL * nb * n > matrix_words) {
    std::fprintf(stderr, "order and block width must fit two blocks in the store\n");
    return 1;
  }
  unit_open(3, "bench.out", OpenMode::Replace);
  std::mt19937_64 gen(20261226);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> a0(static_cast<std::size_t>(n) * n), b0(n);
  for (cplx& z : a0) z = {u(gen), u(gen)};
  for (cplx& z : b0) z = {u(gen), u(gen)};

  // In core.
  std::vector<cplx> a = a0, x_in = b0;
  std::vector<int> piv(n);
  auto t0 = clock_type::now();
  factr(n, a.data(), piv.data(), n);
  const double in_factor = seconds_since(t0);
  t0 = clock_type::now();
  solve(n, a.data(), piv.data(), x_in.data(), n);
  const double in_solve = seconds_since(t0);

  // Out of core, through the matrix store as the engine uses it.
  matpar.sym_block_columns = nb;
  matpar.sym_block_count = (n - 1) / nb + 1;
  matpar.sym_last_block_columns = n - nb * (matpar.sym_block_count - 1);
  cplx* store = cmb.matrix_store.from(1);
  for (int c0 = 0; c0 < n; c0 += nb) {
    const int w = std::min(nb, n - c0);
    std::copy(a0.begin() + static_cast<long>(c0) * n, a0.begin() + static_cast<long>(c0 + w) * n,
              store);
    blckot(store, 11, 1, 2 * nb * n, 1, 31);
  }
  unit_rewind(11);
  std::printf("order %d, %d blocks of %d columns (last %d)\n", n, matpar.sym_block_count, nb,
              matpar.sym_last_block_columns);
  std::printf("in core: factor %.3f s, solve %.4f s\n", in_factor, in_solve);
  std::vector<int> rx(n), perm(n);
  for (const char* pass : {"fresh files", "files in the page cache"}) {
    unit_rewind(11);
    const long long w0 = written_bytes();
    t0 = clock_type::now();
    facio(store, n, 1, rx.data(), 11, 12, 13, 14);
    const double t_facio = seconds_since(t0);
    t0 = clock_type::now();
    lunscr(store, n, 1, perm.data(), rx.data(), 12, 13, 14);
    unit_flush_all();
    const double t_lunscr = seconds_since(t0);
    const long long w1 = written_bytes();
    std::vector<cplx> x_out = b0;
    t0 = clock_type::now();
    unit_rewind(13);
    unit_rewind(14);
    ltsolv(store, n, perm.data(), x_out.data(), n, 1, 13, 14);
    const double out_solve = seconds_since(t0);

    double big = 0.0, diff = 0.0;
    for (int i = 0; i < n; ++i) {
      big = std::max(big, std::abs(x_in[i]));
      diff = std::max(diff, std::abs(x_in[i] - x_out[i]));
    }
    std::printf("out of core, %s: factor %.3f s (facio %.3f s, lunscr %.3f s), solve %.4f s\n",
                pass, t_facio + t_lunscr, t_facio, t_lunscr, out_solve);
    std::printf("  factor ratio out/in: %.2f; bytes written to the scratch files: %lld (%.1f MB)\n",
                (t_facio + t_lunscr) / in_factor, w1 - w0, (w1 - w0) / 1.0e6);
    std::printf("  largest difference of the solutions relative to the largest entry: %.2e\n",
                diff / big);
  }
  unit_close_all();
  return 0;
}
