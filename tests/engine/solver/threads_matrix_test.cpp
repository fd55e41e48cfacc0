// The fill and the factorisation of large structures give the same bits on
// 1, 3 and 8 threads: the filled matrix, the factors with their pivots and
// the listing lines written meanwhile (integration-limit warnings, small
// pivots). The structures are far larger than the small test build holds,
// so these tests are built against the L = 1500 engine library. Solutions
// for many right-hand sides at once, which the threads share by columns,
// give every column the bits of a solution on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/run_deck_fixture.h"
#include "model/run_control.h"
#include "solver/factor.h"
#include "solver/matrix_fill.h"
#include "units.h"

namespace {

// 64-bit FNV-1a hash of n bytes, continuing from h.
std::uint64_t fnv(const void* bytes, std::size_t n, std::uint64_t h = 14695981039346656037ull) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 1099511628211ull;
  return h;
}

// What one fill and factorisation produced.
struct Outcome {
  std::uint64_t fill = 0, factors = 0;
  std::string listing;
};

// Fills and factors the structure the last run left in the blocks, with
// OMP_NUM_THREADS = threads, the listing going to a file in dir.
Outcome fill_and_factor(const std::filesystem::path& dir, int threads) {
  setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  const std::filesystem::path out = dir / ("threads" + std::to_string(threads) + ".out");
  EXPECT_TRUE(unit_open(3, out.string(), OpenMode::Replace));
  const int nu = netcx.equation_count, nrow = netcx.section_equation_count;
  const std::size_t words = static_cast<std::size_t>(nu) * nrow;
  Outcome o;
  cmset(nu, cmb.matrix_store.from(1), run.kh_distance, run.extended_kernel);
  o.fill = fnv(cmb.matrix_store.from(1), words * sizeof(cplx));
  std::vector<int> work(2 * slot_limit);
  factrs(nrow, nu, cmb.matrix_store.from(1), save.pivot_rows.from(1), work.data(), 11, 12, 13, 14);
  o.factors = fnv(cmb.matrix_store.from(1), words * sizeof(cplx));
  o.factors = fnv(save.pivot_rows.from(1), static_cast<std::size_t>(nu) * sizeof(int), o.factors);
  unit_close(3);
  o.listing = deck_test::read_file(out);
  unsetenv("OMP_NUM_THREADS");
  return o;
}

// Deck text of cards (each a line).
std::string deck_of(const std::vector<std::string>& cards) {
  std::string d = "CM THREADED FILL\r\nCE\r\n";
  for (const std::string& c : cards) d += c + "\r\n";
  return d;
}

// The cards with ten groups of three thin wires crossing near their centres
// (whose integrations stop at the step limit) placed between head and tail.
std::vector<std::string> with_crossings(std::vector<std::string> head,
                                        const std::vector<std::string>& tail) {
  for (int g = 0; g < 10; ++g) {
    auto x = [&](double dx) { return std::to_string(0.2 * g + dx); };
    auto gw = [&](int k) { return "GW " + std::to_string(3 * g + 10 + k) + ",1,"; };
    head.push_back(gw(0) + x(-.05) + ",5.,0.," + x(.05) + ",5.,0.,1.E-7");
    head.push_back(gw(1) + x(0) + ",4.97,0.," + x(0) + ",5.03,0.,1.E-7");
    head.push_back(gw(2) + x(.004) + ",5.002,-.04," + x(.004) + ",5.002,.04,1.E-7");
  }
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(ThreadedMatrix, FillAndFactorsAgreeOnOneThreeAndEightThreads) {
  const std::vector<std::string> run_cards = {"FR 0,1,0,0,299.8", "EX 0,1,10,0,1.,0.", "XQ", "EN"};
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    int unknowns;
  };
  const Case cases[] = {
      {"1000 segments: junctions, extended kernel, thin crossing wires",
       with_crossings({"GW 1,400,0.,0.,-2.,0.,0.,2.,.001", "GW 2,200,0.,0.,0.,2.,0.,0.,.001",
                       "GW 3,200,0.,0.,0.,-2.,0.,0.,.001", "GW 4,170,.01,.5,0.,2.,.5,0.,.001"},
                      {"GE", "EK"}),
       1000},
      {"plate with wires over a reflecting ground",
       {"SM 15,15,-.5,-.5,.3,.5,-.5,.3", "SC 0,0,.5,.5,.3", "GW 1,100,0.,0.,.3,0.,0.,1.3,.001",
        "GW 2,400,1.,0.,.1,1.,0.,4.,.001", "GE 0", "GN 0,0,0,0,10.,.01"},
       956},
      {"patch plate and wires reflected in x, two symmetric modes",
       {"SM 10,10,.05,-.5,.2,1.05,-.5,.2", "SC 0,0,1.05,.5,.2", "GW 1,99,.1,0.,.25,.1,0.,2.,.001",
        "GX 1,100", "GE"},
       598},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> cards = c.cards;
    cards.insert(cards.end(), run_cards.begin(), run_cards.end());
    const std::filesystem::path dir = deck_test::make_temp_dir();
    const std::string listing = deck_test::run_deck_text(dir, deck_of(cards));
    ASSERT_NE(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos)
        << listing.substr(0, 4000);
    ASSERT_EQ(netcx.equation_count, c.unknowns);
    const Outcome one = fill_and_factor(dir, 1);
    for (int threads : {3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Outcome many = fill_and_factor(dir, threads);
      EXPECT_EQ(many.fill, one.fill);
      EXPECT_EQ(many.factors, one.factors);
      EXPECT_EQ(many.listing, one.listing);
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(ThreadedMatrix, ManyRightHandSidesGiveTheBitsOfOneAtATime) {
  const int n = 300, ndim = 303, n_rhs = 61, ldb = n + 5;
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> a(static_cast<std::size_t>(ndim) * n), b(static_cast<std::size_t>(ldb) * n_rhs);
  for (cplx& v : a) v = {u(gen), u(gen)};
  for (cplx& v : b) v = {u(gen), u(gen)};
  std::vector<int> pivots(n);
  factr(n, a.data(), pivots.data(), ndim);
  std::vector<cplx> one_at_a_time = b;
  for (int r = 0; r < n_rhs; ++r)
    solve(n, a.data(), pivots.data(), one_at_a_time.data() + static_cast<long>(r) * ldb, ndim);
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    std::vector<cplx> together = b;
    solve_columns(n, a.data(), pivots.data(), together.data(), ldb, n_rhs, ndim);
    EXPECT_EQ(together, one_at_a_time);
  }
  unsetenv("OMP_NUM_THREADS");
}

}  // namespace
