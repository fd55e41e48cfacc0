// The five antenna objectives, whose fitness is the power gain the engine
// computes for a wire antenna built from the probe's coordinates, and the
// noise switch of the second problem.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Noise switch of the second antenna problem: "YES" adds a normal deviate to
// its fitness; the function set-up sets it to "NO".
extern std::string AddNoise;

// Gain of a centre-fed straight dipole (length x1, direction theta = x2).
Real Pbm1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of ten parallel half-wave dipoles spaced x1 apart (theta = x2).
Real Pbm2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of eight phased half-wave dipoles on a circle (phases from x1, theta = x2).
Real Pbm3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of a bent dipole of total length 2 x1 with arms at angle x2.
Real Pbm4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of Nd + 1 collinear half-wave dipoles with centre spacings x1 .. xNd.
Real Pbm5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
