// The two- and three-dimensional trajectory plots and their ranking.
#include "frontend/trajectory_plots.h"

#include <vector>

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"

namespace {

// Data lines of two and three coordinates.
const char* const kMask2 = "######.######## ######.########";
// Each field is 15 characters wide, six integer places, the point and eight decimals, with one
// blank between fields. A row passes exactly as many values as its mask has fields, because an
// extra value would restart the mask on the same line.
const char* const kMask3 = "######.######## ######.######## ######.########";

// The number of paths drawn: the smaller of Count and Np.
int16_t PathCount(int16_t Count, int16_t Np) { return Count < Np ? Count : Np; }

// "set xrange [lo:hi]" for a range line of the given axis.
std::string RangeLine(const char* axis, Real lo, Real hi) {
  return std::string("set ") + axis + "range [" + PlainText(lo) + ":" + PlainText(hi) + "]";
}

// The command lines of a two-dimensional trajectory plot.
std::vector<std::string> Commands2D(Array1<Real>& XiMin, Array1<Real>& XiMax,
                                    const std::string& FunctionName, const std::string& titleText,
                                    const std::string& plotLine) {
  // The plotter runs these lines in order, so plotLine stays last and the ranges, grid and labels
  // are already set when it draws. The doubled backslash writes the two characters \n into the
  // file, which keeps each command on one line.
  return {
      RangeLine("x", XiMin(1), XiMax(1)),
      RangeLine("y", XiMin(2), XiMax(2)),
      "set grid xtics " + std::string("10"),
      "set grid ytics " + std::string("10"),
      "set grid mxtics",
      "set grid mytics",
      "show grid",
      "set title " + Quote + "2D " + FunctionName + titleText + "\\n" + RunID + Quote,
      "set xlabel " + Quote + "x1\\n\\n" + Quote,
      "set ylabel " + Quote + "\\nx2" + Quote,
      plotLine,
  };
}

// "plot " and the entries name1 style1, name2 later, ... joined by ",".
std::string PlotLine2D(const std::string& prefix, int16_t n, const std::string& firstStyle) {
  std::string line = "plot ";
  // With prefix t, n = 3 and firstStyle " w l lw 3", the quoted name t1 gets " w l lw 3", while t2
  // and t3 follow with plain " w l".
  for (int16_t k = 1; k <= n; ++k) {
    if (k > 1) line += ",";
    line += Quote + prefix + IntToText(k) + Quote + (k == 1 ? firstStyle : " w l");
  }
  return line;
}

}  // namespace

// Working copy of M, floor value, then rank by rank.
void RankTrajectoryProbes(Array2<Real>& M, int16_t Np, int32_t LastStep, int16_t n,
                          Array2<int16_t>& Rank) {
  Rank.Resize(1, n, 0, LastStep);
  // Reading M(1, 0) as the start value requires at least one probe and step 0.
  Real floorValue = M(1, 0);
  Array2<Real> W;
  // The selection below overwrites fitnesses, so it works on W and leaves the caller's M
  // unchanged.
  W.Resize(1, Np, 0, LastStep);
  for (int32_t j = 0; j <= LastStep; ++j) {
    for (int16_t p = 1; p <= Np; ++p) {
      if (M(p, j) <= floorValue) floorValue = M(p, j);
      W(p, j) = M(p, j);
    }
  }
  for (int16_t k = 1; k <= n; ++k) {
    for (int32_t j = 0; j <= LastStep; ++j) {
      // Starting from probe 1's own value lets the scan handle negative fitnesses as well. With 3,
      // 7, 7 at a step and a floor of 1, rank 1 is probe 3, rank 2 is probe 2 and rank 3 is probe
      // 1.
      Real best = W(1, j);
      int16_t chosen = 1;  // stands in when the scan chooses no probe
      for (int16_t p = 1; p <= Np; ++p) {
        if (W(p, j) >= best) {
          best = W(p, j);
          chosen = p;
        }
      }
      Rank(k, j) = chosen;
      // The chosen probe stays in later scans at the floor value, so it yields to every probe
      // still above the floor.
      W(chosen, j) = floorValue;
    }
  }
}

// Ranked paths, the window, the command file, the plotter, the pause.
void PlotBestTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R, Array1<Real>& XiMin,
                            Array1<Real>& XiMax, int16_t& Np, int16_t& Nd, int32_t& LastStep,
                            std::string& FunctionName) {
  (void)Nd;
  const int16_t n = PathCount(Count, Np);
  Array2<int16_t> rank;
  RankTrajectoryProbes(M, Np, LastStep, n, rank);
  for (int16_t k = 1; k <= n; ++k) {
    std::vector<std::string> lines;
    for (int32_t j = 0; j <= LastStep; ++j) {
      // The probe is looked up anew at each step, so a path follows a rank, not a probe. If probe
      // 4 leads at step 0 and probe 2 at step 1, t1 goes from a point of probe 4 to one of probe
      // 2.
      const int16_t b = rank(k, j);
      lines.push_back(ApplyMask(kMask2, {R(b, 1, j), R(b, 2, j)}));
    }
    // The name must match the prefix handed to PlotLine2D below.
    WritePlotFile("t" + IntToText(k), lines);
  }
  int16_t x = ScreenPart(0.13L, ScreenWidth), y = ScreenPart(0.18L, ScreenHeight);
  // Width and height both derive from ScreenHeight, which makes the window square.
  int16_t w = ScreenPart(0.7L, ScreenHeight), h = ScreenPart(0.7L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
  WritePlotFile("cmd2d.gp",
                Commands2D(XiMin, XiMax, FunctionName,
                           " TRAJECTORIES OF PROBES WITH BEST\\nFITNESSES (ORDERED BY FITNESS)",
                           PlotLine2D("t", n, " w l lw 3")));
  // The data, settings and command files must all be written before this start, since the plotter
  // reads them.
  StartPlotCommand("wgnuplot.exe", "cmd2d.gp", false);
  PauseAfterPlot(0.5L);
}

// Each probe's own path, the window, the command file, the plotter.
void PlotProbeTrajectories2D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                             Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                             int32_t& LastStep, std::string& FunctionName) {
  (void)M;
  (void)Nd;
  const int16_t n = PathCount(Count, Np);
  // Here k is the probe number itself, so each file holds one probe's path through all steps.
  for (int16_t k = 1; k <= n; ++k) {
    std::vector<std::string> lines;
    for (int32_t j = 0; j <= LastStep; ++j)
      lines.push_back(ApplyMask(kMask2, {R(k, 1, j), R(k, 2, j)}));
    WritePlotFile("p" + IntToText(k), lines);
  }
  // The offsets are 0.04 larger than in PlotBestTrajectories2D at the same size, so the two
  // windows do not coincide.
  int16_t x = ScreenPart(0.17L, ScreenWidth), y = ScreenPart(0.22L, ScreenHeight);
  int16_t w = ScreenPart(0.7L, ScreenHeight), h = ScreenPart(0.7L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
  // This replaces the cmd2d.gp that PlotBestTrajectories2D writes under the same name.
  WritePlotFile("cmd2d.gp", Commands2D(XiMin, XiMax, FunctionName,
                                       " INDIVIDUAL PROBE TRAJECTORIES\\n(ORDERED BY PROBE #)",
                                       PlotLine2D("p", n, " w l lw 1")));
  StartPlotCommand("wgnuplot.exe", "cmd2d.gp", false);
  PauseAfterPlot(0.5L);
}

// Ranked paths of three coordinates (CR CR LF lines), the command file.
void PlotBestTrajectories3D(int16_t& Count, Array2<Real>& M, Array3<Real>& R,
                            Array1<Real>& XiMin, Array1<Real>& XiMax, int16_t& Np, int16_t& Nd,
                            int32_t& LastStep, std::string& FunctionName) {
  (void)Nd;
  const int16_t n = PathCount(Count, Np);
  Array2<int16_t> rank;
  RankTrajectoryProbes(M, Np, LastStep, n, rank);
  for (int16_t k = 1; k <= n; ++k) {
    std::vector<std::string> lines;
    for (int32_t j = 0; j <= LastStep; ++j) {
      const int16_t b = rank(k, j);
      // Nd is not consulted, so R, XiMin and XiMax must reach dimension 3.
      lines.push_back(ApplyMask(kMask3, {R(b, 1, j), R(b, 2, j), R(b, 3, j)}) + "\r");
    }
    // PlotBestTrajectories2D uses the same t names, so the later call's data replace the earlier
    // ones.
    WritePlotFile("t" + IntToText(k), lines);
  }
  std::string plot = "splot " + Quote + "t1" + Quote + " lw 2";
  // For n = 3 the entries after t1 are joined as "," t2 and " ,"  t3, and they carry no style of
  // their own.
  for (int16_t k = 2; k <= n; ++k) plot += (k == 2 ? "," : " ,") + Quote + "t" + IntToText(k) + Quote;
  WritePlotFile("cmd3d.gp", {
      "set pm3d",
      "show pm3d",
      "set hidden3d",
      "set view 45, 45, 1, 1",
      "unset colorbox",
      RangeLine("x", XiMin(1), XiMax(1)),
      RangeLine("y", XiMin(2), XiMax(2)),
      RangeLine("z", XiMin(3), XiMax(3)),
      "set grid xtics ytics ztics",
      "show grid",
      "set title " + Quote + "3D " + FunctionName + " PROBE TRAJECTORIES" + "\\n" + RunID + Quote,
      "set xlabel " + Quote + "x1" + Quote,
      "set ylabel " + Quote + "x2" + Quote,
      "set zlabel " + Quote + "x3" + Quote,
      plot,
  });
  StartPlotCommand("wgnuplot.exe", "cmd3d.gp", false);
  PauseAfterPlot(0.5L);
}
