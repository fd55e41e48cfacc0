// Convergence tests of an optimizer run, the normalised average distance of
// the probes to the best probe of a step, and the spare routines.
#include "optimizer/convergence.h"

#include <cmath>

namespace {

// Tolerance of the saturated-fitness test (absolute).
constexpr Real FitnessTolerance = 1E-6L;
// Tolerance of the saturated-spread test (absolute, on the normalised Davg).
constexpr Real DavgTolerance = 5E-4L;
// Tolerance of the spare ten-step fitness test (strict).
constexpr Real Fitness10Tolerance = 1E-5L;
// Steps beyond the window before a saturation test may answer "YES".
constexpr int32_t SaturationLead = 10;
// First step at which the oscillation test looks, the steps it scans and the
// turns that make it answer "YES".
constexpr int32_t OscillationFirstStep = 15;
constexpr int32_t OscillationSpan = 10;
constexpr int OscillationTurns = 3;

const std::string Yes = "YES";
const std::string No = "NO";

// Best fitness of step s: the running maximum from M(1, s) over all probes;
// its probe is the one where the maximum was last taken, probe 1 when none
// was taken (a NaN M(1, s)).
Real StepBest(Array2<Real>& M, int16_t Np, int32_t s, int16_t& probe) {
  Real best = M(1, s);
  probe = 1;
  for (int16_t p = 1; p <= Np; ++p) {
    if (M(p, s) >= best) {
      best = M(p, s);
      probe = p;
    }
  }
  return best;
}

Real StepBest(Array2<Real>& M, int16_t Np, int32_t s) {
  int16_t probe = 0;
  return StepBest(M, Np, s, probe);
}

// Mean of the best fitness of steps j - W + 1 .. j.
Real MeanStepBest(int32_t W, int32_t j, Array2<Real>& M, int16_t Np) {
  Real sum = 0;
  for (int32_t s = j - W + 1; s <= j; ++s) sum += StepBest(M, Np, s);
  return sum / static_cast<Real>(W);
}

}  // namespace

// Normalised average distance of the probes of step j to the best probe of
// that step.
Real AverageDistanceToBest(const int32_t& j, const int16_t& Np, const int16_t& Nd,
                           Array2<Real>& M, Array3<Real>& R, const Real& Ldiag) {
  int16_t b = 1;
  StepBest(M, Np, j, b);
  Real sum = 0;
  for (int16_t p = 1; p <= Np; ++p) {
    Real squares = 0;
    for (int16_t i = 1; i <= Nd; ++i) {
      const Real d = R(b, i, j) - R(p, i, j);
      squares += d * d;
    }
    sum += Sqrt(squares);
  }
  return sum / (static_cast<Real>(Np - 1) * Ldiag);
}

// "YES" unless the best fitness of step j lies more than 1E-6 from its mean
// over the last W steps; "NO" before step W + 10.
std::string TestSaturatedFitness(const int32_t& W, const int32_t& j, const int16_t& Np,
                                 const int16_t& Nd, Array2<Real>& M, Array3<Real>& R,
                                 const Real& Ldiag) {
  if (j < W + SaturationLead) return No;
  const Real mean = MeanStepBest(W, j, M, Np);
  // A NaN difference counts as within the tolerance.
  return std::fabs(mean - StepBest(M, Np, j)) > FitnessTolerance ? No : Yes;
}

namespace {

// The spread-saturation answer with Davg(s) given by davgOf(s).
template <class DavgOf>
std::string SaturatedDavgAnswerOf(int32_t W, int32_t j, const DavgOf& davgOf) {
  if (j < W + SaturationLead) return No;
  Real sum = 0;
  Real last = 0;
  for (int32_t s = j - W + 1; s <= j; ++s) {
    last = davgOf(s);
    sum += last;
  }
  const Real mean = sum / static_cast<Real>(W);
  // A NaN difference counts as within the tolerance.
  return std::fabs(mean - last) > DavgTolerance ? No : Yes;
}

// The oscillation answer with Davg(s) given by davgOf(s).
template <class DavgOf>
std::string OscillatingDavgAnswerOf(int32_t j, const DavgOf& davgOf) {
  if (j < OscillationFirstStep) return No;
  // Davg of steps j - 11 .. j.
  Real davg[OscillationSpan + 2];
  for (int32_t k = 0; k < OscillationSpan + 2; ++k) davg[k] = davgOf(j - OscillationSpan - 1 + k);
  int turns = 0;
  for (int32_t k = 1; k <= OscillationSpan; ++k) {
    if ((davg[k + 1] - davg[k]) * (davg[k] - davg[k - 1]) < 0) ++turns;
  }
  return turns >= OscillationTurns ? Yes : No;
}

}  // namespace

// "YES" unless the average distance of step j lies more than 5E-4 from its
// mean over the last W steps; "NO" before step W + 10.
std::string TestSaturatedDavg(const int32_t& W, const int32_t& j, const int16_t& Np,
                              const int16_t& Nd, Array2<Real>& M, Array3<Real>& R,
                              const Real& Ldiag) {
  return SaturatedDavgAnswerOf(W, j, [&](int32_t s) {
    return AverageDistanceToBest(s, Np, Nd, M, R, Ldiag);
  });
}

// "YES" when Davg turns (its two neighbouring differences have opposite
// signs) at three or more of the steps j - 10 .. j - 1; "NO" before step 15.
std::string TestOscillatingDavg(const int32_t& j, const int16_t& Np, const int16_t& Nd,
                                Array2<Real>& M, Array3<Real>& R, const Real& Ldiag) {
  return OscillatingDavgAnswerOf(j, [&](int32_t s) {
    return AverageDistanceToBest(s, Np, Nd, M, R, Ldiag);
  });
}

// TestSaturatedDavg on a kept history Davg(0..j).
std::string SaturatedDavgAnswer(const int32_t& W, const int32_t& j, Array1<Real>& Davg) {
  return SaturatedDavgAnswerOf(W, j, [&](int32_t s) { return Davg(s); });
}

// TestOscillatingDavg on a kept history Davg(0..j).
std::string OscillatingDavgAnswer(const int32_t& j, Array1<Real>& Davg) {
  return OscillatingDavgAnswerOf(j, [&](int32_t s) { return Davg(s); });
}

// Ratio of the change of the best fitness at step j to that at step j - 1;
// 1 before step 5.
Real FitnessChangeRatio(Array2<Real>& M, const int16_t& Np, const int32_t& j) {
  if (j < 5) return 1;
  const Real b0 = StepBest(M, Np, j);
  const Real b1 = StepBest(M, Np, j - 1);
  const Real b2 = StepBest(M, Np, j - 2);
  return (b0 - b1) / (b1 - b2);
}

// "YES" when the best fitness of step j lies strictly within 1E-5 of its
// mean over the last 10 steps; "NO" before step 20.
std::string TestSaturatedFitness10(const int32_t& j, const int16_t& Nd, const int16_t& Np,
                                   const int32_t& Nt, const Real& G, const Real& DelT,
                                   const Real& Alpha, const Real& Beta, const Real& Frep,
                                   Array3<Real>& R, Array2<Real>& M) {
  constexpr int32_t window = 10;
  if (j < window + SaturationLead) return No;
  const Real mean = MeanStepBest(window, j, M, Np);
  return std::fabs(StepBest(M, Np, j) - mean) < Fitness10Tolerance ? Yes : No;
}

// Square root of the sum of V(i)^2 for i = 1..n.
Real VectorNorm(Array1<Real>& V, const int16_t& n) {
  Real sum = 0;
  for (int16_t i = 1; i <= n; ++i) sum += V(i) * V(i);
  return Sqrt(sum);
}
