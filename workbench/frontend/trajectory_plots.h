// Trajectory plots of the best re-run: paths of the best-ranked probes and of
// individual probes of a two-dimensional run, and the best-ranked paths of a
// three-dimensional run.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Paths of ranks 1..min(Count, Np) by fitness into "t1".."t10", drawn in
// two dimensions (Nd is not read).
void PlotBestTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R, Array1<Real>& XiMin,
                            Array1<Real>& XiMax, int16_t& Np, int16_t& Nd, int32_t& LastStep,
                            std::string& FunctionName);

// Paths of probes 1..min(Count, Np) into "p1".."p16", drawn in two
// dimensions (M and Nd are not read).
void PlotProbeTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                             Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                             int32_t& LastStep, std::string& FunctionName);

// Paths of ranks 1..min(Count, Np) by fitness into "t1".."t10", drawn in
// three dimensions; the plotter settings are left as the last plot wrote
// them (Nd is not read).
void PlotBestTrajectories3D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                            Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                            int32_t& LastStep, std::string& FunctionName);

// The probe of rank k at step j for k = 1..n, j = 0..LastStep: at each step
// the greater-or-equal scan from probe 1 (highest probe on ties, NaN never
// chosen, probe 1 when nothing is chosen) picks a probe, whose working
// fitness then drops to the smallest fitness of the whole run.
void RankTrajectoryProbes(Array2<Real>& M, int16_t Np, int32_t LastStep, int16_t n,
                          Array2<int16_t>& Rank);
