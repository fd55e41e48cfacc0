// The Parrott F4 curve, the function surface, and the removal of the
// probe-evolution data files.
#include "frontend/function_plots.h"

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"
#include "optimizer/antenna_problems.h"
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
// draws the surface and waits for the plotter. The grid of an antenna problem
// is one batch of engine runs; when its results cannot be trusted
// (EvaluationFailure) nothing is drawn.
void PlotFunctionSurface(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                         Array3<Real>& R) {
  const int antenna = AntennaProblemNumber(FunctionName);
  const int16_t n = antenna != 0 ? kCoarseGrid : kFineGrid;
  const Real d1 = (XiMax(1) - XiMin(1)) / static_cast<Real>(n - 1);
  const Real d2 = (XiMax(2) - XiMin(2)) / static_cast<Real>(n - 1);
  int16_t nd = 2, p = 1;
  int32_t j = 0;
  // The grid points in table order, and their values.
  std::vector<Real> x1s, x2s, zs;
  std::vector<std::vector<std::string>> decks;
  for (int16_t i = 1; i <= n; ++i) {
    R(1, 1, 0) = XiMin(1) + d1 * static_cast<Real>(i - 1);
    for (int16_t k = 1; k <= n; ++k) {
      R(1, 2, 0) = XiMin(2) + d2 * static_cast<Real>(k - 1);
      x1s.push_back(R(1, 1, 0));
      x2s.push_back(R(1, 2, 0));
      if (antenna != 0)
        decks.push_back(AntennaDeckCards(antenna, R, nd, p, j));
      else
        zs.push_back(ObjectiveFunction(R, nd, p, j, FunctionName));
    }
  }
  if (antenna != 0) {
    EvaluateAntennaDecks(antenna, decks, "the function plot", "grid point", zs);
    if (!EvaluationFailure.empty()) return;
  }
  std::vector<std::string> lines;
  for (size_t k = 0; k < zs.size(); ++k) {
    lines.push_back(ApplyMask("######.###### ######.###### #######.######^^^^",
                              {x1s[k], x2s[k], zs[k]}));
    if ((k + 1) % static_cast<size_t>(n) == 0) lines.push_back("");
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
