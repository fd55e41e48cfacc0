// The pictures the main sequence draws: the function before the run, the
// initial probes of each two-dimensional run, and the results of the best
// re-run (series plots, best-fitness box, probe table and evolution,
// trajectories), with the plotter settings file they share.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Writes the plotter settings that place the next plot window at (x, y) with
// size w by h pixels.
void WriteGnuplotIni(int16_t& x, int16_t& y, int16_t& w, int16_t& h);

// Pictures the positions of all probes at step j of a two-dimensional run.
void PlotProbes2D(Array3<Real>& R, int16_t& Np, int32_t& Nt, int32_t& j, Array1<Real>& XiMin,
                  Array1<Real>& XiMax, Real& Frep, Real& Fitness, int16_t& Probe, int32_t& Step,
                  std::string& FunctionName, std::string& FrepMode, Real& Gamma);

// Curve of the one-dimensional Parrott F4 function (draws only for that key).
void PlotParrottF4(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                   Array3<Real>& R);

// Surface of a two-dimensional function over its decision space.
void PlotFunctionSurface(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                         Array3<Real>& R);

// Removes the probe data files "P1".."P15" of the probe-evolution plot.
void DeleteProbeFiles();

// Box with the best fitness of the run; returns its probe and step.
void ShowBestFitness(int16_t& Np, int16_t& Nd, int32_t& LastStep, Array2<Real>& M,
                     Array3<Real>& R, int16_t& Probe, int32_t& Step, std::string& FunctionName);

// Best fitness per step.
void PlotBestFitness(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                     Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                     std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                     std::string& FunctionName, Real& Gamma);

// Average probe distance per step.
void PlotAverageDistance(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Array3<Real>& R, Real& Ldiag, Real& Gamma);

// Number of the best probe per step.
void PlotBestProbeNumber(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Real& Gamma);

// Paths of the Count fittest probes of a two-dimensional run.
void PlotBestTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R, Array1<Real>& XiMin,
                            Array1<Real>& XiMax, int16_t& Np, int16_t& Nd, int32_t& LastStep,
                            std::string& FunctionName);

// Paths of the first Count probes of a two-dimensional run.
void PlotProbeTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                             Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                             int32_t& LastStep, std::string& FunctionName);

// Paths of the Count fittest probes of a three-dimensional run.
void PlotBestTrajectories3D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                            Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                            int32_t& LastStep, std::string& FunctionName);

// Table "ProbeCoordinates.DAT" of every probe's coordinate at every step.
void WriteProbeCoordinates(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                           Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                           Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                           std::string& FrepMode, std::string& FunctionName, Real& Gamma);

// Each probe's coordinate against the step, one curve per probe.
void PlotProbeEvolution(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                        Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                        Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                        std::string& FrepMode, std::string& FunctionName, Real& Gamma);
