// The benchmark suite F1 to F23 (all maximised: minimisation benchmarks are
// negated), the penalty term of F12 and F13, and the foxhole grid of F14.
#pragma once

#include <cstdint>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// The 25 foxhole centres of F14: FoxholeA(1, k), FoxholeA(2, k), k = 1 .. 25,
// the points of a 5 by 5 grid of spacing 16, the first coordinate fastest.
extern Array2<Real> FoxholeA;

// Creates FoxholeA (1..2, 1..25) and fills it with the grid points.
void FillFoxholeA();

// k (x - a)^m above a, k (-x - a)^m below -a, otherwise 0.
Real PenaltyU(const Real& x, const Real& a, const Real& k, const Real& m);

Real F1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F6Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F7Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F8Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F9Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F10Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F11Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F12Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F13Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F14Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F15Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F16Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F17Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F18Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F19Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F20Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F21Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F22Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
Real F23Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
