// The probe coordinate table and the probe evolution plot.
#include "frontend/probe_table.h"

#include <vector>

#include "frontend/function_plots.h"
#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"
#include "frontend/series_plots.h"

namespace {

// Width of a probe column in the titles and the rule.
const size_t kColumnWidth = 14;

// The run summary on one line: each backslash-n becomes ", ", and the last
// two characters (the final ", ") are dropped.
std::string OneLineSummary(const std::string& summary) {
  std::string line;
  for (size_t i = 0; i < summary.size(); ++i) {
    if (summary[i] == '\\' && i + 1 < summary.size() && summary[i + 1] == 'n') {
      line += ", ";
      ++i;
    } else {
      line += summary[i];
    }
  }
  if (line.size() >= 2) line.erase(line.size() - 2);
  return line;
}

// The rule piece of probe p's column: longer probe numbers get more dashes;
// above 999 the piece of 100..999 is reused.
std::string RulePiece(int16_t p) {
  if (p <= 9) return "--" + std::string(12, ' ');
  if (p <= 99) return "-" + std::string("--") + std::string(11, ' ');
  return "--" + std::string("--") + std::string(10, ' ');
}

}  // namespace

// Heading, column titles, rule, then one line per step.
void WriteProbeCoordinates(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                           Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                           Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                           std::string& FrepMode, std::string& FunctionName, Real& Gamma) {
  (void)MaxNp1D;
  (void)M;
  std::string summary;
  RunSummaryText(summary, Nd, Np, G, DelT, Alpha, Beta, Frep, InitProbes, InitAccel, FrepMode,
                 FunctionName, Gamma);
  std::string titles = "   Step #     ", rule = "   ------     ", mask = "######   ";
  for (int16_t p = 1; p <= Np; ++p) {
    std::string title = "P" + FormatNum(static_cast<Real>(p), 0);
    if (title.size() < kColumnWidth) title += std::string(kColumnWidth - title.size(), ' ');
    titles += title;
    rule += RulePiece(p);
    mask += "######.###    ";
  }
  std::vector<std::string> lines = {
      "PROBE COORDINATES\r-----------------\r" + OneLineSummary(summary) + "\r", titles, rule};
  for (int32_t j = 0; j <= LastStep; ++j) {
    std::vector<MaskValue> values{MaskValue(static_cast<Real>(j))};
    for (int16_t p = 1; p <= Np; ++p) values.emplace_back(R(p, 1, j));
    lines.push_back(ApplyMask(mask, values));
  }
  WritePlotFile("ProbeCoordinates.DAT", lines);
}

// Files "P1".."P<Np>", the command file, the settings, the plotter, 5 s.
void PlotProbeEvolution(int16_t& MaxNp1D, int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G,
                        Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                        Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                        std::string& FrepMode, std::string& FunctionName, Real& Gamma) {
  (void)M;
  if (Np > MaxNp1D) return;
  DeleteProbeFiles();
  std::string curves;
  for (int16_t k = 1; k <= Np; ++k) {
    std::vector<std::string> lines;
    for (int32_t j = 0; j <= LastStep; ++j)
      lines.push_back(ApplyMask("######  ######.########", {static_cast<Real>(j), R(k, 1, j)}));
    WritePlotFile("P" + IntToText(k), lines);
    curves += Quote + "P" + IntToText(k) + Quote + " w l lw 2, ";
  }
  if (curves.size() >= 2) curves.erase(curves.size() - 2);
  std::string summary;
  RunSummaryText(summary, Nd, Np, G, DelT, Alpha, Beta, Frep, InitProbes, InitAccel, FrepMode,
                 FunctionName, Gamma);
  WritePlotFile("cmd2d.gp", {
      "set label " + Quote + summary + Quote + " at graph 0.5,0.95",
      "set grid xtics",
      "set grid ytics",
      "set title " + Quote + "Evolution of " + FunctionName + " Probe Positions" + "\\n" + RunID +
          Quote,
      "set xlabel " + Quote + "Time Step" + Quote,
      "set ylabel " + Quote + "Probe Coordinate" + Quote,
      "plot " + curves,
  });
  int16_t x = ScreenPart(0.2L, ScreenWidth), y = ScreenPart(0.2L, ScreenHeight);
  int16_t w = ScreenPart(0.6L, ScreenWidth), h = ScreenPart(0.6L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
  StartPlotCommand("wgnuplot.exe", "cmd2d.gp", false);
  PauseAfterPlot(5.0L);
}
