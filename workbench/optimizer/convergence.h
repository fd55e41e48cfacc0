// Convergence tests of an optimizer run (saturated best fitness, saturated
// and oscillating probe spread), the normalised average distance of the
// probes to the best probe of a step, and three spare routines.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// "YES" when the best fitness of step j lies within 1E-6 of its mean over the
// last W steps (never before step W + 10).
std::string TestSaturatedFitness(const int32_t& W, const int32_t& j, const int16_t& Np,
                                 const int16_t& Nd, Array2<Real>& M, Array3<Real>& R,
                                 const Real& Ldiag);

// "YES" when the average distance of step j lies within 5E-4 of its mean over
// the last W steps (never before step W + 10).
std::string TestSaturatedDavg(const int32_t& W, const int32_t& j, const int16_t& Np,
                              const int16_t& Nd, Array2<Real>& M, Array3<Real>& R,
                              const Real& Ldiag);

// "YES" when the average distance turned at three or more of the steps
// j - 10 .. j - 1 (never before step 15).
std::string TestOscillatingDavg(const int32_t& j, const int16_t& Np, const int16_t& Nd,
                                Array2<Real>& M, Array3<Real>& R, const Real& Ldiag);

// Mean distance of the probes of step j to the best probe of that step,
// divided by the diagonal length Ldiag.
Real AverageDistanceToBest(const int32_t& j, const int16_t& Np, const int16_t& Nd,
                           Array2<Real>& M, Array3<Real>& R, const Real& Ldiag);

// TestSaturatedDavg and TestOscillatingDavg on a kept history of the
// average distance, Davg(s) for every step s needed (the values of past steps
// never change during a run).
std::string SaturatedDavgAnswer(const int32_t& W, const int32_t& j, Array1<Real>& Davg);
std::string OscillatingDavgAnswer(const int32_t& j, Array1<Real>& Davg);

// Spare: ratio of the last two changes of the best fitness per step (1 before
// step 5).
Real FitnessChangeRatio(Array2<Real>& M, const int16_t& Np, const int32_t& j);

// Spare: the saturated-fitness test with a fixed window of 10 steps and a
// strict tolerance of 1E-5; only j, Np and M are read.
std::string TestSaturatedFitness10(const int32_t& j, const int16_t& Nd, const int16_t& Np,
                                   const int32_t& Nt, const Real& G, const Real& DelT,
                                   const Real& Alpha, const Real& Beta, const Real& Frep,
                                   Array3<Real>& R, Array2<Real>& M);

// Spare: Euclidean norm of V(1..n).
Real VectorNorm(Array1<Real>& V, const int16_t& n);
