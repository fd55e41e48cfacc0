// Diagnostic dumps: message boxes with the global constants, the probe
// arrays, the decision space or the run parameters, and the Fibonacci
// numbers. Nothing in the workbench calls them.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// The mathematical, text, electromagnetic and conversion constants.
void ShowConstants();
// R(p, i, j) for every probe, coordinate and step 0..Nt.
void ShowPositions(int16_t& Np, int16_t& Nd, int32_t& Nt, Array3<Real>& R);
// R(p, i, j) for every probe and coordinate at step j.
void ShowPositionsAtStep(int16_t& Np, int16_t& Nd, int32_t& j, Array3<Real>& R);
// A(p, i, j) for every probe, coordinate and step 0..Nt.
void ShowAccelerations(int16_t& Np, int16_t& Nd, int32_t& Nt, Array3<Real>& A);
// A(p, i, j) for every probe and coordinate at step j.
void ShowAccelerationsAtStep(int16_t& Np, int16_t& Nd, int32_t& j, Array3<Real>& A);
// M(p, j) for every probe and step 0..Nt.
void ShowFitness(int16_t& Np, int32_t& Nt, Array2<Real>& M);
// M(p, j) for every probe at step j.
void ShowFitnessAtStep(int16_t& Np, int32_t& j, Array2<Real>& M);
// XiMin(i) and XiMax(i) for i = 1..Nd.
void ShowDecisionSpace(int16_t& Nd, Array1<Real>& XiMin, Array1<Real>& XiMax);
// The run parameters and set-up choices.
void ShowRunParameters(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                       Real& DelT, Real& Alpha, Real& Beta, Real& Frep, std::string& InitProbes,
                       std::string& InitAccel, std::string& FrepMode);

// Fibonacci number F(n) with F(0) = F(1) = 1 for 0 <= n <= 91; any other n
// shows an error box and gives 0.
Real Fibonacci(int16_t& n);
