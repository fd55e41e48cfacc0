// Factorisation and solution of the whole interaction matrix by symmetric
// modes: synthetic systems with rotational (block-circulant) and plane
// (reflection group) symmetry, laid out as the fill leaves them, against the
// known solution and a dense solve of the full system, and the same systems
// with the matrix on the scratch units against the in-core solution.
#include <gtest/gtest.h>

#include "blocks.h"
#include "solver/factor.h"
#include "solver/out_of_core.h"
#include "solver_fixture.h"

using solver_test::cplx;

class FactorModes : public solver_test::PlanBlocks {};
using solver_test::random_values;

namespace {

struct Shape {
  int kind;   // symmetry_kind: -1 rotation, 1 or 2 planes, 0 none
  int n_sec;  // sections
  int ns;     // segments per section
  int ms;     // patches per section
};

// A symmetric structure's full system and its stored first-section columns.
struct SymmetricSystem {
  Shape s;
  int u, neq;
  std::vector<cplx> z;       // full system in global order, row-major neq x neq
  std::vector<cplx> stored;  // neq x u, column-major, after the symmetric combination

  // Global unknown number of entry t of section q (section order: the
  // section's segments, then its patch unknowns).
  int global(int q, int t) const {
    if (t < s.ns) return q * s.ns + t;
    return s.n_sec * s.ns + q * 2 * s.ms + (t - s.ns);
  }
};

// Which coupling block joins sections p and q.
int block_of(const Shape& s, int p, int q) {
  if (s.kind > 0) return p ^ q;
  return ((q - p) % s.n_sec + s.n_sec) % s.n_sec;
}

SymmetricSystem make_system(const Shape& s, unsigned seed) {
  SymmetricSystem sys{s, s.ns + 2 * s.ms, 0, {}, {}};
  int u = sys.u;
  sys.neq = s.n_sec * u;
  int neq = sys.neq;
  // Coupling blocks C_d(i, x): equation i, unknown x, both within a section.
  std::vector<cplx> c = random_values(static_cast<std::size_t>(s.n_sec) * u * u, seed);
  for (int i = 0; i < u; ++i) c[i * u + i] += 3.0;
  auto block = [&](int d, int i, int x) { return c[(static_cast<std::size_t>(d) * u + i) * u + x]; };
  sys.z.assign(static_cast<std::size_t>(neq) * neq, 0.0);
  for (int p = 0; p < s.n_sec; ++p)
    for (int q = 0; q < s.n_sec; ++q)
      for (int i = 0; i < u; ++i)
        for (int x = 0; x < u; ++x)
          sys.z[static_cast<std::size_t>(sys.global(p, i)) * neq + sys.global(q, x)] =
              block(block_of(s, p, q), i, x);
  // The fill: column i holds equation i of the first section over the
  // unknowns in section order, then the section values of each row are
  // combined into the modes with the transform.
  sys.stored.assign(static_cast<std::size_t>(neq) * u, 0.0);
  for (int i = 0; i < u; ++i)
    for (int q = 0; q < s.n_sec; ++q)
      for (int x = 0; x < u; ++x) sys.stored[i * neq + q * u + x] = block(block_of(s, 0, q), i, x);
  if (s.n_sec > 1) {
    for (int i = 0; i < u; ++i) {
      for (int j = 0; j < u; ++j) {
        std::vector<cplx> v(s.n_sec);
        for (int k = 0; k < s.n_sec; ++k) v[k] = sys.stored[i * neq + j + k * u];
        cplx sum = 0.0;
        for (cplx e : v) sum += e;
        sys.stored[i * neq + j] = sum;
        for (int kk = 2; kk <= s.n_sec; ++kk) {
          cplx m = v[0];
          for (int k = 2; k <= s.n_sec; ++k) m += smat.sym_transform(kk, k) * v[k - 1];
          sys.stored[i * neq + j + (kk - 1) * u] = m;
        }
      }
    }
  }
  return sys;
}

}  // namespace

TEST_F(FactorModes, SymmetricSystemsMatchTheFullSolution) {
  const Shape shapes[] = {
      {-1, 4, 3, 2},  // rotation, wires and patches
      {-1, 3, 2, 0},  // rotation, wires only
      {-1, 2, 0, 2},  // rotation, patches only
      {-1, 16, 2, 0}, // the largest transform
      {1, 2, 2, 1},   // one plane
      {1, 4, 3, 1},   // two planes
      {2, 8, 1, 2},   // three planes, the XY plane among them
      {0, 1, 4, 3},   // no symmetry: plain solutions
  };
  unsigned seed = 100;
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " sections " << s.n_sec << " ns "
                                    << s.ns << " ms " << s.ms);
    int u = s.ns + 2 * s.ms;
    int neq = s.n_sec * u;
    fblock(u, neq, static_cast<long long>(slot_limit) * slot_limit, 0, s.kind);
    ASSERT_EQ(matpar.matrix_case, s.n_sec > 1 ? 2 : 1);
    SymmetricSystem sys = make_system(s, seed++);

    std::vector<int> piv(neq), work(neq);
    factrs(u, neq, sys.stored.data(), piv.data(), work.data(), 11, 12, 13, 14);

    // Right-hand side 1 from a known solution, 2 random against a dense solve.
    std::vector<cplx> x = random_values(neq, seed++);
    std::vector<cplx> b2 = random_values(neq, seed++);
    std::vector<cplx> rhs(2 * static_cast<std::size_t>(neq));
    for (int e = 0; e < neq; ++e) {
      cplx s1 = 0.0;
      for (int k = 0; k < neq; ++k) s1 += sys.z[static_cast<std::size_t>(e) * neq + k] * x[k];
      rhs[e] = s1;
      rhs[neq + e] = b2[e];
    }
    std::vector<cplx> dense = solver_test::dense_solve(sys.z, b2);
    solves(sys.stored.data(), piv.data(), rhs.data(), neq, 2, s.ns, s.n_sec * s.ns, s.ms,
           s.n_sec * s.ms, 13, 14);
    std::vector<cplx> got1(rhs.begin(), rhs.begin() + neq), got2(rhs.begin() + neq, rhs.end());
    EXPECT_LT(solver_test::max_diff(got1, x), 1e-8);  // the transform's 2*pi is rounded
    EXPECT_LT(solver_test::max_diff(got2, dense), 1e-8);
  }
}

TEST_F(FactorModes, NoUnknownsDoNothing) {
  fblock(0, 0, static_cast<long long>(slot_limit) * slot_limit, 0, 0);
  ASSERT_EQ(matpar.matrix_case, 1);
  cplx a[1] = {cplx(5, 5)};
  int piv[1] = {7};
  int work[1] = {0};
  factrs(0, 0, a, piv, work, 11, 12, 13, 14);
  solves(a, piv, a, 0, 1, 0, 0, 0, 0, 13, 14);
  EXPECT_EQ(a[0], cplx(5, 5));
  EXPECT_EQ(piv[0], 7);
}

TEST_F(FactorModes, FileStorageMatchesTheInCoreSolution) {
  struct Case {
    Shape s;
    long long storage, reserve;
    int matrix_case;
  };
  const Case cases[] = {
      {{0, 1, 30, 5}, 800, 0, 3},     // no symmetry: four blocks on file
      {{-1, 4, 3, 2}, 100, 0, 4},     // rotation, mode matrices in core, last block narrower
      {{-1, 4, 3, 2}, 40, 0, 5},      // rotation, mode matrices in blocks of two columns
      {{1, 2, 30, 10}, 3000, 0, 4},   // one plane, two blocks
      {{1, 2, 30, 10}, 1200, 0, 5},   // one plane, five mode blocks, the last of two
      {{2, 8, 1, 2}, 200, 100, 4},    // three planes, one block kept for every mode
  };
  unsigned seed = 300;
  for (const Case& c : cases) {
    const Shape& s = c.s;
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " sections " << s.n_sec
                                    << " storage " << c.storage);
    solver_test::ScratchDir scratch;
    const int u = s.ns + 2 * s.ms;
    const int neq = s.n_sec * u;
    fblock(u, neq, static_cast<long long>(neq) * neq, 0, s.kind);  // in core
    SymmetricSystem sys = make_system(s, seed++);
    std::vector<cplx> rhs = random_values(2 * static_cast<std::size_t>(neq), seed++);

    std::vector<cplx> in_core = sys.stored, expect = rhs;
    std::vector<int> piv(neq), work(neq);
    factrs(u, neq, in_core.data(), piv.data(), work.data(), 11, 12, 13, 14);
    solves(in_core.data(), piv.data(), expect.data(), neq, 2, s.ns, s.n_sec * s.ns, s.ms,
           s.n_sec * s.ms, 13, 14);

    solver_test::ListingCapture listing;
    listing.open();
    fblock(u, neq, c.storage, c.reserve, s.kind);
    ASSERT_EQ(matpar.matrix_case, c.matrix_case);
    // The fill's blocks on unit 11, each a full-length record.
    const int nb = matpar.block_columns;
    std::vector<cplx> block(static_cast<std::size_t>(nb) * neq);
    for (int b = 0; b < matpar.block_count; ++b) {
      const int w = b + 1 == matpar.block_count ? matpar.last_block_columns : nb;
      std::copy(sys.stored.begin() + static_cast<long>(b) * nb * neq,
                sys.stored.begin() + static_cast<long>(b * nb + w) * neq, block.begin());
      blckot(block.data(), 11, 1, 2 * nb * neq, 1, 31);
    }
    unit_rewind(11);
    std::vector<cplx> buffer(static_cast<std::size_t>(neq) * u + c.storage);
    std::vector<cplx> got = rhs;
    factrs(u, neq, buffer.data(), piv.data(), work.data(), 11, 12, 13, 14);
    solves(buffer.data(), piv.data(), got.data(), neq, 2, s.ns, s.n_sec * s.ns, s.ms,
           s.n_sec * s.ms, 13, 14);
    EXPECT_LT(solver_test::max_diff(got, expect), 1e-12);
  }
}
