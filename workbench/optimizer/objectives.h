// The objective dispatcher and the eight named benchmark functions. Every
// objective is maximised and reads the coordinates R(p, i, j) of probe p at
// step j.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// One objective: the fitness of probe p at step j of the probe array R.
using ObjectiveRoutine = Real (*)(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);

// Fitness of probe p at step j under the objective whose key is FunctionName
// (exact, case-sensitive); 0 for a key that names no objective.
Real ObjectiveFunction(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j,
                       std::string& FunctionName);

// Fitness M(p, j) of the probes p = 1..Np at step j under FunctionName, in
// probe order. The probes of an antenna problem are one batch of engine
// runs: when the engine writes no listing for any of them, or a deck or
// listing fails, EvaluationFailure (optimizer/antenna_problems.h) says why.
void EvaluateProbes(Array3<Real>& R, int16_t& Nd, const int16_t& Np, int32_t& j,
                    std::string& FunctionName, Array2<Real>& M);

// Parrott's one-dimensional F4 on x1: a damped sin^6, values in [0, 1].
Real ParrottF4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Negated two-dimensional sum of x^4 - 16 x^2 + 0.5 x over x1, x2.
Real SgoObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Negated Goldstein-Price function of x1, x2 (largest value -3 at (0, -1)).
Real GoldsteinPriceObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Negated step function; in two dimensions its plateau lies at (75, 35).
Real StepObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Sum of x_i sin(sqrt(|x_i|)), not negated.
Real Schwefel226Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Negated Colville function of x1 .. x4 (largest value 0 at (1, 1, 1, 1)).
Real ColvilleObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Negated Griewank function moved so that its best point is x_i = 75.123.
Real GriewankObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// 200 minus Himmelblau's function of x1, x2 (200 at each of its minima).
Real HimmelblauObjective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
