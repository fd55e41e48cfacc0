// The workbench's global numeric constants (mathematical, electromagnetic,
// unit conversions), their three initialisers, and the one shared random
// stream with its uniform, ranged and normal deviates.
#pragma once

#include <cstdint>

#include "numbers/numbers.h"

// Mathematical constants (InitMathConstants). Pi, e and Sqr2 are 18-digit
// truncations of the true values; the derived ones are computed from them.
extern Real EulerConst;
extern Real Pi;
extern Real PiOver2;
extern Real PiOver4;
extern Real TwoPi;
extern Real FourPi;
extern Real e;
extern Real Sqr2;

// Electromagnetic constants (InitFieldConstants; needs Pi).
extern Real Mu0;
extern Real Eps0;
extern Real c;
extern Real Eta0;

// Conversion factors (InitUnitConstants; needs Pi).
extern Real Rad2Deg;
extern Real Deg2Rad;
extern Real Ft2meters;
extern Real Meters2Ft;
extern Real Inches2Meters;
extern Real Meters2Inches;
extern Real Miles2Meters;
extern Real Meters2Miles;
extern Real NautMi2Meters;
extern Real Meters2NautMi;

// Sets the mathematical constants.
void InitMathConstants();
// Sets the electromagnetic constants from Pi.
void InitFieldConstants();
// Sets the unit conversion factors from Pi.
void InitUnitConstants();

// The one uniform random stream of the workbench (a 64-bit counter-based
// generator); every draw anywhere advances it.
struct RandomStream {
  uint64_t state;
};
extern RandomStream WorkbenchRandom;

// Seeds the shared stream from the time of day in seconds since midnight
// (milliseconds count); done once at start.
void SeedRandom(Real SecondsSinceMidnight);
// Draws the next uniform value u of the shared stream, 0 <= u < 1.
Real UniformRandom();
// a + (b - a) * u for one uniform draw u; the arguments are not checked.
Real RandomBetween(const Real& a, const Real& b);
// One normal deviate by Box-Muller: draws u1 then u2 and returns
// mean + sigma * sqrt(-2 ln u1) * cos(2 pi u2).
Real GaussRandom(const Real& mean, const Real& sigma);
