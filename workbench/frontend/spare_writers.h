// Further plot command writers that complete the plotter interface: curves
// of up to three files, a line-and-points plot, a plot line of the caller's
// own, and two surface plots. Each writes its command file, starts the
// plotter and waits or pauses; none writes data files or plotter settings.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/numbers.h"

// "cmd2d.gp" with the curves of files 1..Count (Count 1 to 3; any other
// count writes no plot line); waits for the plotter, then pauses 0.3 s.
void Plot2DCurves(const int16_t& Count, const std::string& File1, const std::string& File2,
                  const std::string& File3, const std::string& Title, const std::string& Label,
                  const std::string& LabelX, const std::string& LabelY, const std::string& XLabel,
                  const std::string& YLabel, const std::string& LogX, const std::string& LogY,
                  const std::string& XMin, const std::string& XMax, const std::string& YMin,
                  const std::string& YMax, const std::string& XTic, const std::string& YTic,
                  const std::string& Plotter);

// "cmd2d.gp" with file 1 as lines of the given width and file 2 as points;
// starts the plotter without waiting, then pauses 0.5 s.
void WriteLineCommandFile(const std::string& File1, const std::string& File2,
                          const std::string& Title, const std::string& Label,
                          const std::string& LabelX, const std::string& LabelY,
                          const std::string& XLabel, const std::string& YLabel,
                          const std::string& LogX, const std::string& LogY,
                          const std::string& XMin, const std::string& XMax,
                          const std::string& YMin, const std::string& YMax,
                          const std::string& XTic, const std::string& YTic,
                          const std::string& Plotter, const Real& LineWidth);

// "cmd2d.gp" ending with the caller's plot command; starts the plotter
// without waiting, then pauses 0.5 s.
void WriteAxesCommandFile(const std::string& PlotCommand, const std::string& Title,
                          const std::string& Label, const std::string& LabelX,
                          const std::string& LabelY, const std::string& XLabel,
                          const std::string& YLabel, const std::string& LogX,
                          const std::string& LogY, const std::string& XMin,
                          const std::string& XMax, const std::string& YMin,
                          const std::string& YMax, const std::string& XTic,
                          const std::string& YTic, const std::string& Plotter);

// "cmd3d.gp" with a hidden-line surface of the file; waits for the plotter.
void WriteSurfaceCommandFile(const std::string& File, const std::string& Title,
                             const std::string& Label, const std::string& LabelX,
                             const std::string& LabelY, const std::string& LabelZ,
                             const std::string& XLabel, const std::string& YLabel,
                             const std::string& ZLabel, const std::string& ZMin,
                             const std::string& ZMax, const std::string& Plotter,
                             const std::string& Style);

// "cmd3d.gp" with a pm3d surface of the file; waits for the plotter, then
// pauses 0.5 s.
void WritePm3dCommandFile(const std::string& File, const std::string& Title,
                          const std::string& Label, const std::string& LabelX,
                          const std::string& LabelY, const std::string& LabelZ,
                          const std::string& XLabel, const std::string& YLabel,
                          const std::string& ZLabel, const std::string& ZMin,
                          const std::string& ZMax, const std::string& Plotter,
                          const std::string& Style);
