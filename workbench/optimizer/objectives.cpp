// The objective dispatcher (key to routine) and the eight named benchmark
// functions: Parrott F4, SGO, Goldstein-Price, step, Schwefel 2.26, Colville,
// moved Griewank and Himmelblau.
#include "optimizer/objectives.h"

#include <cmath>
#include <string_view>

#include "optimizer/antenna_problems.h"
#include "optimizer/benchmark_suite.h"
#include "optimizer/constants.h"
#include "optimizer/objectives_powers.h"

namespace {

// One entry of the dispatch table: an exact key and its objective.
struct ObjectiveEntry {
  std::string_view key;
  ObjectiveRoutine routine;
};

// The 36 keys in dispatch order.
const ObjectiveEntry kObjectiveTable[] = {
    {"ParrottF4", ParrottF4Objective},
    {"SGO", SgoObjective},
    {"GP", GoldsteinPriceObjective},
    {"STEP", StepObjective},
    {"SCHWEFEL_226", Schwefel226Objective},
    {"COLVILLE", ColvilleObjective},
    {"GRIEWANK", GriewankObjective},
    {"HIMMELBLAU", HimmelblauObjective},
    {"F1", F1Objective},
    {"F2", F2Objective},
    {"F3", F3Objective},
    {"F4", F4Objective},
    {"F5", F5Objective},
    {"F6", F6Objective},
    {"F7", F7Objective},
    {"F8", F8Objective},
    {"F9", F9Objective},
    {"F10", F10Objective},
    {"F11", F11Objective},
    {"F12", F12Objective},
    {"F13", F13Objective},
    {"F14", F14Objective},
    {"F15", F15Objective},
    {"F16", F16Objective},
    {"F17", F17Objective},
    {"F18", F18Objective},
    {"F19", F19Objective},
    {"F20", F20Objective},
    {"F21", F21Objective},
    {"F22", F22Objective},
    {"F23", F23Objective},
    {"PBM_1", Pbm1Objective},
    {"PBM_2", Pbm2Objective},
    {"PBM_3", Pbm3Objective},
    {"PBM_4", Pbm4Objective},
    {"PBM_5", Pbm5Objective},
};


}  // namespace

// Fitness of probe p at step j under the objective named by FunctionName;
// the first key equal to it (no text is built) selects the routine, none gives 0.
Real ObjectiveFunction(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j,
                       std::string& FunctionName) {
  const std::string_view key(FunctionName);
  for (const ObjectiveEntry& entry : kObjectiveTable) {
    if (entry.key == key) return entry.routine(R, Nd, p, j);
  }
  return 0;
}

// The antenna problems as one batch of decks; every other key probe by probe.
void EvaluateProbes(Array3<Real>& R, int16_t& Nd, const int16_t& Np, int32_t& j,
                    std::string& FunctionName, Array2<Real>& M) {
  const int n = AntennaProblemNumber(FunctionName);
  if (n == 0) {
    for (int16_t p = 1; p <= Np; ++p) M(p, j) = ObjectiveFunction(R, Nd, p, j, FunctionName);
    return;
  }
  std::vector<std::vector<std::string>> decks;
  decks.reserve(static_cast<size_t>(Np > 0 ? Np : 0));
  for (int16_t p = 1; p <= Np; ++p) decks.push_back(AntennaDeckCards(n, R, Nd, p, j));
  std::vector<Real> fitness;
  EvaluateAntennaDecks(n, decks, "step " + std::to_string(j), "probe", fitness);
  for (int16_t p = 1; p <= Np; ++p) M(p, j) = fitness[static_cast<size_t>(p - 1)];
}

// sin(5 pi (x^0.75 - 0.05))^6 exp(-2 ln 2 ((x - 0.08) / 0.854)^2) at x = x1.
Real ParrottF4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x = R(p, 1, j);
  const Real wave = Pow6(std::sin(5 * Pi * (Power(x, 0.75L) - 0.05L)));
  return wave * Exp(-2 * Ln(2) * Pow2((x - 0.08L) / 0.854L));
}

// -(t(x1) + t(x2)) with t(x) = x^4 - 16 x^2 + 0.5 x.
Real SgoObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  const Real t1 = Pow4(x1) - 16 * Pow2(x1) + 0.5L * x1;
  const Real t2 = Pow4(x2) - 16 * Pow2(x2) + 0.5L * x2;
  return -(t1 + t2);
}

// -(B A), the negated Goldstein-Price function of x1, x2.
Real GoldsteinPriceObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  const Real A = 1 + Pow2(x1 + x2 + 1) *
                         (19 - 14 * x1 + 3 * Pow2(x1) - 14 * x2 + 6 * x1 * x2 + 3 * Pow2(x2));
  const Real B = 30 + Pow2(2 * x1 - 3 * x2) *
                          (18 - 32 * x1 + 12 * Pow2(x1) + 48 * x2 - 36 * x1 * x2 + 27 * Pow2(x2));
  return -(B * A);
}

// Plateau of the two-dimensional step function: (75, 35).
const Real kStepOffset1 = 75;
const Real kStepOffset2 = 35;

// -(sum of floor(x_i - o_i + 0.5)^2); the offsets o_i are nonzero only in two
// dimensions.
Real StepObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) {
    Real offset = 0;
    if (Nd == 2) offset = (i == 1) ? kStepOffset1 : kStepOffset2;
    sum += Pow2(Floor(R(p, i, j) - offset + 0.5L));
  }
  return -sum;
}

// Sum of x_i sin(sqrt(|x_i|)).
Real Schwefel226Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) {
    const Real x = R(p, i, j);
    sum += x * std::sin(Sqrt(std::fabs(x)));
  }
  return sum;
}

// The negated Colville function of x1 .. x4.
Real ColvilleObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  const Real x3 = R(p, 3, j);
  const Real x4 = R(p, 4, j);
  return -(100 * Pow2(x2 - Pow2(x1)) + Pow2(1 - x1) + 90 * Pow2(x4 - Pow2(x3)) + Pow2(1 - x3) +
           10.1L * (Pow2(1 - x2) + Pow2(1 - x4)) + 19.8L * (1 - x2) * (1 - x4));
}

// Best point of the moved Griewank function on every axis.
const Real kGriewankCentre = 75.123L;

// -(S / 4000 - P + 1) with y_i = x_i - 75.123, S the sum of y_i^2 and P the
// product of cos(y_i / sqrt(i)).
Real GriewankObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  Real S = 0;
  Real P = 1;
  for (int i = 1; i <= Nd; ++i) {
    const Real y = R(p, i, j) - kGriewankCentre;
    S += Pow2(y);
    P *= std::cos(y / Sqrt(static_cast<Real>(i)));
  }
  return -(S / 4000 - P + 1);
}

// 200 - (x1^2 + x2 - 11)^2 - (x1 + x2^2 - 7)^2.
Real HimmelblauObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  return 200 - Pow2(Pow2(x1) + x2 - 11) - Pow2(x1 + Pow2(x2) - 7);
}
