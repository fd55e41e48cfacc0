// The plotter interface shared by every plot: the plotter settings file, the
// generic two- and three-dimensional command files, the probe picture of one
// step, and the small helpers every plot file writer uses (files of CR LF
// lines, number texts, window fractions, starting the plotter).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Writes "wgnuplot.ini" with the window origin (x, y) and size (w, h) of the
// next plot.
void WriteGnuplotIni(int16_t& x, int16_t& y, int16_t& w, int16_t& h);

// Writes "cmd2d.gp" from the seventeen texts (data file, title, label x and
// y, axis labels, log x and y, x and y ranges, tic steps, plotter, plot
// style, label text), starts the plotter without waiting and pauses half a
// second.
void Plot2D(const std::string& DataFile, const std::string& Title, const std::string& LabelX,
            const std::string& LabelY, const std::string& XLabel, const std::string& YLabel,
            const std::string& LogX, const std::string& LogY, const std::string& XMin,
            const std::string& XMax, const std::string& YMin, const std::string& YMax,
            const std::string& XTic, const std::string& YTic, const std::string& Plotter,
            const std::string& Style, const std::string& Label);

// Writes "cmd3d.gp" from the seventeen texts (data file, title, label text
// and position, axis labels, z range, plotter, plot style, x and y ranges),
// starts the plotter and waits until it has ended.
void Plot3D(const std::string& DataFile, const std::string& Title, const std::string& Label,
            const std::string& LabelX, const std::string& LabelY, const std::string& LabelZ,
            const std::string& XLabel, const std::string& YLabel, const std::string& ZLabel,
            const std::string& ZMin, const std::string& ZMax, const std::string& Plotter,
            const std::string& Style, const std::string& XMin, const std::string& XMax,
            const std::string& YMin, const std::string& YMax);

// Pictures x1 and x2 of every probe at step j (the file "Probes(j)", deleted
// again after the plot).
void PlotProbes2D(Array3<Real>& R, int16_t& Np, int32_t& Nt, int32_t& j, Array1<Real>& XiMin,
                  Array1<Real>& XiMax, Real& Frep, Real& Fitness, int16_t& Probe, int32_t& Step,
                  std::string& FunctionName, std::string& FrepMode, Real& Gamma);

// Why a plot file (a data file, a command file, "wgnuplot.ini", the probe
// table) or the copy of a command file handed to the plotter could not be
// written whole; empty while every one was. The first failure is kept: from
// then on no plot file is written, no plotter started and no pause taken,
// and the main sequence ends the run with it.
extern std::string PlotFileFailure;

// Creates or truncates the file and writes each line ended by CR LF, then
// closes it; a file that cannot be written whole sets PlotFileFailure.
void WritePlotFile(const std::string& name, const std::vector<std::string>& lines);

// Decimal text of x (15 significant digits) with every blank removed.
std::string PlainText(Real x);

// The window value fraction * screen dimension as a 16-bit integer (nearest,
// ties to even).
int16_t ScreenPart(Real fraction, int32_t dimension);

// The pause after a plot that gives the plotter time to read its files
// before the next plot rewrites them; skipped in files mode, where the
// plotter has ended already, and after a plot file failure, where no
// plotter was started.
void PauseAfterPlot(Real seconds);

// Starts the plotter named by the caller on the command file, as the command
// line program + " " + command file + " -"; waits when asked. Nothing is
// started once PlotFileFailure is set; a copy of the command file that
// cannot be made for the plotter sets it.
void StartPlotCommand(const std::string& program, const std::string& command_file, bool wait);
