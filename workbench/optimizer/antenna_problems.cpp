// The antenna objectives. Until their deck writing and engine runs exist, each
// returns the fitness of an evaluation that finds no listing: 1.
#include "optimizer/antenna_problems.h"

std::string AddNoise;

// Fitness of an evaluation without a readable listing (a gain of 0 dB).
static const Real kNoListingFitness = 1;

// Stand-in for the dipole problem: the no-listing fitness.
Real Pbm1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return kNoListingFitness;
}

// Stand-in for the ten-dipole array problem: the no-listing fitness.
Real Pbm2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return kNoListingFitness;
}

// Stand-in for the phased circular array problem: the no-listing fitness.
Real Pbm3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return kNoListingFitness;
}

// Stand-in for the bent dipole problem: the no-listing fitness.
Real Pbm4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return kNoListingFitness;
}

// Stand-in for the collinear array problem: the no-listing fitness.
Real Pbm5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return kNoListingFitness;
}
