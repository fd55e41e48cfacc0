// Starting a program as a child process: by an explicit path, with an
// argument vector, never through a shell and never searched on PATH. The
// program names of the workbench map to this system's programs: the engine
// "VRX1500.EXE" is ./VRX1500 in the current directory and the plotter
// "wgnuplot.exe" is PlotterPath.
#pragma once

#include <string>
#include <vector>

// Absolute path of the plotter; the build's plotter unless --gnuplot sets it.
extern std::string PlotterPath;

// Directory into which plots are drawn as files; empty means plot windows.
extern std::string PlotDirectory;

// The path started for a program name: "VRX1500.EXE" -> "./VRX1500",
// "wgnuplot.exe" -> PlotterPath, a name with a "/" as it stands, any other
// name "./" + name (the current directory, never PATH).
std::string ProgramPath(const std::string& name);

// True when the mapped path is a regular file that may be executed.
bool ProgramExists(const std::string& name);

// Starts the program with the arguments (argument 0 is the mapped path).
// The child's standard input and output are /dev/null, its standard error is
// the workbench's, and no other open file is passed on. With wait: returns
// the child's exit status once it has ended (128 + signal number after a
// signal). Without wait: returns 0 once started; the child is reaped later.
// Returns -1 when the program could not be started.
int StartProgram(const std::string& name, const std::vector<std::string>& args, bool wait);

// Starts the program hidden and waits for its end: standard input, output and
// error are /dev/null and no other open file is passed on. Returns as
// StartProgram with wait (-1 when it could not be started).
int StartHiddenProgram(const std::string& name, const std::vector<std::string>& args);

// The same for a command line of words separated by blanks: the first word
// is the program name, the others its arguments (no quoting, no shell).
int StartCommandLine(const std::string& command_line, bool wait);

// Starts the program at the path itself (no name mapping) with the
// arguments; its standard input, output and error are the given descriptors,
// /dev/null for -1, and no other open file is passed on. Returns as
// StartProgram. Children started without waiting are reaped with the others.
int SpawnProgram(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, int error_fd, bool wait);

// Starts the program at the path (absolute, no name mapping) without
// arguments, hidden (standard input, output and error /dev/null, no other
// open file passed on), in the directory, with each NAME=VALUE of
// environment_overrides in place of the inherited variable, and waits for
// its end. Returns as StartProgram with wait. May be called from several
// threads at once.
int RunHiddenIn(const std::string& path, const std::string& directory,
                const std::vector<std::string>& environment_overrides);

// The processors this process may run on (at least 1).
int ProcessorCount();

// Reaps children started without waiting that have ended meanwhile.
void ReapFinishedChildren();
