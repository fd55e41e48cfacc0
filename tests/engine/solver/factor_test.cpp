// LU factorisation and solution of one stored matrix: solutions of random
// systems (one right-hand side or several at once), the pivot rule (largest squared magnitude, last row on ties), the
// stored layout of the factors, the small-pivot warning, and the block update
// paths and their work buffers.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "solver/factor.h"
#include "solver/factor_update.h"
#include "solver_fixture.h"

using solver_test::cplx;
using solver_test::ListingCapture;
using solver_test::random_values;

namespace {

// A stored system: ndim by n column-major, column j = equation j. Rows n..ndim-1
// hold a marker that the factorisation must leave alone.
struct Stored {
  int n, ndim;
  std::vector<cplx> a;
  cplx& eq(int j, int i) { return a[static_cast<std::size_t>(j) * ndim + i]; }  // equation j, unknown i
};

const cplx marker(1234.5, -6789.25);

Stored random_stored(int n, int ndim, unsigned seed) {
  Stored s{n, ndim, random_values(static_cast<std::size_t>(n) * ndim, seed)};
  for (int j = 0; j < n; ++j)
    for (int i = n; i < ndim; ++i) s.eq(j, i) = marker;
  return s;
}

// b = system times x.
std::vector<cplx> system_times(Stored& s, const std::vector<cplx>& x) {
  std::vector<cplx> b(s.n);
  for (int j = 0; j < s.n; ++j)
    for (int i = 0; i < s.n; ++i) b[j] += s.eq(j, i) * x[i];
  return b;
}

// The column method exactly as the factorisation is defined, as an oracle for
// the pivots and the stored layout of the factors of the blocked method.
void oracle_factor(Stored& s, std::vector<int>& piv) {
  int n = s.n;
  piv.assign(n, 0);
  std::vector<cplx> d(n);
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < n; ++k) d[k] = s.eq(k, r);
    for (int i = 0; i < r; ++i) {
      int p = piv[i] - 1;
      cplx t = d[p];
      s.eq(i, r) = t;
      d[p] = d[i];
      for (int k = i + 1; k < n; ++k) d[k] -= s.eq(k, i) * t;
    }
    double m = std::norm(d[r]);
    piv[r] = r + 1;
    for (int i = r + 1; i < n; ++i)
      if (std::norm(d[i]) >= m) {
        m = std::norm(d[i]);
        piv[r] = i + 1;
      }
    int p = piv[r] - 1;
    s.eq(r, r) = d[p];
    d[p] = d[r];
    for (int i = r + 1; i < n; ++i) s.eq(i, r) = d[i] / s.eq(r, r);
  }
}

}  // namespace

TEST(Factor, RandomSystemsAreSolved) {
  struct Case { int n, ndim; };
  // Orders on both sides of the column-method limit and of the panel width,
  // leading dimensions larger than the order.
  const Case cases[] = {{1, 1}, {2, 3}, {7, 7}, {32, 40}, {33, 33}, {64, 70},
                        {129, 129}, {200, 203}, {300, 300}, {517, 520}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " ndim=" << c.ndim);
    Stored s = random_stored(c.n, c.ndim, seed++);
    Stored orig = s;
    std::vector<cplx> x = random_values(c.n, seed++);
    std::vector<cplx> b = system_times(s, x);
    std::vector<int> piv(c.n);
    factr(c.n, s.a.data(), piv.data(), c.ndim);
    solve(c.n, s.a.data(), piv.data(), b.data(), c.ndim);
    EXPECT_LT(solver_test::max_diff(b, x), 1e-10);
    // Residual against the original system, relative to its scale.
    std::vector<cplx> r = system_times(orig, b);
    std::vector<cplx> rhs = system_times(orig, x);
    EXPECT_LT(solver_test::max_diff(r, rhs), 1e-12 * c.n);
    for (int j = 0; j < c.n; ++j)
      for (int i = c.n; i < c.ndim; ++i) ASSERT_EQ(s.eq(j, i), marker);
    // Several right-hand sides at once: each column exactly as solve gives it.
    const int rhs_count = 3, ldb = c.n + 2;
    std::vector<cplx> many = random_values(static_cast<std::size_t>(ldb) * rhs_count, seed++);
    std::vector<cplx> one = many;
    solve_columns(c.n, s.a.data(), piv.data(), many.data(), ldb, rhs_count, c.ndim);
    for (int q = 0; q < rhs_count; ++q) solve(c.n, s.a.data(), piv.data(), one.data() + q * ldb, c.ndim);
    EXPECT_EQ(many, one);
    for (int p : piv) {
      ASSERT_GE(p, 1);
      ASSERT_LE(p, c.n);
    }
  }
}

TEST(Factor, BlockedFactorsMatchTheColumnMethod) {
  for (int n : {20, 150, 300}) {
    SCOPED_TRACE(n);
    Stored s = random_stored(n, n + 5, 40 + n);
    Stored o = s;
    std::vector<int> piv(n), opiv;
    factr(n, s.a.data(), piv.data(), n + 5);
    oracle_factor(o, opiv);
    EXPECT_EQ(piv, opiv);
    double worst = 0.0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(s.eq(j, i) - o.eq(j, i)));
    EXPECT_LT(worst, 1e-10);
  }
}

TEST(Factor, EqualMagnitudeCandidatesPickTheLastRow) {
  const cplx phases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int n : {5, 40, 200}) {
    SCOPED_TRACE(n);
    Stored s = random_stored(n, n, 7 + n);
    // Unknown 1: the same magnitude in every equation. Unknown 2: magnitude 2
    // in every equation but the last, whose 0 leaves the column unchanged by
    // the first step, so its candidates tie again.
    for (int j = 0; j < n; ++j) {
      s.eq(j, 0) = phases[j % 4];
      s.eq(j, 1) = j == n - 1 ? cplx(0, 0) : 2.0 * phases[(j + 1) % 4];
    }
    Stored orig = s;
    std::vector<cplx> x = random_values(n, 3);
    std::vector<cplx> b = system_times(orig, x);
    std::vector<int> piv(n);
    factr(n, s.a.data(), piv.data(), n);
    EXPECT_EQ(piv[0], n);
    EXPECT_EQ(piv[1], n);
    solve(n, s.a.data(), piv.data(), b.data(), n);
    EXPECT_LT(solver_test::max_diff(b, x), 1e-10);
  }
}

TEST(Factor, SmallPivotsAreReportedAndTheFactorisationGoesOn) {
  struct Case {
    int n;
    int column;    // unknown whose coefficients are scaled
    double scale;  // 0 makes the matrix singular
    const char* line;
  };
  const Case cases[] = {
      {4, 2, 0.0, " PIVOT(  3)=  0.00000000E+00\r\n"},
      {90, 70, 0.0, " PIVOT( 71)=  0.00000000E+00\r\n"},
      {300, 200, 0.0, " PIVOT(201)=  0.00000000E+00\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Stored s = random_stored(c.n, c.n, 11);
    for (int j = 0; j < c.n; ++j) s.eq(j, c.column) *= c.scale;
    ListingCapture listing;
    listing.open();
    std::vector<int> piv(c.n);
    factr(c.n, s.a.data(), piv.data(), c.n);
    EXPECT_EQ(listing.text(), c.line);
    std::vector<cplx> b = random_values(c.n, 5);
    solve(c.n, s.a.data(), piv.data(), b.data(), c.n);
    bool non_finite = false;
    for (cplx z : b) non_finite |= !std::isfinite(z.real()) || !std::isfinite(z.imag());
    EXPECT_TRUE(non_finite);
  }
  // A small but nonzero pivot is reported with its squared magnitude.
  Stored d{3, 3, std::vector<cplx>(9)};
  d.eq(0, 0) = 1.0;
  d.eq(1, 1) = cplx(0.0, 1e-6);
  d.eq(2, 2) = 1.0;
  ListingCapture listing;
  listing.open();
  std::vector<int> piv(3);
  factr(3, d.a.data(), piv.data(), 3);
  EXPECT_EQ(listing.text(), " PIVOT(  2)=  1.00000000E-12\r\n");
  std::vector<cplx> b = {1.0, 1.0, 1.0};
  solve(3, d.a.data(), piv.data(), b.data(), 3);
  EXPECT_NEAR(b[1].imag(), -1e6, 1e-4);
}

TEST(FactorUpdate, PathsAgreeBitForBitWithTheProduct) {
  struct Case { int m, n, k; };
  const Case cases[] = {{1, 1, 1}, {5, 3, 2}, {37, 29, 70}, {131, 9, 300}, {260, 1030, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << "x" << c.k);
    int lda = c.k + 3, ldb = c.n + 1, ldc = c.n + 2;
    std::vector<cplx> a = random_values(static_cast<std::size_t>(c.m) * lda, 1);
    std::vector<cplx> b = random_values(static_cast<std::size_t>(c.k) * ldb, 2);
    std::vector<cplx> c0 = random_values(static_cast<std::size_t>(c.m) * ldc, 3);
    std::vector<cplx> c1 = c0, c2 = c0;
    block_update_portable(c.m, c.n, c.k, a.data(), lda, b.data(), ldb, c1.data(), ldc);
    double worst = 0.0;
    for (int i = 0; i < c.m; ++i) {
      for (int j = 0; j < ldc; ++j) {
        cplx want = c0[i * ldc + j];
        if (j < c.n)
          for (int p = 0; p < c.k; ++p) want -= a[i * lda + p] * b[p * ldb + j];
        worst = std::max(worst, std::abs(c1[i * ldc + j] - want));
      }
    }
    EXPECT_LT(worst, 1e-12 * c.k);
    if (block_update_wide(c.m, c.n, c.k, a.data(), lda, b.data(), ldb, c2.data(), ldc)) {
      EXPECT_EQ(std::memcmp(c1.data(), c2.data(), c1.size() * sizeof(cplx)), 0);
    }
  }
}

// Storage for the packed operands that cannot be had ends the run through the
// new handler (the engine's out-of-memory stop), instead of the update
// writing through a null buffer: under an address-space limit a little above
// what the process holds, an update whose packed B needs 8 MB.
TEST(FactorUpdate, WorkBufferBeyondTheMemoryLimitEndsThroughTheNewHandler) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  // A fresh process: no thread of it has packed an operand yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int m = 1, n = 1024, k = 256;  // one thread; packed B: n * k * 4 reals
  std::vector<cplx> a(static_cast<std::size_t>(m) * k, 1.0), b(static_cast<std::size_t>(k) * n, 1.0),
      c(static_cast<std::size_t>(m) * n, 0.0);
  constexpr int handler_status = 3;
  EXPECT_EXIT(
      {
        std::set_new_handler([] { std::_Exit(handler_status); });
        long pages = 0;
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        if (!f || std::fscanf(f, "%ld", &pages) != 1) std::_Exit(90);
        std::fclose(f);
        rlimit rl{};
        rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (2u << 20);
        if (setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(91);
        block_update(m, n, k, a.data(), k, b.data(), n, c.data(), n);
        std::_Exit(0);
      },
      testing::ExitedWithCode(handler_status), "");
}
