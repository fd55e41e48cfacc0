// Times the engine's factr + solve on random complex systems of order 500,
// 1500 and 3000 (or the orders given as arguments) and, on the same matrix
// in the same run, OpenBLAS zgetrf + zgetrs solving the same system; prints
// the seconds of each, their ratio and the difference of the solutions.
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "solver/factor.h"

using cplx = std::complex<double>;

extern "C" {
void zgetrf_(const int* m, const int* n, cplx* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const cplx* a, const int* lda,
             const int* ipiv, cplx* b, const int* ldb, int* info, std::size_t trans_len);
void openblas_set_num_threads(int n);
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  openblas_set_num_threads(1);
  std::vector<int> orders;
  for (int i = 1; i < argc; ++i) orders.push_back(std::atoi(argv[i]));
  if (orders.empty()) orders = {500, 1500, 3000};
  std::printf("%6s %14s %16s %8s %12s\n", "n", "factr+solve s", "zgetrf+zgetrs s", "ratio",
              "max |dx|");
  for (int n : orders) {
    if (n <= 0) continue;
    std::mt19937_64 gen(12345 + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<cplx> a0(static_cast<std::size_t>(n) * n), b0(n);
    for (cplx& z : a0) z = {u(gen), u(gen)};
    for (cplx& z : b0) z = {u(gen), u(gen)};
    int reps = n <= 600 ? 5 : (n <= 1600 ? 3 : 1);
    double best_own = 1e30, best_ref = 1e30;
    std::vector<cplx> x_own, x_ref;
    std::vector<int> piv(n);
    for (int r = 0; r < reps; ++r) {
      // The engine's stored array holds one equation per column; it solves
      // the transpose of the column-major matrix.
      std::vector<cplx> a = a0, b = b0;
      auto t0 = std::chrono::steady_clock::now();
      factr(n, a.data(), piv.data(), n);
      solve(n, a.data(), piv.data(), b.data(), n);
      best_own = std::min(best_own, seconds_since(t0));
      x_own = b;
    }
    for (int r = 0; r < reps; ++r) {
      std::vector<cplx> a = a0, b = b0;
      int info = 0, one = 1;
      auto t0 = std::chrono::steady_clock::now();
      zgetrf_(&n, &n, a.data(), &n, piv.data(), &info);
      zgetrs_("T", &n, &one, a.data(), &n, piv.data(), b.data(), &n, &info, 1);
      best_ref = std::min(best_ref, seconds_since(t0));
      x_ref = b;
    }
    double dx = 0.0;
    for (int i = 0; i < n; ++i) dx = std::max(dx, std::abs(x_own[i] - x_ref[i]));
    std::printf("%6d %14.3f %16.3f %8.2f %12.2e\n", n, best_own, best_ref, best_own / best_ref, dx);
  }
  return 0;
}
