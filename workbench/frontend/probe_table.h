// The probe coordinate table "ProbeCoordinates.DAT" and the probe evolution
// plot of a one-dimensional run (one curve per probe over the steps).
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Table of R(p, 1, j) for every probe p and step j = 0..LastStep under a
// heading with the one-line run summary (MaxNp1D and M are not read).
void WriteProbeCoordinates(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                           Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                           Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                           std::string& FrepMode, std::string& FunctionName, Real& Gamma);

// Each probe's coordinate against the step, from the files "P1".."P<Np>",
// when Np is at most MaxNp1D; pauses five seconds after starting the plotter.
void PlotProbeEvolution(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                        Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                        Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                        std::string& FrepMode, std::string& FunctionName, Real& Gamma);
