// One run of the probe optimizer: initial placement and accelerations, the
// position update, retrieval of probes that leave the decision space, the
// acceleration that fitter probes exert, best-probe tracking, the adaptive
// shrink of the decision space, early termination and the six status lines
// per step. Also the hook through which the front end pictures the initial
// probes of a two-dimensional run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Pictures the step-0 probes of a two-dimensional run: first the plot window
// (origin x, y and size w, h in pixels) goes into the plotter settings, then
// the probes at step 0 are plotted. Set by the front end; empty does nothing.
using InitialProbePictureFn = std::function<void(
    int16_t x, int16_t y, int16_t w, int16_t h, Array3<Real>& R, const int16_t& Np,
    const int32_t& Nt, Array1<Real>& XiMin, Array1<Real>& XiMax, const Real& Frep,
    const std::string& FunctionName, const std::string& FrepMode, const Real& Gamma)>;
extern InitialProbePictureFn InitialProbePicture;

// One optimizer run over steps 0..Nt (or to the early stop). Fills R, A and M
// for steps 0..LastStep, moves Frep (modes "VARIABLE", "RANDOM") and the
// bounds (AdaptiveDS "YES"), and returns LastStep and BestFitness.
void RunOptimizer(const int16_t& Nd, const int16_t& Np, const int32_t& Nt, const Real& G,
                  const Real& DelT, const Real& Alpha, const Real& Beta, Real& Frep,
                  Array3<Real>& R, Array3<Real>& A, Array2<Real>& M, Array1<Real>& XiMin,
                  Array1<Real>& XiMax, const Real& Ldiag, const std::string& InitProbes,
                  const std::string& InitAccel, const std::string& FrepMode,
                  const std::string& FunctionName, int32_t& LastStep,
                  const std::string& EarlyTerm, Real& BestFitness, const int16_t& GammaIndex,
                  const int16_t& NGamma, const Real& Gamma, const Real& BestOverall,
                  const std::string& AdaptiveDS, const int16_t& NpNdMax, const int16_t& NpNdMin,
                  const int16_t& RunNo, const int16_t& TotRuns);

// Step-0 positions R(p, i, 0) by the placement named in InitProbes.
void PlaceInitialProbes(const int16_t& Np, const int16_t& Nd, const int32_t& Nt,
                        Array1<Real>& XiMin, Array1<Real>& XiMax, Array3<Real>& R,
                        const std::string& InitProbes, const Real& Gamma);

// Step-0 accelerations A(p, i, 0) by the mode named in InitAccel.
void SetInitialAcceleration(const int16_t& Np, const int16_t& Nd, Array3<Real>& A,
                            const std::string& InitAccel, const Real& AmaxRandom,
                            const Real& AmaxFixed);

// Pulls the coordinates of step j that lie outside [XiMin, XiMax] back toward
// their previous values by the fraction Frep.
void RetrieveErrantProbes(const int16_t& Np, const int16_t& Nd, const int32_t& j,
                          Array1<Real>& XiMin, Array1<Real>& XiMax, Array3<Real>& R,
                          Array2<Real>& M, const std::string& FrepMode, const Real& Frep);

// Best fitness over steps 0..j and the probe and step where it was last taken.
void FindBestProbe(Array2<Real>& M, const int16_t& Np, const int32_t& j, Real& Best,
                   int16_t& BestProbe, int32_t& BestStep);

// 0 for x < 0 or NaN, otherwise 1.
Real UnitStep(const Real& x);
