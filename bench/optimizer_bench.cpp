// Times one optimizer run of "SCHWEFEL_226" (30 dimensions, 120 probes, 500
// steps) and one of "F1" (30 dimensions, 60 probes, 500 steps) with the
// workbench's default run parameters, and prints evaluations per second and
// seconds per run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"
#include "optimizer/benchmark_suite.h"
#include "optimizer/constants.h"
#include "optimizer/optimizer_run.h"

namespace {

// One timed run of the objective key over the cube [-bound, bound]^Nd with
// the initial placement place.
void TimeRun(std::string key, int16_t Nd, int16_t Np, int32_t Nt, Real bound,
             const std::string& place) {
  Array3<Real> R, A;
  Array2<Real> M;
  Array1<Real> XiMin, XiMax;
  R.Resize(1, Np, 1, Nd, 0, Nt);
  A.Resize(1, Np, 1, Nd, 0, Nt);
  M.Resize(1, Np, 0, Nt);
  XiMin.Resize(1, Nd);
  XiMax.Resize(1, Nd);
  Real sum = 0;
  for (int i = 1; i <= Nd; ++i) {
    XiMin(i) = -bound;
    XiMax(i) = bound;
    sum += Power(XiMax(i) - XiMin(i), 2);
  }
  const Real Ldiag = Sqrt(sum);
  // Gamma 0.3, the fourth value of the run matrix.
  const Real G = 2, DelT = 1, Alpha = 2, Beta = 2, Gamma = 0.3L, BestOverall = -1E300L;
  Real Frep = 0.5L;
  int32_t LastStep = 0;
  Real BestFitness = 0;
  const int16_t GammaIndex = 4, NGamma = 11, NpNdMax = 8, NpNdMin = 2, RunNo = 1, TotRuns = 1;

  const auto start = std::chrono::steady_clock::now();
  RunOptimizer(Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, XiMin, XiMax, Ldiag,
               place, "ZERO", "VARIABLE", key, LastStep, "NO", BestFitness,
               GammaIndex, NGamma, Gamma, BestOverall, "NO", NpNdMax, NpNdMin, RunNo, TotRuns);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double evaluations = double(Np) * (double(LastStep) + 1);
  std::printf("%-13s Nd=%d Np=%d Nt=%d  steps=%d  evaluations=%.0f  %.3f s/run  %.0f evaluations/s  best=%.6Lg\n",
              key.c_str(), int(Nd), int(Np), int(Nt), int(LastStep), evaluations, seconds,
              evaluations / seconds, BestFitness);
}

}  // namespace

int main() {
  InitMathConstants();
  InitFieldConstants();
  InitUnitConstants();
  FillFoxholeA();
  SeedRandom(0);
  // Four probes per axis on the odd Schwefel function start with different
  // fitness values. Two probes per axis of the even F1 would all sit at one
  // bound of one axis with equal fitness, so that nothing attracts and no
  // probe ever moves; random probes do move.
  TimeRun("SCHWEFEL_226", 30, 120, 500, 500, "UNIFORM ON-AXIS");
  TimeRun("F1", 30, 60, 500, 100, "RANDOM");
  return 0;
}
