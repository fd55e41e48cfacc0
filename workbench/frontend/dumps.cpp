// The diagnostic message boxes and the Fibonacci numbers.
#include "frontend/dumps.h"

#include "frontend/main_sequence.h"
#include "optimizer/constants.h"
#include "platform/dialogs.h"

namespace {

// Lines of a dump end with a carriage return alone.
const char kCR = '\r';

// Largest argument whose Fibonacci number fits in 64 bits.
const int16_t kLargestFibonacci = 91;

// "name" + the decimal text of x with its leading blank, then CR.
std::string ValueLine(const std::string& name, Real x) { return name + DecimalText(x) + kCR; }

// "X( p,  i,  j) = value" lines of a probe array.
std::string ArrayLine(char name, int16_t p, int16_t i, int32_t j, Real value) {
  return std::string(1, name) + "(" + DecimalText16(p) + ", " + DecimalText16(i) + ", " +
         DecimalText32(j) + ") =" + DecimalText(value) + kCR;
}

// "M( p,  j) = value".
std::string FitnessLine(int16_t p, int32_t j, Real value) {
  return "M(" + DecimalText16(p) + ", " + DecimalText32(j) + ") =" + DecimalText(value) + kCR;
}

}  // namespace

// Four groups of constants separated by empty lines, ending with one.
void ShowConstants() {
  std::string text = std::string("Mathematical Constants:") + kCR;
  text += ValueLine("Euler const=", EulerConst) + ValueLine("Pi=", Pi) +
          ValueLine("Pi/2=", PiOver2) + ValueLine("Pi/4=", PiOver4) + ValueLine("2Pi=", TwoPi) +
          ValueLine("4Pi=", FourPi) + ValueLine("e=", e) + ValueLine("Sqr2=", Sqr2) + kCR;
  text += std::string("Alphabet, Digits & Special Characters:") + kCR;
  text += "Alphabet=" + Alphabet + kCR + "Digits=" + Digits + kCR + "quote=" + Quote + kCR +
          "Spec chars=" + SpecChars + kCR + kCR;
  text += std::string("E&M Constants:") + kCR;
  text += ValueLine("Mu0=", Mu0) + ValueLine("Eps0=", Eps0) + ValueLine("c=", c) +
          ValueLine("Eta0=", Eta0) + kCR;
  text += std::string("Conversion Factors:") + kCR;
  text += ValueLine("Rad2Deg=", Rad2Deg) + ValueLine("Deg2Rad=", Deg2Rad) +
          ValueLine("Ft2meters=", Ft2meters) + ValueLine("Meters2Ft=", Meters2Ft) +
          ValueLine("Inches2Meters=", Inches2Meters) + ValueLine("Meters2Inches=", Meters2Inches) +
          ValueLine("Miles2Meters=", Miles2Meters) + ValueLine("Meters2Miles=", Meters2Miles) +
          ValueLine("NautMi2Meters=", NautMi2Meters) + ValueLine("Meters2NautMi=", Meters2NautMi) +
          kCR;
  InfoBox(text);
}

// Probes, then coordinates, then steps innermost.
void ShowPositions(int16_t& Np, int16_t& Nd, int32_t& Nt, Array3<Real>& R) {
  std::string text = std::string("Position Vector Matrix R()") + kCR;
  for (int16_t p = 1; p <= Np; ++p)
    for (int16_t i = 1; i <= Nd; ++i)
      for (int32_t j = 0; j <= Nt; ++j) text += ArrayLine('R', p, i, j, R(p, i, j));
  InfoBox(text);
}

// Probes, then coordinates, at one step.
void ShowPositionsAtStep(int16_t& Np, int16_t& Nd, int32_t& j, Array3<Real>& R) {
  std::string text = "Position Vector Matrix R() at step " + DecimalText32(j) + ":" + kCR;
  for (int16_t p = 1; p <= Np; ++p)
    for (int16_t i = 1; i <= Nd; ++i) text += ArrayLine('R', p, i, j, R(p, i, j));
  InfoBox(text);
}

// As ShowPositions for the accelerations.
void ShowAccelerations(int16_t& Np, int16_t& Nd, int32_t& Nt, Array3<Real>& A) {
  std::string text = std::string("Acceleration Vector Matrix A()") + kCR;
  for (int16_t p = 1; p <= Np; ++p)
    for (int16_t i = 1; i <= Nd; ++i)
      for (int32_t j = 0; j <= Nt; ++j) text += ArrayLine('A', p, i, j, A(p, i, j));
  InfoBox(text);
}

// As ShowPositionsAtStep for the accelerations.
void ShowAccelerationsAtStep(int16_t& Np, int16_t& Nd, int32_t& j, Array3<Real>& A) {
  std::string text = "Acceleration matrix A() at step " + DecimalText32(j) + ":" + kCR;
  for (int16_t p = 1; p <= Np; ++p)
    for (int16_t i = 1; i <= Nd; ++i) text += ArrayLine('A', p, i, j, A(p, i, j));
  InfoBox(text);
}

// Probes, then steps innermost.
void ShowFitness(int16_t& Np, int32_t& Nt, Array2<Real>& M) {
  std::string text = std::string("Fitness Matrix M()") + kCR;
  for (int16_t p = 1; p <= Np; ++p)
    for (int32_t j = 0; j <= Nt; ++j) text += FitnessLine(p, j, M(p, j));
  InfoBox(text);
}

// Every probe at one step.
void ShowFitnessAtStep(int16_t& Np, int32_t& j, Array2<Real>& M) {
  std::string text = "Fitness matrix M() at step " + DecimalText32(j) + ":" + kCR;
  for (int16_t p = 1; p <= Np; ++p) text += FitnessLine(p, j, M(p, j));
  InfoBox(text);
}

// One line per axis, no heading.
void ShowDecisionSpace(int16_t& Nd, Array1<Real>& XiMin, Array1<Real>& XiMax) {
  std::string text;
  for (int16_t i = 1; i <= Nd; ++i)
    text += "XiMin(" + DecimalText16(i) + " ) = " + DecimalText(XiMin(i)) + "   XiMax(" +
            DecimalText16(i) + " ) = " + DecimalText(XiMax(i)) + kCR;
  InfoBox(text);
}

// One line per parameter.
void ShowRunParameters(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                       Real& DelT, Real& Alpha, Real& Beta, Real& Frep, std::string& InitProbes,
                       std::string& InitAccel, std::string& FrepMode) {
  std::string text = "Function = " + FunctionName + kCR;
  text += "Nd = " + DecimalText16(Nd) + kCR + "Np = " + DecimalText16(Np) + kCR + "Nt = " +
          DecimalText32(Nt) + kCR;
  text += ValueLine("G  = ", G) + ValueLine("DeltaT = ", DelT) + ValueLine("Alpha = ", Alpha) +
          ValueLine("Beta  = ", Beta) + ValueLine("Frep  = ", Frep);
  text += "Init Probes: " + InitProbes + kCR + "Init Accel:  " + InitAccel + kCR +
          "Retrive Method: " + FrepMode + kCR;
  InfoBox(text);
}

// Sums of the two numbers before, in 64-bit integers.
Real Fibonacci(int16_t& n) {
  if (n < 0 || n > kLargestFibonacci) {
    InfoBox("ERROR!  Fibonacci argument" + DecimalText16(n) + " > 91.  Out of range or < 0...");
    return 0;
  }
  uint64_t before = 1, current = 1;
  for (int16_t k = 2; k <= n; ++k) {
    const uint64_t next = before + current;
    before = current;
    current = next;
  }
  return static_cast<Real>(current);
}
