// The set-up table of the 36 objective functions and SetupFunction.
#include "frontend/function_setup.h"

#include <algorithm>

#include "frontend/main_sequence.h"
#include "frontend/parameter_editing.h"
#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "platform/files.h"

namespace {

// Entry with the same bounds on every axis.
SetupEntry Symmetric(const char* key, int16_t nd, bool fixed_nd, int16_t np_nd, int32_t nt, Real b,
                     bool grid) {
  // The values fill the members of SetupEntry by position, so the order must match the struct. The
  // zeros for lo2 and hi2 are placeholders: SetupFunction reads them only when two_axes is true.
  return {key, nd, fixed_nd, np_nd, nt, -b, b, false, 0, 0, grid};
}

// Entry with every axis in [lo, hi].
SetupEntry Box(const char* key, int16_t nd, bool fixed_nd, int16_t np_nd, int32_t nt, Real lo, Real hi,
               bool grid) {
  return {key, nd, fixed_nd, np_nd, nt, lo, hi, false, 0, 0, grid};
}

// Entry whose two axes have their own bounds.
SetupEntry TwoAxes(const char* key, int16_t nd, int16_t np_nd, int32_t nt, Real lo1, Real hi1,
                   Real lo2, Real hi2, bool grid) {
  // The dimension count is fixed for these entries, because separate bounds exist for axes 1 and 2
  // only.
  return {key, nd, true, np_nd, nt, lo1, hi1, true, lo2, hi2, grid};
}

// Writes "INFILE.DAT" naming the deck and the listing of antenna problem n;
// when it cannot be written no engine run can be trusted (EvaluationFailure).
void WriteInfile(char n) {
  // n is the digit character, not a number: '3' names PBM3.ZOR and PBM3.OUT, without the
  // underscore of the key.
  const std::string stem = std::string("PBM") + n;
  std::string error;
  if (!WriteWholeFile("INFILE.DAT", stem + ".ZOR\r\n" + stem + ".OUT\r\n", error))
    EvaluationFailure = "'INFILE.DAT' could not be written (" + error + ").";
}

}  // namespace

// Entries in the order of the function numbers 1 to 36.
std::vector<SetupEntry> SetupTable() {
  // The flag before np_nd is fixed_nd and the last one is grid; TwoAxes takes only the grid flag.
  const bool Y = true, N = false;
  return {
      Box("ParrottF4", 1, Y, 3, 500, 0, 1, N),
      Symmetric("SGO", 2, Y, 4, 500, 50, Y),
      Symmetric("GP", 2, Y, 4, 500, 100, Y),
      Symmetric("STEP", 2, N, 4, 500, 100, Y),
      Symmetric("SCHWEFEL_226", 30, N, 4, 500, 500, Y),
      Symmetric("COLVILLE", 4, Y, 4, 500, 10, Y),
      Symmetric("GRIEWANK", 2, N, 4, 500, 600, Y),
      Symmetric("F1", 30, N, 2, 500, 100, Y),
      Symmetric("F2", 30, N, 2, 500, 10, Y),
      Symmetric("F3", 30, N, 2, 500, 100, Y),
      Symmetric("F4", 30, N, 2, 500, 100, Y),
      Symmetric("F5", 30, N, 2, 500, 30, Y),
      Symmetric("F6", 30, N, 2, 500, 100, Y),
      Symmetric("F7", 30, N, 2, 100, 1.28L, Y),
      Symmetric("F8", 30, N, 2, 500, 500, Y),
      Symmetric("F9", 30, N, 2, 500, 5.12L, Y),
      Symmetric("F10", 30, N, 2, 500, 32, Y),
      Symmetric("F11", 30, N, 2, 500, 600, Y),
      Symmetric("F12", 30, N, 2, 500, 50, Y),
      Symmetric("F13", 30, N, 2, 500, 50, Y),
      Symmetric("F14", 2, Y, 4, 500, 65.536L, Y),
      Symmetric("F15", 4, Y, 4, 500, 5, N),
      Symmetric("F16", 2, Y, 4, 500, 5, Y),
      TwoAxes("F17", 2, 4, 500, -5, 10, 0, 15, Y),
      Symmetric("F18", 2, Y, 4, 500, 2, Y),
      Box("F19", 3, Y, 4, 500, 0, 1, N),
      Box("F20", 6, Y, 4, 500, 0, 1, N),
      Box("F21", 4, Y, 4, 500, 0, 10, N),
      Box("F22", 4, Y, 4, 500, 0, 10, N),
      Box("F23", 4, Y, 4, 500, 0, 10, N),
      TwoAxes("PBM_1", 2, 2, 100, 0.5L, 3, 0, PiOver2, N),
      TwoAxes("PBM_2", 2, 4, 100, 5, 15, 0, Pi, N),
      TwoAxes("PBM_3", 2, 4, 100, 0, 4, 0, Pi, N),
      TwoAxes("PBM_4", 2, 4, 100, 0.5L, 1.5L, Pi / 18, Pi / 2, N),
      Box("PBM_5", 5, Y, 4, 100, 0.5L, 1.5L, N),
      Symmetric("HIMMELBLAU", 2, Y, 4, 500, 6, Y),
  };
}

// Table look-up, editing, bounds, grid count, INFILE.DAT, step cap, diagonal.
void SetupFunction(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                   Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                   Array3<Real>& A, Array2<Real>& M, Array1<Real>& XiMin, Array1<Real>& XiMax,
                   Array1<Real>& XiMinStart, Array1<Real>& XiMaxStart, Real& Ldiag,
                   std::string& InitProbes, std::string& InitAccel, std::string& FrepMode) {
  const std::vector<SetupEntry> table = SetupTable();
  // The match is exact and case-sensitive. An unknown key skips the whole block, leaving the
  // caller's parameters and bounds as they were, but the step cap and the diagonal still apply.
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const SetupEntry& s) { return s.key == FunctionName; });
  if (found != table.end()) {
    const SetupEntry& entry = *found;
    if (FunctionName == "PBM_2") AddNoise = "NO";
    Nd = entry.nd;
    int16_t NpNd = entry.np_nd;
    Np = static_cast<int16_t>(Nd * NpNd);
    Nt = entry.nt;
    G = 2;
    Alpha = 2;
    Beta = 2;
    DelT = 1;
    InitProbes = "UNIFORM ON-AXIS";
    InitAccel = "ZERO";
    Frep = FunctionName == "ParrottF4" ? 0.9L : 0.5L;
    FrepMode = FunctionName == "ParrottF4" ? "FIXED" : "VARIABLE";

    EditRunParameters(NpNd, Np, Nd, Nt, G, Alpha, Beta, DelT, Frep, InitProbes, InitAccel, FrepMode,
                      FunctionName);

    // An edited Nd survives only where fixed_nd is false. This must come before Np and the bounds
    // arrays, which are both sized from Nd.
    if (entry.fixed_nd) Nd = entry.nd;
    if (FunctionName == "ParrottF4") NpNd = std::max<int16_t>(NpNd, 3);
    // Np is derived again, so a value left by the editing is replaced: F1 with Nd 10 and NpNd 4
    // gives 40 probes.
    Np = static_cast<int16_t>(Nd * NpNd);

    XiMin.Resize(1, Nd);
    XiMax.Resize(1, Nd);
    for (int i = 1; i <= Nd; ++i) {
      // For F17 this gives axis 1 the range -5 to 10 and axis 2 the range 0 to 15.
      const bool second = entry.two_axes && i == 2;
      XiMin(i) = second ? entry.lo2 : entry.lo1;
      XiMax(i) = second ? entry.hi2 : entry.hi1;
    }
    // RestoreDecisionSpace copies these back before each optimizer run, so every run begins with
    // the bounds set here.
    XiMinStart.Resize(1, Nd);
    XiMaxStart.Resize(1, Nd);
    for (int i = 1; i <= Nd; ++i) {
      XiMinStart(i) = XiMin(i);
      XiMaxStart(i) = XiMax(i);
    }

    // The default placement is "UNIFORM ON-AXIS", so this applies only after the editing chose the
    // grid. With NpNd 4, Np becomes 16 instead of the 8 that two dimensions would give.
    if (entry.grid && InitProbes == "2D GRID") {
      Np = static_cast<int16_t>(NpNd * NpNd);
      // Created only when the probe arrays can be held at all; the main
      // sequence checks and reports their size again before the runs.
      if (ProbeArraysFit(Np, Nd, Nt)) R.Resize(1, Np, 1, Nd, 0, Nt);
    }
    // The length test guarantees that index 4 exists and is the only character after the prefix;
    // PBM_4 passes '4'.
    if (FunctionName.rfind("PBM_", 0) == 0 && FunctionName.size() == 5) WriteInfile(FunctionName[4]);
  }

  // The cap comes after the editing and so limits an edited Nt too; smaller values stay, and
  // exactly 100 dimensions are not capped.
  if (Nd > 100) Nt = std::min<int32_t>(Nt, 200);
  Ldiag = 0;
  // For an unknown key the bounds arrays keep the caller's size, so the sum stops at the shortest
  // of Nd and both arrays to avoid reading past their ends.
  const int axes = std::min<int>(Nd, std::min(XiMin.hi, XiMax.hi));
  for (int i = 1; i <= axes; ++i) Ldiag += (XiMax(i) - XiMin(i)) * (XiMax(i) - XiMin(i));
  // SGO has two axes of width 100, so the sum is 20000 and the diagonal about 141.42.
  Ldiag = Sqrt(Ldiag);
}
