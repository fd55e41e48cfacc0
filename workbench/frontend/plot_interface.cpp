// The plotter settings file, the generic command files "cmd2d.gp" and
// "cmd3d.gp", the probe picture of one step, and the shared file helpers.
#include "frontend/plot_interface.h"

#include "frontend/main_sequence.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/plotter.h"

std::string PlotFileFailure;

// Lines joined with CR LF after each, written in one go through the checked
// whole-file writer (open, every byte, close).
void WritePlotFile(const std::string& name, const std::vector<std::string>& lines) {
  if (!PlotFileFailure.empty()) return;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  std::string error;
  if (!WriteWholeFile(name, bytes, error))
    PlotFileFailure = "The plot file '" + name + "' could not be written (" + error + ").";
}

// NoBlanks of the 15-digit decimal text.
std::string PlainText(Real x) { return NoBlanks(DecimalText(x)); }

// Product rounded to the nearest integer, ties to even.
int16_t ScreenPart(Real fraction, int32_t dimension) {
  return ToInt16(fraction * static_cast<Real>(dimension));
}

// Hands the command file to the plotter layer, unless a plot file failed.
void StartPlotCommand(const std::string& program, const std::string& command_file, bool wait) {
  if (!PlotFileFailure.empty()) return;
  StartPlotter(program, command_file, wait);
  if (!LastPlotterCopyError.empty())
    PlotFileFailure = "The copy of the plot file '" + command_file +
                      "' for the plotter could not be made (" + LastPlotterCopyError + ").";
}

// Delay unless the plot was drawn in files mode or not started at all.
void PauseAfterPlot(Real seconds) {
  if (!LastPlotInFilesMode && PlotFileFailure.empty()) Delay(seconds);
}

// The seventeen setting lines; the file goes into the current directory.
void WriteGnuplotIni(int16_t& x, int16_t& y, int16_t& w, int16_t& h) {
  WritePlotFile("wgnuplot.ini", {
      "[WGNUPLOT]",
      "TextOrigin=0 0",
      "TextSize=640 150",
      "TextFont=Terminal,9",
      "GraphOrigin=" + IntToText(x) + " " + IntToText(y),
      "GraphSize=" + IntToText(w) + " " + IntToText(h),
      "GraphFont=Arial,10",
      "GraphColor=1",
      "GraphToTop=1",
      "GraphBackground=255 255 255",
      "Border=0 0 0 0 0",
      "Axis=192 192 192 2 2",
      "Line1=0 0 255 0 0",
      "Line2=0 255 0 0 1",
      "Line3=255 0 0 0 2",
      "Line4=255 0 255 0 3",
      "Line5=0 0 128 0 4",
  });
}

// Log-scale, range, label, grid, title and axis lines, then the plot line.
void Plot2D(const std::string& DataFile, const std::string& Title, const std::string& LabelX,
            const std::string& LabelY, const std::string& XLabel, const std::string& YLabel,
            const std::string& LogX, const std::string& LogY, const std::string& XMin,
            const std::string& XMax, const std::string& YMin, const std::string& YMax,
            const std::string& XTic, const std::string& YTic, const std::string& Plotter,
            const std::string& Style, const std::string& Label) {
  std::vector<std::string> lines;
  if (LogX == "YES" && LogY == "NO") lines.push_back("set logscale x");
  if (LogX == "NO" && LogY == "YES") lines.push_back("set logscale y");
  if (LogX == "YES" && LogY == "YES") lines.push_back("set logscale xy");
  if (!XMin.empty() && !XMax.empty()) lines.push_back("set xrange [" + XMin + ":" + XMax + "]");
  if (!YMin.empty() && !YMax.empty()) lines.push_back("set yrange [" + YMin + ":" + YMax + "]");
  lines.push_back("set label " + Quote + Label + Quote + " at graph " + LabelX + "," + LabelY);
  lines.push_back("set grid xtics " + XTic);
  lines.push_back("set grid ytics " + YTic);
  lines.push_back("set grid mxtics");
  lines.push_back("set grid mytics");
  lines.push_back("show grid");
  lines.push_back("set title " + Quote + Title + Quote);
  lines.push_back("set xlabel " + Quote + XLabel + Quote);
  lines.push_back("set ylabel " + Quote + YLabel + Quote);
  lines.push_back("plot " + Quote + DataFile + Quote + " notitle" + Style);
  WritePlotFile("cmd2d.gp", lines);
  StartPlotCommand(Plotter, "cmd2d.gp", false);
  PauseAfterPlot(0.5L);
}

// pm3d surface settings, ranges, label, grid, titles, then the splot line.
void Plot3D(const std::string& DataFile, const std::string& Title, const std::string& Label,
            const std::string& LabelX, const std::string& LabelY, const std::string& LabelZ,
            const std::string& XLabel, const std::string& YLabel, const std::string& ZLabel,
            const std::string& ZMin, const std::string& ZMax, const std::string& Plotter,
            const std::string& Style, const std::string& XMin, const std::string& XMax,
            const std::string& YMin, const std::string& YMax) {
  std::vector<std::string> lines = {"set pm3d", "show pm3d", "set hidden3d",
                                    "set view 45, 45, 1, 1"};
  if (!ZMin.empty() && !ZMax.empty()) lines.push_back("set zrange [" + ZMin + ":" + ZMax + "]");
  lines.push_back("set xrange [" + XMin + ":" + XMax + "]");
  lines.push_back("set yrange [" + YMin + ":" + YMax + "]");
  lines.push_back("set label " + Quote + Label + Quote + " at graph " + LabelX + "," + LabelY +
                  "," + LabelZ);
  lines.push_back("show label");
  lines.push_back("set grid xtics ytics ztics");
  lines.push_back("show grid");
  lines.push_back("set title " + Quote + Title + Quote);
  lines.push_back("set xlabel " + Quote + XLabel + Quote);
  lines.push_back("set ylabel " + Quote + YLabel + Quote);
  lines.push_back("set zlabel " + Quote + ZLabel + Quote);
  lines.push_back("splot " + Quote + DataFile + Quote + Style + " notitle with lines");
  WritePlotFile("cmd3d.gp", lines);
  StartPlotCommand(Plotter, "cmd3d.gp", true);
}

// Data file of the step, title, widened ranges, Plot2D, then the file goes.
void PlotProbes2D(Array3<Real>& R, int16_t& Np, int32_t& Nt, int32_t& j, Array1<Real>& XiMin,
                  Array1<Real>& XiMax, Real& Frep, Real& Fitness, int16_t& Probe, int32_t& Step,
                  std::string& FunctionName, std::string& FrepMode, Real& Gamma) {
  const std::string file = "Probes(" + NoBlanks(DecimalText32(j)) + ")";
  std::string title;
  if (j <= 0) {
    title = "\\nLOCATIONS OF " + IntToText(Np) + " INITIAL PROBES FOR " + FunctionName +
            " FUNCTION\\n[gamma = " + DecimalText(Round(Gamma, 3)) + "]\\n";
  } else {
    title = "\\nLOCATIONS OF " + IntToText(Np) + " PROBES AT TIME STEP" + DecimalText32(j) +
            " / " + NoBlanks(DecimalText32(Nt)) + "\\n" + "Fitness = " +
            PlainText(Round(Fitness, 3)) + ", Probe #" + IntToText(Probe) + " at Step #" +
            NoBlanks(DecimalText32(Step)) + "  [Frep = " + NoBlanks(DecimalText(Frep, 4)) +
            " " + FrepMode + "]\\n";
  }

  std::vector<std::string> lines;
  for (int16_t i = 1; i <= Np; ++i)
    lines.push_back(ApplyMask("######.#####    ######.#####", {R(i, 1, j), R(i, 2, j)}));
  WritePlotFile(file, lines);

  // Each range reaches a tenth beyond the decision space on both sides.
  const Real widen = 1.1L, narrow = 0.9L;
  auto lower = [&](Real bound) { return NoBlanks(DecimalText(bound * (bound > 0 ? narrow : widen), 2)); };
  auto upper = [&](Real bound) { return NoBlanks(DecimalText(bound * (bound < 0 ? narrow : widen), 2)); };
  Plot2D(file, title, "0.6", "0.7", "x1\\n\\n", "\\nx2", "NO", "NO", lower(XiMin(1)),
         upper(XiMax(1)), lower(XiMin(2)), upper(XiMax(2)), "5", "5", "wgnuplot.exe",
         " pointsize 1 linewidth 2", "");
  DeleteFile(file);
}
