// The benchmark suite F1 to F23 as this workbench defines it (several members
// differ on purpose from their published forms: F5, F9, F11, F20), the
// penalty term of F12 and F13, and the foxhole grid of F14.
#include "optimizer/benchmark_suite.h"

#include <cmath>

#include "optimizer/constants.h"
#include "optimizer/objectives_powers.h"
#include "optimizer/objectives.h"

Array2<Real> FoxholeA;

namespace {


// sin(x)^2 under the power rule.
Real SinSq(Real x) { return Pow2(std::sin(x)); }

}  // namespace

// Creates FoxholeA (1..2, 1..25): column k holds the grid point with first
// coordinate -32 + 16 ((k - 1) mod 5) and second -32 + 16 ((k - 1) div 5).
void FillFoxholeA() {
  if (FoxholeA.lo1 != 1 || FoxholeA.hi1 != 2 || FoxholeA.lo2 != 1 || FoxholeA.hi2 != 25)
    FoxholeA.Resize(1, 2, 1, 25);
  static const Real kLevels[5] = {-32, -16, 0, 16, 32};
  for (int k = 1; k <= 25; ++k) {
    FoxholeA(1, k) = kLevels[(k - 1) % 5];
    FoxholeA(2, k) = kLevels[(k - 1) / 5];
  }
}

// k (x - a)^m above a, k (-x - a)^m below -a, otherwise 0.
Real PenaltyU(const Real& x, const Real& a, const Real& k, const Real& m) {
  if (x > a) return k * Power(x - a, m);
  if (x < -a) return k * Power(-x - a, m);
  return 0;
}

// -(sum of x_i^2).
Real F1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) sum += Pow2(R(p, i, j));
  return -sum;
}

// -(product of |x_i| + sum of |x_i|).
Real F2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  Real product = 1;
  for (int i = 1; i <= Nd; ++i) {
    const Real a = std::fabs(R(p, i, j));
    sum += a;
    product *= a;
  }
  return -(product + sum);
}

// -(sum over i of (x_1 + ... + x_i)^2).
Real F3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  Real partial = 0;
  for (int i = 1; i <= Nd; ++i) {
    partial += R(p, i, j);
    sum += Pow2(partial);
  }
  return -sum;
}

// Start of the running maximum of F4 (below every value it meets).
const Real kF4MaxStart = -1E4200L;

// -(largest |x_i|), the running maximum taking |x_i| when |x_i| >= it.
Real F4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real largest = kF4MaxStart;
  for (int i = 1; i <= Nd; ++i) {
    const Real a = std::fabs(R(p, i, j));
    if (a >= largest) largest = a;
  }
  return -largest;
}

// -(sum over i < Nd of (100 (x_{i+1} - x_i^2)^2 + (x_i - 1))^2): the whole
// bracket squared, x_i - 1 not squared inside it.
Real F5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd - 1; ++i) {
    const Real x = R(p, i, j);
    const Real next = R(p, i + 1, j);
    sum += Pow2(100 * Pow2(next - Pow2(x)) + (x - 1));
  }
  return -sum;
}

// -(sum of floor(x_i + 0.5)^2).
Real F6Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) sum += Pow2(Floor(R(p, i, j) + 0.5L));
  return -sum;
}

// -(sum of i x_i^4) minus one uniform draw from the shared stream.
Real F7Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) sum += i * Pow4(R(p, i, j));
  return -sum - RandomBetween(0, 1);
}

// Sum of x_i sin(sqrt(|x_i|)).
Real F8Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) {
    const Real x = R(p, i, j);
    sum += x * std::sin(Sqrt(std::fabs(x)));
  }
  return sum;
}

// -(sum of (x_i^2 - 10 cos(2 pi x_i) + 10)^2): each Rastrigin term squared.
Real F9Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) {
    const Real x = R(p, i, j);
    sum += Pow2(Pow2(x) - 10 * std::cos(TwoPi * x) + 10);
  }
  return -sum;
}

// The negated Ackley function with the stored constant e.
Real F10Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real squares = 0;
  Real cosines = 0;
  for (int i = 1; i <= Nd; ++i) {
    const Real x = R(p, i, j);
    squares += Pow2(x);
    cosines += std::cos(TwoPi * x);
  }
  const Real n = Nd;
  return -(-20 * Exp(-0.2L * Sqrt(squares / n)) - Exp(cosines / n) + 20 + e);
}

// Best point of the moved Griewank function of F11 on every axis.
const Real kF11Centre = 100;

// -(S / 4000 - P + 1) with y_i = x_i - 100, S the sum of y_i^2 and P the
// product of cos(y_i / sqrt(i)).
Real F11Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real S = 0;
  Real P = 1;
  for (int i = 1; i <= Nd; ++i) {
    const Real y = R(p, i, j) - kF11Centre;
    S += Pow2(y);
    P *= std::cos(y / Sqrt(static_cast<Real>(i)));
  }
  return -(S / 4000 - P + 1);
}

// The first generalised penalised function, negated, with y_i = 1 + (x_i + 1) / 4.
Real F12Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const int n = Nd;
  const Real y1 = 1 + (R(p, 1, j) + 1) / 4;
  Real inner = 10 * SinSq(Pi * y1);
  for (int i = 1; i <= n - 1; ++i) {
    const Real y = 1 + (R(p, i, j) + 1) / 4;
    const Real next = 1 + (R(p, i + 1, j) + 1) / 4;
    inner += Pow2(y - 1) * (1 + 10 * SinSq(Pi * next));
  }
  const Real yLast = 1 + (R(p, n, j) + 1) / 4;
  inner += Pow2(yLast - 1);
  Real penalty = 0;
  for (int i = 1; i <= n; ++i) penalty += PenaltyU(R(p, i, j), 10, 100, 4);
  return -((Pi / static_cast<Real>(n)) * inner + penalty);
}

// The second generalised penalised function, negated; its factor 0.1 is
// applied as a division by 10.
Real F13Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const int n = Nd;
  Real inner = SinSq(3 * Pi * R(p, 1, j));
  for (int i = 1; i <= n - 1; ++i) {
    const Real x = R(p, i, j);
    const Real next = R(p, i + 1, j);
    inner += Pow2(x - 1) * (1 + SinSq(3 * Pi * next));
  }
  const Real xLast = R(p, n, j);
  inner += Pow2(xLast - 1) * (1 + SinSq(TwoPi * xLast));
  Real penalty = 0;
  for (int i = 1; i <= n; ++i) penalty += PenaltyU(R(p, i, j), 5, 100, 4);
  return -(inner / 10 + penalty);
}

// Shekel's foxholes, negated: -1 / (0.002 + sum over the 25 holes of
// 1 / (k + (x1 - a1k)^6 + (x2 - a2k)^6)).
Real F14Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  Real sum = 0;
  for (int k = 1; k <= 25; ++k)
    sum += 1 / (k + Pow6(x1 - FoxholeA(1, k)) + Pow6(x2 - FoxholeA(2, k)));
  return -1 / (0.002L + sum);
}

// Data of F15: the values a_i and the q_i whose reciprocals are b_i.
const Real kF15A[11] = {0.1957L, 0.1947L, 0.1735L, 0.16L,   0.0844L, 0.0627L,
                        0.0456L, 0.0342L, 0.0323L, 0.0235L, 0.0246L};
const Real kF15Q[11] = {0.25L, 0.5L, 1, 2, 4, 6, 8, 10, 12, 14, 16};

// Kowalik's least-squares fit, negated: -(sum of (a_i - x1 (b_i^2 + b_i x2) /
// (b_i^2 + b_i x3 + x4))^2) with b_i = 1 / q_i.
Real F15Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  const Real x3 = R(p, 3, j);
  const Real x4 = R(p, 4, j);
  Real sum = 0;
  for (int i = 0; i < 11; ++i) {
    const Real b = 1 / kF15Q[i];
    sum += Pow2(kF15A[i] - x1 * (Pow2(b) + b * x2) / (Pow2(b) + b * x3 + x4));
  }
  return -sum;
}

// The negated six-hump camel-back function.
Real F16Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  return -(4 * Pow2(x1) - 2.1L * Pow4(x1) + Pow6(x1) / 3 + x1 * x2 - 4 * Pow2(x2) +
           4 * Pow4(x2));
}

// The negated Branin function.
Real F17Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  return -(Pow2(x2 - 5.1L * Pow2(x1) / (4 * Pow2(Pi)) + 5 * x1 / Pi - 6) +
           10 * (1 - 1 / (8 * Pi)) * std::cos(x1) + 10);
}

// The negated Goldstein-Price function, the same value as "GP".
Real F18Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return GoldsteinPriceObjective(R, Nd, p, j);
}

// Weights c_i of the Hartmann functions F19 and F20.
const Real kHartmannC[4] = {1, 1.2L, 3, 3.2L};

// Data of F19 (rows i, columns d = 1..3).
const Real kF19A[4][3] = {{3, 10, 30}, {0.1L, 10, 35}, {3, 10, 30}, {0.1L, 10, 35}};
const Real kF19P[4][3] = {{0.3689L, 0.1170L, 0.2673L},
                          {0.4699L, 0.4387L, 0.7470L},
                          {0.1091L, 0.8732L, 0.5547L},
                          {0.03815L, 0.5743L, 0.8828L}};

// Data of F20 (rows i, columns d = 1..6); row 3 has 0.1415 in column 2.
const Real kF20A[4][6] = {{10, 3, 17, 3.5L, 1.7L, 8},
                          {0.05L, 10, 17, 0.1L, 8, 14},
                          {3, 3.5L, 1.7L, 10, 17, 8},
                          {17, 8, 0.05L, 10, 0.1L, 14}};
const Real kF20P[4][6] = {{0.1312L, 0.1696L, 0.5569L, 0.0124L, 0.8283L, 0.5886L},
                          {0.2329L, 0.4135L, 0.8307L, 0.3736L, 0.1004L, 0.9991L},
                          {0.2348L, 0.1415L, 0.3522L, 0.2883L, 0.3047L, 0.6650L},
                          {0.4047L, 0.8828L, 0.8732L, 0.5743L, 0.1091L, 0.0381L}};

// Sum over the four rows of c_i exp(-(sum over d of a_id (x_d - p_id)^2)).
template <int D>
static Real HartmannSum(Array3<Real>& R, int16_t& p, int32_t& j, const Real (&a)[4][D],
                 const Real (&q)[4][D]) {
  Real sum = 0;
  for (int i = 0; i < 4; ++i) {
    Real inner = 0;
    for (int d = 0; d < D; ++d) inner += a[i][d] * Pow2(R(p, d + 1, j) - q[i][d]);
    sum += kHartmannC[i] * Exp(-inner);
  }
  return sum;
}

// The three-dimensional Hartmann sum, not negated.
Real F19Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return HartmannSum<3>(R, p, j, kF19A, kF19P);
}

// The six-dimensional Hartmann sum, not negated.
Real F20Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return HartmannSum<6>(R, p, j, kF20A, kF20P);
}

// Centres a_i (the same on pairs of axes) and widths c_i of the Shekel functions.
const Real kShekelA[10][4] = {{4, 4, 4, 4}, {1, 1, 1, 1}, {8, 8, 8, 8},     {6, 6, 6, 6},
                              {3, 7, 3, 7}, {2, 9, 2, 9}, {5, 5, 3, 3},     {8, 1, 8, 1},
                              {6, 2, 6, 2}, {7, 3.6L, 7, 3.6L}};
const Real kShekelC[10] = {0.1L, 0.2L, 0.2L, 0.4L, 0.4L, 0.6L, 0.3L, 0.7L, 0.5L, 0.5L};

// Sum over the first rows of 1 / (sum over d of (x_d - a_id)^2 + c_i).
static Real ShekelSum(Array3<Real>& R, int16_t& p, int32_t& j, int rows) {
  Real sum = 0;
  for (int i = 0; i < rows; ++i) {
    Real inner = 0;
    for (int d = 0; d < 4; ++d) inner += Pow2(R(p, d + 1, j) - kShekelA[i][d]);
    sum += 1 / (inner + kShekelC[i]);
  }
  return sum;
}

// The Shekel sum over five centres, not negated.
Real F21Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return ShekelSum(R, p, j, 5);
}

// The Shekel sum over seven centres, not negated.
Real F22Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return ShekelSum(R, p, j, 7);
}

// The Shekel sum over ten centres, not negated.
Real F23Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return ShekelSum(R, p, j, 10);
}
