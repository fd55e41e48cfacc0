// Presentations of the best re-run: the best-fitness box, the plots of the
// best fitness, the average probe distance and the best probe number per
// step, and the multi-line run summary that labels them.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Box with the best fitness over steps 0..LastStep, the probe and step that
// returned it (latest step, then highest probe on ties) and its coordinates.
// Probe and Step are set; probe 1 at step 0 when no fitness is a number.
void ShowBestFitness(int16_t& Np, int16_t& Nd, int32_t& LastStep, Array2<Real>& M,
                     Array3<Real>& R, int16_t& Probe, int32_t& Step, std::string& FunctionName);

// Best fitness of each step into "Fitness", drawn against the step.
void PlotBestFitness(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                     Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                     std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                     std::string& FunctionName, Real& Gamma);

// Average distance of the probes to each step's best probe, normalised by
// Ldiag, into "Davg", drawn against the step.
void PlotAverageDistance(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Array3<Real>& R, Real& Ldiag, Real& Gamma);

// Number of each step's best probe (0 when none is chosen) into
// "Best Probe", drawn as points.
void PlotBestProbeNumber(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Real& Gamma);

// The eleven-line run summary, each line ended by backslash and n.
void RunSummaryText(std::string& Summary, int16_t& Nd, int16_t& Np, Real& G, Real& DelT,
                    Real& Alpha, Real& Beta, Real& Frep, std::string& InitProbes,
                    std::string& InitAccel, std::string& FrepMode, std::string& FunctionName,
                    Real& Gamma);

// The best probe of step j: scanning probes 1..Np from M(1, j), a fitness
// greater than or equal to the best so far wins (highest probe on ties, NaN
// never). Returns 0 when no probe is chosen; Best holds the best value.
int16_t BestProbeOfStep(Array2<Real>& M, int16_t Np, int32_t j, Real& Best);
