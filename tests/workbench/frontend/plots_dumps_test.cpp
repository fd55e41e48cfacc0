// The diagnostic dumps as shown in their message boxes, and the Fibonacci
// numbers with their range errors.
#include <cstdint>

#include "fake_dialogs.h"
#include "frontend/dumps.h"
#include "plots_fixture.h"

namespace {

// The single box a dump showed.
struct Boxes : PlotFixture {
  // The installed layer points into this member, so it lives as long as the fixture and is there
  // for every dump of a test.
  FakeDialogs dialogs;
  void SetUp() override {
    // The base fixture is prepared first, so that the recording layer is the one in force when the
    // test body starts.
    PlotFixture::SetUp();
    dialogs.Install();
  }
  // Checks that exactly one box appeared since the last call, then empties the record so that the
  // next dump is judged alone. A test must therefore call this after each dump.
  std::string Shown() {
    EXPECT_EQ(dialogs.calls.size(), 1u);
    // The count check above does not stop the test, so an empty record has to be handled before
    // back() is used.
    const std::string call = dialogs.calls.empty() ? "" : dialogs.calls.back();
    dialogs.calls.clear();
    // Seven characters go: the six of "INFO||" and the closing bar. Any other kind of call comes
    // back with a leading "?", so the caller's comparison fails and prints it.
    return call.substr(0, 6) == "INFO||" ? call.substr(6, call.size() - 7) : "?" + call;
  }
};

// The text split at its carriage returns (each line ends with one).
std::vector<std::string> CrLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // After the loop start lies just past the last carriage return, which is the end of the text
  // only if nothing follows it. An empty text passes and gives no lines.
  EXPECT_EQ(start, text.size()) << "text does not end with a carriage return";
  return lines;
}

}  // namespace

using Dumps = Boxes;

TEST_F(Dumps, FibonacciNumbersAndTheirRange) {
  // The sequence starts 1, 1, so argument 4 gives 5. Argument 91 is the last whose value fits a
  // signed 64-bit integer; the next would be about 1.2E19.
  const struct {
    int16_t n;
    uint64_t value;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {10, 89}, {91, 7540113804746346429ULL}};
  for (const auto& row : cases) {
    int16_t n = row.n;
    EXPECT_EQ(static_cast<uint64_t>(Fibonacci(n)), row.value) << row.n;
  }
  // No valid argument may raise a box, and the record must be empty for the error cases that
  // follow.
  EXPECT_TRUE(dialogs.calls.empty());
  const struct {
    int16_t n;
    std::string box;
  } errors[] = {
      {-1, "ERROR!  Fibonacci argument-1 > 91.  Out of range or < 0..."},
      {92, "ERROR!  Fibonacci argument 92 > 91.  Out of range or < 0..."},
  };
  // Both ends of the range return 0 and show one box each. A positive number is printed with a
  // blank in the sign's place, which is why "-1" joins the word before it and 92 does not.
  for (const auto& row : errors) {
    int16_t n = row.n;
    EXPECT_EQ(Fibonacci(n), 0);
    EXPECT_EQ(Shown(), row.box);
  }
}

TEST_F(Dumps, ProbeArrays) {
  int16_t np = 1, nd = 2;
  int32_t nt = 1, j = 1;
  // Each value spells its own indices, as 1.21 does for probe 1, dimension 2, step 1, so swapped
  // indices would show in the text. Steps count from 0, so nt = 1 gives two of them.
  Array3<Real> R = NamedPositions(1, 2, 1);
  ShowPositions(np, nd, nt, R);
  EXPECT_EQ(Shown(), "Position Vector Matrix R()\rR( 1,  1,  0) = 1.1\rR( 1,  1,  1) = 1.11\r"
                     "R( 1,  2,  0) = 1.2\rR( 1,  2,  1) = 1.21\r");
  ShowPositionsAtStep(np, nd, j, R);
  EXPECT_EQ(Shown(), "Position Vector Matrix R() at step  1:\rR( 1,  1,  1) = 1.11\r"
                     "R( 1,  2,  1) = 1.21\r");
  // A negative fraction checks that the minus takes the place of the blank and that no zero stands
  // before the point.
  R(1, 2, 1) = -0.5;
  ShowAccelerations(np, nd, nt, R);
  EXPECT_EQ(Shown(), "Acceleration Vector Matrix A()\rA( 1,  1,  0) = 1.1\rA( 1,  1,  1) = 1.11\r"
                     "A( 1,  2,  0) = 1.2\rA( 1,  2,  1) =-.5\r");
  ShowAccelerationsAtStep(np, nd, j, R);
  EXPECT_EQ(Shown(), "Acceleration matrix A() at step  1:\rA( 1,  1,  1) = 1.11\r"
                     "A( 1,  2,  1) =-.5\r");
  Array2<Real> M = Fitness({{0.5, 0}, {-2, 1E20}});
  // The fitness matrix has a row for each of two probes, so the probe count must grow with it or
  // the second row would not be shown.
  np = 2;
  ShowFitness(np, nt, M);
  EXPECT_EQ(Shown(), "Fitness Matrix M()\rM( 1,  0) = .5\rM( 1,  1) = 0\rM( 2,  0) =-2\r"
                     "M( 2,  1) = 1E+20\r");
  ShowFitnessAtStep(np, j, M);
  EXPECT_EQ(Shown(), "Fitness matrix M() at step  1:\rM( 1,  1) = 0\rM( 2,  1) = 1E+20\r");
}

TEST_F(Dumps, DecisionSpaceAndRunParameters) {
  int16_t nd = 2;
  Array1<Real> lo = Bounds({-5, 0.25}), hi = Bounds({5, 3});
  ShowDecisionSpace(nd, lo, hi);
  EXPECT_EQ(Shown(), "XiMin( 1 ) = -5   XiMax( 1 ) =  5\rXiMin( 2 ) =  .25   XiMax( 2 ) =  3\r");
  // With no dimensions the box still appears, but with an empty text.
  nd = 0;
  ShowDecisionSpace(nd, lo, hi);
  EXPECT_EQ(Shown(), "");

  std::string name = "GP", probes = "UNIFORM ON-AXIS", accel = "ZERO", mode = "VARIABLE";
  int16_t np = 8;
  nd = 2;
  int32_t nt = 500;
  Real g = 2, delt = 1, alpha = 2, beta = 2, frep = 0.5;
  ShowRunParameters(name, nd, np, nt, g, delt, alpha, beta, frep, probes, accel, mode);
  EXPECT_EQ(CrLines(Shown()),
            std::vector<std::string>({"Function = GP", "Nd =  2", "Np =  8", "Nt =  500",
                                      "G  =  2", "DeltaT =  1", "Alpha =  2", "Beta  =  2",
                                      "Frep  =  .5", "Init Probes: UNIFORM ON-AXIS",
                                      "Init Accel:  ZERO", "Retrive Method: VARIABLE"}));
}

TEST_F(Dumps, ConstantsInFourGroups) {
  // The dump's second group prints the text constants, so they have to be filled before it runs.
  InitTextConstants();
  ShowConstants();
  const std::vector<std::string> lines = CrLines(Shown());
  // Lines are read by index up to 33 below, so a shorter dump has to end the test here.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "Mathematical Constants:");
  EXPECT_EQ(lines[2], "Pi= 3.14159265358979");
  EXPECT_EQ(lines[7], "e= 2.71828182845904");  // digit 16 is a 5: to the even digit
  // Rounding to 15 digits gives 1.41421356237310, and the trailing zero is then dropped.
  EXPECT_EQ(lines[8], "Sqr2= 1.4142135623731");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "Alphabet, Digits & Special Characters:");
  EXPECT_EQ(lines[11], "Alphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(lines[12], "Digits=0123456789");
  EXPECT_EQ(lines[13], "quote=\"");
  EXPECT_EQ(lines[14], "Spec chars='(),#:;/_");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "E&M Constants:");
  // Only the label is compared here, as for Meters2NautMi below; the number itself is not checked.
  EXPECT_EQ(lines[18].substr(0, 5), "Eps0=");
  EXPECT_EQ(lines[21], "");
  EXPECT_EQ(lines[22], "Conversion Factors:");
  EXPECT_EQ(lines[23], "Rad2Deg= 57.2957795130823");
  EXPECT_EQ(lines[32].substr(0, 14), "Meters2NautMi=");
  EXPECT_EQ(lines[33], "");
}
