// The plotter layer: hands a command file of the workbench to gnuplot. The
// file on disk stays as the workbench wrote it; gnuplot gets a copy on its
// standard input that starts with the terminal settings (window or PNG size
// and position taken from "wgnuplot.ini" on disk, plain text labels) and
// carries the corrections of the commands this gnuplot rejects. Two modes:
// windows (a gnuplot window per plot that stays open) and files (a PNG per
// plot in the plot directory, gnuplot's output in its "gnuplot.log").
#pragma once

#include <functional>
#include <string>
#include <vector>

// Window origin and size read from the plotter settings file, in pixels.
struct PlotterWindow {
  int x = 0, y = 0;
  int w = 640, h = 480;
};

// The window geometry of the settings file ("GraphOrigin=x y",
// "GraphSize=w h"); missing or unusable values keep the defaults, and sizes
// are kept within 16..8192 pixels.
PlotterWindow ReadPlotterWindow(const std::string& settings_file);

// One command line as this gnuplot accepts it: "set grid xtics N" with a
// number N (a grid line style in the command files, not a tic step) becomes
// "set grid xtics", leaving the tics to gnuplot
// (likewise ytics); any other line, "set xtics N" among them, is returned
// unchanged. Lines are given without their line end.
std::string CorrectedCommandLine(const std::string& line);

// The lines of a command file as handed to gnuplot: each corrected by
// CorrectedCommandLine, then placed so that the plot reads right. Titles,
// labels and data stay as written; only where gnuplot draws them changes.
// On a two-dimensional plot (no "splot" line):
// - a y label 'set ylabel "TEXT"' of n > 1 lines (split at the two
//   characters backslash n) moves n - 1 characters to the left
//   (" offset -2,0" for three lines): gnuplot keeps room for every line of
//   the rotated label but draws it (n - 1)/2 line heights too far right,
//   over the first characters of the tic labels (a minus sign lost);
// - a label with text, 'set label "TEXT" at graph X,Y', goes to the right
//   of the graph, its first line level with the top ("at graph 1,1 left
//   offset 2,-1"), followed by a "set rmargin" line with room for its
//   longest line and four characters more;
// - a plot line with at least one entry that has a key title (an entry
//   without "notitle") gets "set key outside right" before it, or "set key
//   outside right bottom" when a label took the top right of the graph.
// On a three-dimensional plot, a z label 'set zlabel "TEXT"' goes above
// the top of the z axis (" offset graph 0,0,0.75": a quarter of the axis
// higher than the top end), clear of the z tic labels left of the axis.
// Lines with other options after the text are left as they are.
std::vector<std::string> CorrectedCommandLines(const std::vector<std::string>& lines);

// The copy handed to gnuplot: the terminal lines, then the lines of the
// command text as CorrectedCommandLines gives them, each ended by a line
// feed, then "pause mouse close" when the plot is to be waited for in a
// window.
std::string PlotterCopy(const std::string& terminal_lines, const std::string& command_text,
                        bool pause_at_end);

// The text between single quotes in a gnuplot command (quotes doubled).
std::string GnuplotSingleQuoted(const std::string& text);

// Draws in files mode into this directory when not empty (the running
// number counts from 1 in each process); when empty, windows mode where a
// display and a gnuplot window terminal exist, else files mode into "plots".
// (PlotDirectory itself is declared in platform/process.h.)

// Makes the directory ready for the plots of this run: creates it when
// missing and, the first time in this process, removes the numbered PNGs
// ("007-cmd2d.png") and the "gnuplot.log" that an earlier run left there,
// nothing else. False when it is not a directory afterwards.
bool PreparePlotDirectory(const std::string& directory);

// Starts the plotter program (a workbench program name such as
// "wgnuplot.exe") on the command file of the current directory, as the
// command line program + " " + file + " -" would. With wait, or in files
// mode, it returns once gnuplot has ended. Returns gnuplot's exit status
// when it was waited for, 0 when started without waiting, -1 when it could
// not be started (nothing is reported) or its copy could not be made
// (LastPlotterCopyError says why).
int StartPlotter(const std::string& program, const std::string& command_file, bool wait);

// The PNG written by the last plot in files mode (empty in windows mode).
extern std::string LastPlotImage;

// What the last StartPlotter returned.
extern int LastPlotterStatus;

// Why the last StartPlotter could not hand gnuplot its copy of the command
// file (the command file unreadable, or the copy not written whole); empty
// when the copy was made. Gnuplot is then not started and -1 returned.
extern std::string LastPlotterCopyError;

// True when the last StartPlotter drew in files mode, where every plot is
// waited for (so a pause after it has nothing left to wait for).
extern bool LastPlotInFilesMode;

// When set, StartPlotter calls this instead of starting anything and
// returns 0 (tests record the plotter starts with it).
extern std::function<void(const std::string& program, const std::string& command_file,
                          bool wait)>
    PlotterStartHook;
