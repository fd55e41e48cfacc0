// The Parrott F4 curve, the function surface, and the removal of the
// probe-evolution data files.
#include "frontend/function_plots.h"

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"
#include "optimizer/objectives.h"
#include "platform/files.h"

namespace {

// Points of the Parrott F4 curve, both bounds included.
const int32_t kCurvePoints = 32001;

// Grid points per axis of a surface: antenna problems run the engine for
// every point and get the coarse grid.
const int16_t kFineGrid = 100;
const int16_t kCoarseGrid = 25;

// Largest number of probe-evolution data files.
const int16_t kProbeFiles = 15;

}  // namespace

// Tabulates F4 at 32001 points, then draws the curve without waiting.
void PlotParrottF4(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                   Array3<Real>& R) {
  if (FunctionName != "ParrottF4") return;
  const Real dx = (XiMax(1) - XiMin(1)) / static_cast<Real>(kCurvePoints - 1);
  std::vector<std::string> lines;
  lines.reserve(kCurvePoints);
  int16_t nd = 1, p = 1;
  int32_t j = 0;
  for (int32_t i = 1; i <= kCurvePoints; ++i) {
    R(1, 1, 0) = XiMin(1) + dx * static_cast<Real>(i - 1);
    const Real f = ParrottF4Objective(R, nd, p, j);
    lines.push_back(ApplyMask("#.######  #.######", {R(1, 1, 0), f}));
  }
  WritePlotFile("ParrottF4", lines);

  int16_t x = ScreenPart(0.2L, ScreenWidth), y = ScreenPart(0.2L, ScreenHeight);
  int16_t w = ScreenPart(0.6L, ScreenWidth), h = ScreenPart(0.6L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
  Plot2D("ParrottF4", "Parrott F4 Function", "0.7", "0.7", "X\\n\\n.", ".\\n\\nParrott F4(X)", "",
         "", "0", "1", "0", "1", "", "", "wgnuplot.exe", " with lines linewidth 2", "");
}

// Tabulates the objective on an N by N grid in blocks of constant x1, then
// draws the surface and waits for the plotter.
void PlotFunctionSurface(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                         Array3<Real>& R) {
  const bool antenna = FunctionName == "PBM_1" || FunctionName == "PBM_2" ||
                       FunctionName == "PBM_3" || FunctionName == "PBM_4" ||
                       FunctionName == "PBM_5";
  const int16_t n = antenna ? kCoarseGrid : kFineGrid;
  const Real d1 = (XiMax(1) - XiMin(1)) / static_cast<Real>(n - 1);
  const Real d2 = (XiMax(2) - XiMin(2)) / static_cast<Real>(n - 1);
  std::vector<std::string> lines;
  int16_t nd = 2, p = 1;
  int32_t j = 0;
  for (int16_t i = 1; i <= n; ++i) {
    R(1, 1, 0) = XiMin(1) + d1 * static_cast<Real>(i - 1);
    for (int16_t k = 1; k <= n; ++k) {
      R(1, 2, 0) = XiMin(2) + d2 * static_cast<Real>(k - 1);
      const Real z = ObjectiveFunction(R, nd, p, j, FunctionName);
      lines.push_back(ApplyMask("######.###### ######.###### #######.######^^^^",
                                {R(1, 1, 0), R(1, 2, 0), z}));
    }
    lines.push_back("");
  }
  WritePlotFile("TwoDplot.DAT", lines);

  int16_t x = ScreenPart(0.1L, ScreenWidth), y = ScreenPart(0.1L, ScreenHeight);
  int16_t w = ScreenPart(0.6L, ScreenWidth), h = ScreenPart(0.6L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
  const std::string coarse = FunctionName.find("PBM_") != std::string::npos ? "Coarse " : "";
  Plot3D("TwoDplot.DAT", coarse + "Plot of " + FunctionName + " Function", "", "0.6", "0.6", "1.2",
         "x1", "x2", "z=F(x1,x2)", "", "", "wgnuplot.exe", "", "", "", "", "");
}

// Deletes "P1".."P15" where present.
void DeleteProbeFiles() {
  for (int16_t k = 1; k <= kProbeFiles; ++k) DeleteFile("P" + IntToText(k));
}
