// Global numeric constants of the workbench, their initialisers, and the
// shared random stream with its deviates.
#include "optimizer/constants.h"

#include <cmath>

Real EulerConst = 0;
Real Pi = 0;
Real PiOver2 = 0;
Real PiOver4 = 0;
Real TwoPi = 0;
Real FourPi = 0;
Real e = 0;
Real Sqr2 = 0;

Real Mu0 = 0;
Real Eps0 = 0;
Real c = 0;
Real Eta0 = 0;

Real Rad2Deg = 0;
Real Deg2Rad = 0;
Real Ft2meters = 0;
Real Meters2Ft = 0;
Real Inches2Meters = 0;
Real Meters2Inches = 0;
Real Miles2Meters = 0;
Real Meters2Miles = 0;
Real NautMi2Meters = 0;
Real Meters2NautMi = 0;

RandomStream WorkbenchRandom = {0};

// Sets the mathematical constants; Pi, e and Sqr2 from their 18-digit literals.
void InitMathConstants() {
  EulerConst = 0.577215664901532860L;
  Pi = 3.14159265358979323L;
  PiOver2 = Pi / 2;
  PiOver4 = Pi / 4;
  TwoPi = Pi * 2;
  FourPi = Pi * 4;
  e = 2.71828182845904523L;
  Sqr2 = 1.41421356237309504L;
}

// The factor 1E-12 of Eps0 is held in single precision and widened.
static const float kPico = 1E-12f;

// Sets the electromagnetic constants; reads Pi.
void InitFieldConstants() {
  Mu0 = Pi * 4E-7L;
  Eps0 = 8.854L * static_cast<Real>(kPico);
  c = 2.998E8L;
  Eta0 = Sqrt(Mu0 / Eps0);
}

// Sets the unit conversion factors; reads Pi.
void InitUnitConstants() {
  Rad2Deg = 180 / Pi;
  Deg2Rad = 1 / Rad2Deg;
  Ft2meters = 0.3048L;
  Meters2Ft = 1 / Ft2meters;
  Inches2Meters = 0.0254L;
  Meters2Inches = 1 / Inches2Meters;
  Miles2Meters = 1609.344L;
  Meters2Miles = 1 / Miles2Meters;
  NautMi2Meters = 1852;
  Meters2NautMi = 1 / NautMi2Meters;
}

// Step of the counter (the odd 64-bit golden-ratio constant).
static const uint64_t kStreamStep = 0x9E3779B97F4A7C15ULL;

// Seeds the stream from the time of day: the whole milliseconds since midnight
// become the counter's start.
void SeedRandom(Real SecondsSinceMidnight) {
  const int64_t ms = ToInt64(SecondsSinceMidnight * 1000);
  WorkbenchRandom.state = static_cast<uint64_t>(ms) * kStreamStep;
}

// Next uniform value: the counter advances by a fixed odd step and its value is
// scrambled by a bijective mix; the 64 bits scaled by 2^-64 are exact in a
// 64-bit mantissa and stay below 1.
Real UniformRandom() {
  WorkbenchRandom.state += kStreamStep;
  uint64_t z = WorkbenchRandom.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z = z ^ (z >> 31);
  return std::ldexp(static_cast<Real>(z), -64);
}

// One uniform draw scaled to run from a towards b.
Real RandomBetween(const Real& a, const Real& b) {
  const Real u = UniformRandom();
  return a + (b - a) * u;
}

// One value of the Box-Muller pair; u1 is drawn before u2.
Real GaussRandom(const Real& mean, const Real& sigma) {
  const Real u1 = UniformRandom();
  const Real u2 = UniformRandom();
  return mean + sigma * Sqrt(-2 * Ln(u1)) * std::cos(TwoPi * u2);
}
