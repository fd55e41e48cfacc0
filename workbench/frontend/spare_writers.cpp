// The spare command writers: three two-dimensional and two surface files.
#include "frontend/spare_writers.h"

#include <vector>

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"

namespace {

// The setting lines shared by the two-dimensional writers: log scales,
// ranges, label, grid with separate tic steps, title and axis labels.
std::vector<std::string> Settings2D(const std::string& Title, const std::string& Label,
                                    const std::string& LabelX, const std::string& LabelY,
                                    const std::string& XLabel, const std::string& YLabel,
                                    const std::string& LogX, const std::string& LogY,
                                    const std::string& XMin, const std::string& XMax,
                                    const std::string& YMin, const std::string& YMax,
                                    const std::string& XTic, const std::string& YTic) {
  // Holds settings only. Callers must add their plot line after these, because gnuplot runs
  // commands in order and a setting affects only the plots that follow it.
  std::vector<std::string> lines;
  // At most one of these three tests holds, and they compare exact upper-case text. "YES" with
  // "NO" gives a logarithmic x axis alone; any value other than "YES" or "NO" on either axis
  // writes no logscale line at all.
  if (LogX == "YES" && LogY == "NO") lines.push_back("set logscale x");
  if (LogX == "NO" && LogY == "YES") lines.push_back("set logscale y");
  if (LogX == "YES" && LogY == "YES") lines.push_back("set logscale xy");
  // A range needs both limits. With "0" and an empty maximum no line is written, and gnuplot
  // scales that axis from the data.
  if (!XMin.empty() && !XMax.empty()) lines.push_back("set xrange [" + XMin + ":" + XMax + "]");
  if (!YMin.empty() && !YMax.empty()) lines.push_back("set yrange [" + YMin + ":" + YMax + "]");
  // "graph" coordinates are fractions of the plot area, from 0,0 at the lower left to 1,1 at the
  // upper right. The label, like the titles below, goes in unescaped, so it must not contain the
  // Quote text itself.
  lines.push_back("set label " + Quote + Label + Quote + " at graph " + LabelX + "," + LabelY);
  lines.push_back("set grid xtics");
  lines.push_back("set grid ytics");
  // Unlike the ranges, the tic steps are written without a test. An empty step leaves a bare "set
  // xtics", which makes gnuplot choose the spacing.
  lines.push_back("set xtics " + XTic);
  lines.push_back("set ytics " + YTic);
  // Minor grid lines appear only where an axis has minor tics; gnuplot gives them to logarithmic
  // axes by default, but not to linear ones.
  lines.push_back("set grid mxtics");
  lines.push_back("set grid mytics");
  lines.push_back("set title " + Quote + Title + Quote);
  lines.push_back("set xlabel " + Quote + XLabel + Quote);
  lines.push_back("set ylabel " + Quote + YLabel + Quote);
  return lines;
}

// The lines of the two surface writers after their first two: z range,
// label, grid, titles and the splot line's start.
std::vector<std::string> Settings3D(std::vector<std::string> lines, const std::string& File,
                                    const std::string& Title, const std::string& Label,
                                    const std::string& LabelX, const std::string& LabelY,
                                    const std::string& LabelZ, const std::string& XLabel,
                                    const std::string& YLabel, const std::string& ZLabel,
                                    const std::string& ZMin, const std::string& ZMax,
                                    const std::string& Style) {
  // The vector comes in by value, already holding the caller's two opening lines, so these stay
  // first and the shared lines follow. As in the flat plots, one missing limit leaves the axis to
  // gnuplot.
  if (!ZMin.empty() && !ZMax.empty()) lines.push_back("set zrange [" + ZMin + ":" + ZMax + "]");
  // A surface label needs a third coordinate, for the height within the graph box.
  lines.push_back("set label " + Quote + Label + Quote + " at graph " + LabelX + "," + LabelY +
                  "," + LabelZ);
  // The "show" commands only report the current settings; they change nothing in the drawing.
  lines.push_back("show label");
  lines.push_back("set grid xtics ytics ztics");
  lines.push_back("show grid");
  lines.push_back("set title " + Quote + Title + Quote);
  lines.push_back("set xlabel " + Quote + XLabel + Quote);
  lines.push_back("set ylabel " + Quote + YLabel + Quote);
  lines.push_back("set zlabel " + Quote + ZLabel + Quote);
  // Style is joined directly to the closing quote, so it has to bring its own leading blank, as in
  // " with lines". This line must stay last: it needs the settings before it, and
  // WritePm3dCommandFile extends the last line.
  lines.push_back("splot " + Quote + File + Quote + Style);
  return lines;
}

}  // namespace

// Settings, then one to three curve entries of width 2.
void Plot2DCurves(const int16_t& Count, const std::string& File1, const std::string& File2,
                  const std::string& File3, const std::string& Title, const std::string& Label,
                  const std::string& LabelX, const std::string& LabelY, const std::string& XLabel,
                  const std::string& YLabel, const std::string& LogX, const std::string& LogY,
                  const std::string& XMin, const std::string& XMax, const std::string& YMin,
                  const std::string& YMax, const std::string& XTic, const std::string& YTic,
                  const std::string& Plotter) {
  std::vector<std::string> lines = Settings2D(Title, Label, LabelX, LabelY, XLabel, YLabel, LogX,
                                              LogY, XMin, XMax, YMin, YMax, XTic, YTic);
  // For any other count the command file is still written and the plotter still started, but with
  // settings alone. The test also keeps the index into files within 0 to 2.
  if (Count >= 1 && Count <= 3) {
    const std::string files[3] = {File1, File2, File3};
    std::string plot = "plot ";
    // All curves go into one plot command, parted by commas, so they share the same axes. Count 2
    // names File1 and File2 and ignores File3.
    for (int16_t k = 0; k < Count; ++k) {
      if (k > 0) plot += ", ";
      plot += Quote + files[k] + Quote + " with lines linewidth " + "2";
    }
    lines.push_back(plot);
  }
  // The file must be complete before the plotter starts. The other two-dimensional writers use the
  // same name, so one call's commands do not outlast the next.
  WritePlotFile("cmd2d.gp", lines);
  // The last argument asks to wait for the plotter; the two writers below pass false instead.
  StartPlotCommand(Plotter, "cmd2d.gp", true);
  PauseAfterPlot(0.3L);
}

// Settings, then file 1 as lines and file 2 as small points.
void WriteLineCommandFile(const std::string& File1, const std::string& File2,
                          const std::string& Title, const std::string& Label,
                          const std::string& LabelX, const std::string& LabelY,
                          const std::string& XLabel, const std::string& YLabel,
                          const std::string& LogX, const std::string& LogY,
                          const std::string& XMin, const std::string& XMax,
                          const std::string& YMin, const std::string& YMax,
                          const std::string& XTic, const std::string& YTic,
                          const std::string& Plotter, const Real& LineWidth) {
  std::vector<std::string> lines = Settings2D(Title, Label, LabelX, LabelY, XLabel, YLabel, LogX,
                                              LogY, XMin, XMax, YMin, YMax, XTic, YTic);
  // Both files are drawn by one command on common axes, with the points of File2 placed over the
  // line of File1. Only the line width comes from the caller; the point size is fixed.
  lines.push_back("plot " + Quote + File1 + Quote + " with lines linewidth " +
                  PlainText(LineWidth) + "," + Quote + File2 + Quote +
                  " with points pointsize 0.05");
  WritePlotFile("cmd2d.gp", lines);
  StartPlotCommand(Plotter, "cmd2d.gp", false);
  // Since the start above does not wait, this pause is the time the plotter gets to read the
  // command file before a later call can replace it.
  PauseAfterPlot(0.5L);
}

// Settings, then the caller's plot command as it stands.
void WriteAxesCommandFile(const std::string& PlotCommand, const std::string& Title,
                          const std::string& Label, const std::string& LabelX,
                          const std::string& LabelY, const std::string& XLabel,
                          const std::string& YLabel, const std::string& LogX,
                          const std::string& LogY, const std::string& XMin,
                          const std::string& XMax, const std::string& YMin,
                          const std::string& YMax, const std::string& XTic,
                          const std::string& YTic, const std::string& Plotter) {
  std::vector<std::string> lines = Settings2D(Title, Label, LabelX, LabelY, XLabel, YLabel, LogX,
                                              LogY, XMin, XMax, YMin, YMax, XTic, YTic);
  // The command is added unchecked, so the caller supplies all of it, including the file names and
  // their quotes. It comes last so that the settings already apply when it runs.
  lines.push_back(PlotCommand);
  WritePlotFile("cmd2d.gp", lines);
  StartPlotCommand(Plotter, "cmd2d.gp", false);
  // Gives the plotter time to read the file here too, as nothing waited for it to finish.
  PauseAfterPlot(0.5L);
}

// "show surface", "set hidden3d", the shared lines, splot with the style.
void WriteSurfaceCommandFile(const std::string& File, const std::string& Title,
                             const std::string& Label, const std::string& LabelX,
                             const std::string& LabelY, const std::string& LabelZ,
                             const std::string& XLabel, const std::string& YLabel,
                             const std::string& ZLabel, const std::string& ZMin,
                             const std::string& ZMax, const std::string& Plotter,
                             const std::string& Style) {
  // Hidden-line removal has to be switched on before the splot line that Settings3D adds at the
  // end, so it belongs to the opening lines.
  WritePlotFile("cmd3d.gp", Settings3D({"show surface", "set hidden3d"}, File, Title, Label,
                                       LabelX, LabelY, LabelZ, XLabel, YLabel, ZLabel, ZMin, ZMax,
                                       Style));
  // Waiting here takes the place of a pause; this is the one writer that ends without one.
  StartPlotCommand(Plotter, "cmd3d.gp", true);
}

// "set pm3d", "show pm3d", the shared lines, splot with style and notitle.
void WritePm3dCommandFile(const std::string& File, const std::string& Title,
                          const std::string& Label, const std::string& LabelX,
                          const std::string& LabelY, const std::string& LabelZ,
                          const std::string& XLabel, const std::string& YLabel,
                          const std::string& ZLabel, const std::string& ZMin,
                          const std::string& ZMax, const std::string& Plotter,
                          const std::string& Style) {
  std::vector<std::string> lines =
      Settings3D({"set pm3d", "show pm3d"}, File, Title, Label, LabelX, LabelY, LabelZ, XLabel,
                 YLabel, ZLabel, ZMin, ZMax, Style);
  // Relies on Settings3D ending with the splot line. The option joins that same command after the
  // style and keeps the surface out of the plot's key; as a separate line it would not be a valid
  // command.
  lines.back() += " notitle";
  WritePlotFile("cmd3d.gp", lines);
  // Both surface writers share this file name, and both wait for the plotter before they return.
  StartPlotCommand(Plotter, "cmd3d.gp", true);
  PauseAfterPlot(0.5L);
}
