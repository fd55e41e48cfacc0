// One run of the probe optimizer and the routines it uses: initial placement
// and accelerations, retrieval of errant probes, best-probe search, the unit
// step, and the six status lines written into the progress window per step.
#include "optimizer/optimizer_run.h"

#include <cmath>

#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "optimizer/convergence.h"
#include "optimizer/objectives.h"
#include "platform/dialogs.h"

InitialProbePictureFn InitialProbePicture;

namespace {

// Limits of the initial accelerations: the "RANDOM" mode draws from
// [0, AmaxRandom), the "FIXED" mode accepts answers up to AmaxFixed.
constexpr Real AmaxRandomLimit = 2.0L;
constexpr Real AmaxFixedLimit = 10.0L;
// Smallest answer the "FIXED" mode accepts, and its fallback value.
constexpr Real FixedAccelMin = 0.001L;
constexpr Real FixedAccelDefault = 0.5L;
// Increment of Frep per step in the "VARIABLE" mode, and its restart value.
constexpr Real FrepIncrement = 0.05L;
// Window of the two saturation tests, in steps.
constexpr int32_t SaturationWindow = 50;
// The decision space shrinks at every multiple of this step count.
constexpr int32_t ShrinkInterval = 30;

// Decimal text with every blank removed.
std::string Num(Real x, int n) { return NoBlanks(DecimalText(x, n)); }
std::string Num16(int16_t v) { return NoBlanks(DecimalText16(v)); }
std::string Num32(int32_t v) { return NoBlanks(DecimalText32(v)); }

// Writes the six status lines of step j into the progress window and redraws
// it, then sums the step up in one line for a terminal (run_ends: the run's
// last step).
void WriteStatusLines(int32_t j, int32_t Nt, int16_t Nd, int16_t Np, Real G, Real Alpha,
                      Real Frep, Real Gamma, Real BestOverall, int16_t RunNo, int16_t TotRuns,
                      Real RunBestFitness, int16_t RunBestProbe, int32_t RunBestStep,
                      const std::string& OscDavg, const std::string& SatDavg,
                      const std::string& SatFitness, bool run_ends) {
  const std::string blanks10(10, ' ');
  const std::string blanks15(15, ' ');
  ProgressText(35, 15, "Run #" + Num16(RunNo) + "/" + Num16(TotRuns) + ", " + "Step #" +
                           Num32(j) + "/" + Num32(Nt) + ", Frep=" + Num(Frep, 4) + blanks10);
  const int64_t perAxis = IntDiv(static_cast<Real>(Np), static_cast<Real>(Nd));
  ProgressText(35, 35, "Gamma=" + Num(Round(Gamma, 4), 15) + ", Np/Nd=" +
                           Num(static_cast<Real>(perAxis), 7) + blanks10);
  ProgressText(35, 55,
               "G=" + Num(Round(G, 4), 15) + ", Alpha=" + Num(Round(Alpha, 4), 15) + blanks10);
  ProgressText(35, 75, "Best Fitness This Run = " + Num(Round(RunBestFitness, 8), 15) +
                           " @ Probe #" + Num16(RunBestProbe) + ", Step #" + Num32(RunBestStep) +
                           blanks15);
  if (RunNo == 1) {
    ProgressText(35, 95, "Best Fitness Overall = N/A @ Run #1" + blanks15);
  } else {
    ProgressText(35, 95, "Best Fitness Overall = " + Num(Round(BestOverall, 8), 15) + blanks15);
  }
  ProgressText(35, 115, "Osc Davg? " + OscDavg + ",  Sat Davg? " + SatDavg +
                            ",  Sat Fitness? " + SatFitness + blanks10);
  ProgressRedraw();
  // Before the first run ends there is no overall best; a NaN never wins.
  const Real best =
      RunNo > 1 && !(RunBestFitness > BestOverall) ? BestOverall : RunBestFitness;
  ProgressSummary("Run " + Num16(RunNo) + "/" + Num16(TotRuns) + ", step " + Num32(j) + "/" +
                      Num32(Nt) + ", best fitness so far " + Num(Round(best, 8), 15),
                  run_ends);
}

// Adds the pull of probe k on probe p at step j to A(p, i, j), i = 1..Nd,
// for a pair at distance power DBeta and a fitness difference dM.
inline void AddPull(int16_t Nd, int16_t p, int16_t k, int32_t j, Real G, Real absG,
                    Real Alpha, Real D, Real DBeta, Real dM, Array3<Real>& R,
                    Array3<Real>& A) {
  const Real mass = Power(UnitStep(dM) * dM, Alpha);
  // A zero mass makes every term a signed zero, which leaves the sums
  // unchanged, as long as no term can become NaN: every difference times G is
  // finite (bounded by D |G|) and D^Beta is neither zero nor NaN.
  if (mass == 0 && std::isfinite(D * absG) && DBeta != 0 && !std::isnan(DBeta)) return;
  for (int16_t i = 1; i <= Nd; ++i) {
    A(p, i, j) += ((R(k, i, j) - R(p, i, j)) * G) * mass / DBeta;
  }
}

// Accelerations A(p, i, j) that the fitter probes of step j exert on every
// probe: the sum over k = 1..Np, k != p, of
// ((R(k,i,j) - R(p,i,j)) G) (UnitStep(dM) dM)^Alpha / D^Beta. The distance of
// a pair is the same in both directions and is formed once; visiting the
// pairs (p, k > p) with p ascending still adds the terms of every A(q, i, j)
// in ascending k.
void Accelerate(int16_t Nd, int16_t Np, int32_t j, Real G, Real Alpha, Real Beta,
                Array3<Real>& R, Array3<Real>& A, Array2<Real>& M) {
  const Real absG = std::fabs(G);
  for (int16_t p = 1; p <= Np; ++p)
    for (int16_t i = 1; i <= Nd; ++i) A(p, i, j) = 0;
  for (int16_t p = 1; p <= Np; ++p) {
    for (int16_t k = p + 1; k <= Np; ++k) {
      Real sum = 0;
      for (int16_t l = 1; l <= Nd; ++l) {
        const Real d = R(k, l, j) - R(p, l, j);
        sum += d * d;
      }
      const Real D = Sqrt(sum);
      const Real DBeta = Power(D, Beta);
      AddPull(Nd, p, k, j, G, absG, Alpha, D, DBeta, M(k, j) - M(p, j), R, A);
      AddPull(Nd, k, p, j, G, absG, Alpha, D, DBeta, M(p, j) - M(k, j), R, A);
    }
  }
}

}  // namespace

// 0 for x < 0 or NaN, otherwise 1.
Real UnitStep(const Real& x) { return x >= 0 ? 1.0L : 0.0L; }

// Step-0 positions R(p, i, 0) by the placement named in InitProbes; any other
// text places nothing.
void PlaceInitialProbes(const int16_t& Np, const int16_t& Nd, const int32_t& Nt,
                        Array1<Real>& XiMin, Array1<Real>& XiMax, Array3<Real>& R,
                        const std::string& InitProbes, const Real& Gamma) {
  if (InitProbes == "UNIFORM ON-AXIS") {
    const int16_t n = Nd > 1 ? static_cast<int16_t>(IntDiv(static_cast<Real>(Np),
                                                           static_cast<Real>(Nd)))
                             : Np;
    for (int16_t p = 1; p <= Np; ++p) {
      for (int16_t i = 1; i <= Nd; ++i) {
        R(p, i, 0) = XiMin(i) + Gamma * (XiMax(i) - XiMin(i));
      }
    }
    for (int16_t i = 1; i <= Nd; ++i) {
      for (int16_t k = 1; k <= n; ++k) {
        const int p = n * (i - 1) + k;
        R(p, i, 0) = XiMin(i) + static_cast<Real>(k - 1) * (XiMax(i) - XiMin(i)) /
                                    static_cast<Real>(n - 1);
      }
    }
  } else if (InitProbes == "UNIFORM ON-DIAGONAL") {
    for (int16_t p = 1; p <= Np; ++p) {
      for (int16_t i = 1; i <= Nd; ++i) {
        R(p, i, 0) = XiMin(i) + static_cast<Real>(p - 1) * (XiMax(i) - XiMin(i)) /
                                    static_cast<Real>(Np - 1);
      }
    }
  } else if (InitProbes == "2D GRID") {
    const int16_t n = ToInt16(Sqrt(static_cast<Real>(Np)));
    // With a single dimension only the first grid coordinate exists.
    const bool second = Nd >= 2;
    const Real d1 = (XiMax(1) - XiMin(1)) / static_cast<Real>(n - 1);
    const Real d2 = second ? (XiMax(2) - XiMin(2)) / static_cast<Real>(n - 1) : 0;
    for (int a = 1; a <= n; ++a) {
      for (int b = 1; b <= n; ++b) {
        const int p = (a - 1) * n + b;
        if (p > Np) continue;
        R(p, 1, 0) = XiMin(1) + static_cast<Real>(a - 1) * d1;
        if (second) R(p, 2, 0) = XiMin(2) + static_cast<Real>(b - 1) * d2;
      }
    }
  } else if (InitProbes == "RANDOM") {
    const Real zero = 0, one = 1;
    for (int16_t p = 1; p <= Np; ++p) {
      for (int16_t i = 1; i <= Nd; ++i) {
        R(p, i, 0) = XiMin(i) + (XiMax(i) - XiMin(i)) * RandomBetween(zero, one);
      }
    }
  }
}

// Step-0 accelerations A(p, i, 0) by the mode named in InitAccel; any other
// text writes nothing.
void SetInitialAcceleration(const int16_t& Np, const int16_t& Nd, Array3<Real>& A,
                            const std::string& InitAccel, const Real& AmaxRandom,
                            const Real& AmaxFixed) {
  if (InitAccel == "ZERO") {
    for (int16_t p = 1; p <= Np; ++p)
      for (int16_t i = 1; i <= Nd; ++i) A(p, i, 0) = 0;
  } else if (InitAccel == "FIXED") {
    const std::string prompt = std::string("Fixed Initial Probe") + '\r' +
                               "Acceleration? [0.001-" + Num(AmaxFixed, 15) + "]";
    Real value = ReadNumber(InputBox(prompt, "PROBES' INITIAL ACCELERATION", "0.5"));
    if (!(value >= FixedAccelMin && value <= AmaxFixed)) value = FixedAccelDefault;
    for (int16_t p = 1; p <= Np; ++p)
      for (int16_t i = 1; i <= Nd; ++i) A(p, i, 0) = value;
  } else if (InitAccel == "RANDOM") {
    const Real zero = 0, one = 1;
    for (int16_t p = 1; p <= Np; ++p)
      for (int16_t i = 1; i <= Nd; ++i) A(p, i, 0) = AmaxRandom * RandomBetween(zero, one);
  }
}

// Pulls every coordinate of step j that lies below XiMin (or is NaN) or above
// XiMax back to the fraction Frep of the way from that bound to its value at
// step j - 1.
void RetrieveErrantProbes(const int16_t& Np, const int16_t& Nd, const int32_t& j,
                          Array1<Real>& XiMin, Array1<Real>& XiMax, Array3<Real>& R,
                          Array2<Real>& M, const std::string& FrepMode, const Real& Frep) {
  for (int16_t p = 1; p <= Np; ++p) {
    for (int16_t i = 1; i <= Nd; ++i) {
      Real x = R(p, i, j);
      const Real x0 = R(p, i, j - 1);
      if (x < XiMin(i) || std::isnan(x)) x = XiMin(i) + Frep * (x0 - XiMin(i));
      if (x > XiMax(i)) x = XiMax(i) - Frep * (XiMax(i) - x0);
      R(p, i, j) = x;
    }
  }
}

// Best fitness over steps 0..j (latest step, then highest probe, wins a tie);
// BestProbe and BestStep change only where a value is taken.
void FindBestProbe(Array2<Real>& M, const int16_t& Np, const int32_t& j, Real& Best,
                   int16_t& BestProbe, int32_t& BestStep) {
  Best = M(1, 0);
  for (int32_t s = 0; s <= j; ++s) {
    for (int16_t p = 1; p <= Np; ++p) {
      if (M(p, s) >= Best) {
        Best = M(p, s);
        BestProbe = p;
        BestStep = s;
      }
    }
  }
}

// One optimizer run: placement, step-0 fitness and accelerations, then per
// step move, retrieve, evaluate, accelerate, track the best probe, test,
// report, adjust Frep, shrink the bounds and check for the early stop.
void RunOptimizer(const int16_t& Nd, const int16_t& Np, const int32_t& Nt, const Real& G,
                  const Real& DelT, const Real& Alpha, const Real& Beta, Real& Frep,
                  Array3<Real>& R, Array3<Real>& A, Array2<Real>& M, Array1<Real>& XiMin,
                  Array1<Real>& XiMax, const Real& Ldiag, const std::string& InitProbes,
                  const std::string& InitAccel, const std::string& FrepMode,
                  const std::string& FunctionName, int32_t& LastStep,
                  const std::string& EarlyTerm, Real& BestFitness, const int16_t& GammaIndex,
                  const int16_t& NGamma, const Real& Gamma, const Real& BestOverall,
                  const std::string& AdaptiveDS, const int16_t& NpNdMax, const int16_t& NpNdMin,
                  const int16_t& RunNo, const int16_t& TotRuns) {
  int16_t nd = Nd;
  std::string functionName = FunctionName;
  Real runBestFitness = 0;
  int16_t runBestProbe = 0;
  int32_t runBestStep = 0;

  PlaceInitialProbes(Np, Nd, Nt, XiMin, XiMax, R, InitProbes, Gamma);

  if (Nd == 2 && InitialProbePicture) {
    int32_t screenWidth = 0, screenHeight = 0;
    DesktopSize(screenWidth, screenHeight);
    const Real sw = static_cast<Real>(screenWidth), sh = static_cast<Real>(screenHeight);
    InitialProbePicture(ToInt16(0.1L * sw), ToInt16(0.25L * sh), ToInt16(0.6L * sh),
                        ToInt16(0.6L * sh), R, Np, Nt, XiMin, XiMax, Frep, FunctionName,
                        FrepMode, Gamma);
  }

  int32_t step = 0;
  EvaluateProbes(R, nd, Np, step, functionName, M);
  // Results that cannot be trusted end the run here; the caller reports why.
  if (!EvaluationFailure.empty()) {
    LastStep = 0;
    BestFitness = M(1, 0);
    return;
  }

  SetInitialAcceleration(Np, Nd, A, InitAccel, AmaxRandomLimit, AmaxFixedLimit);

  LastStep = Nt;
  BestFitness = M(1, 0);
  const Real delT2 = Power(DelT, 2);
  const int32_t window = SaturationWindow;
  // Davg of every step so far, kept for the two spread tests.
  Array1<Real> davg;
  davg.Resize(0, Nt);
  davg(0) = AverageDistanceToBest(step, Np, Nd, M, R, Ldiag);

  for (int32_t j = 1; j <= Nt; ++j) {
    for (int16_t p = 1; p <= Np; ++p) {
      for (int16_t i = 1; i <= Nd; ++i) {
        R(p, i, j) = A(p, i, j - 1) * 0.5L * delT2 + R(p, i, j - 1);
      }
    }

    RetrieveErrantProbes(Np, Nd, j, XiMin, XiMax, R, M, FrepMode, Frep);

    step = j;
    EvaluateProbes(R, nd, Np, step, functionName, M);
    if (!EvaluationFailure.empty()) {
      LastStep = j;
      return;
    }

    Accelerate(Nd, Np, j, G, Alpha, Beta, R, A, M);

    FindBestProbe(M, Np, j, runBestFitness, runBestProbe, runBestStep);
    if (runBestFitness >= BestFitness) BestFitness = runBestFitness;

    davg(j) = AverageDistanceToBest(j, Np, Nd, M, R, Ldiag);
    const std::string oscDavg = OscillatingDavgAnswer(j, davg);
    const std::string satDavg = SaturatedDavgAnswer(window, j, davg);
    const std::string satFitness = TestSaturatedFitness(window, j, Np, Nd, M, R, Ldiag);

    const bool stops = EarlyTerm == "YES" && satFitness == "YES";
    WriteStatusLines(j, Nt, Nd, Np, G, Alpha, Frep, Gamma, BestOverall, RunNo, TotRuns,
                     runBestFitness, runBestProbe, runBestStep, oscDavg, satDavg, satFitness,
                     j == Nt || stops);

    if (FrepMode == "VARIABLE") {
      Frep = Frep + FrepIncrement;
      if (Frep > 1.0L) Frep = FrepIncrement;
    } else if (FrepMode == "RANDOM") {
      const Real zero = 0, one = 1;
      Frep = RandomBetween(zero, one);
    }

    // The shrink needs a best position; while every fitness so far is NaN
    // (or the first one is) no best probe is known and the bounds stay.
    if (AdaptiveDS == "YES" && j % ShrinkInterval == 0 && runBestProbe > 0) {
      for (int16_t i = 1; i <= Nd; ++i) {
        const Real b = R(runBestProbe, i, runBestStep);
        XiMin(i) = XiMin(i) + (b - XiMin(i)) / 2;
        XiMax(i) = XiMax(i) - (XiMax(i) - b) / 2;
      }
    }

    if (stops) {
      LastStep = j;
      return;
    }
  }
}
