// Starting a program as a child process: by an explicit path, with an
// argument vector, never through a shell and never searched on PATH. The
// program names of the workbench map to this system's programs: the engine
// "VRX1500.EXE" is ./VRX1500 in the current directory and the plotter
// "wgnuplot.exe" is PlotterPath.
#pragma once

#include <functional>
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

// Why the mapped path cannot be started as a program: 0 when this process
// may execute it as a regular file, else an errno value (ENOENT when there
// is nothing at the path, EACCES when it may not be executed, EISDIR for a
// directory, ...).
int ProgramRunError(const std::string& name);

// Starts the program with the arguments (argument 0 is the mapped path).
// The child's standard input and output are /dev/null, its standard error is
// the workbench's, and no other open file is passed on. With wait: returns
// the child's exit status once it has ended (128 + signal number after a
// signal). Without wait: returns 0 once started; the child is reaped later.
// Returns -1 when the program could not be started.
// Every program starts with the signal mask the workbench had at its start.
int StartProgram(const std::string& name, const std::vector<std::string>& args, bool wait);

// Starts the program hidden and waits for its end: standard input, output and
// error are /dev/null and no other open file is passed on. Returns as
// StartProgram with wait (-1 when it could not be started). Ended by an
// interruption as RunHiddenIn.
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

// How a program that was waited for ended.
struct ChildEnd {
  bool started = false;  // false: it could not be started (error: the reason)
  int error = 0;         // errno of a failed start
  int signal = 0;        // the signal that ended it; 0 when it exited
  int exit_status = 0;   // its exit status when it exited
};

// Starts the program at the path (no name mapping) without arguments,
// hidden (standard input, output and error /dev/null, no other open file
// passed on), in the directory (the current one when empty), with each
// NAME=VALUE of environment_overrides in place of the inherited variable,
// and waits for its end. May be called from several threads at once. An
// interrupted workbench (WatchInterrupts) ends these programs, and a thread
// that would start one after the interruption, or whose program ended by
// it, waits for the end of the process instead of returning.
ChildEnd RunHiddenIn(const std::string& path, const std::string& directory,
                     const std::vector<std::string>& environment_overrides);

// The processors this process may run on (at least 1).
int ProcessorCount();

// Reaps children started without waiting that have ended meanwhile.
void ReapFinishedChildren();

// Watches for SIGINT and SIGTERM from here on: the calling thread (before
// any other thread is made, so that every thread inherits it) blocks them,
// and a thread of its own waits for them. A signal that was ignored when the
// workbench started stays ignored. On a signal every program started by
// RunHiddenIn or StartHiddenProgram is killed and reaped, then
// end_of_run(signal) runs on the watching thread (it may not return to any
// work of the run; other threads may still be running), and the process ends
// with the exit status 128 + the signal number. Call once.
void WatchInterrupts(std::function<void(int signal)> end_of_run);

// Marks the normal end of the process: a signal that comes later ends it at
// once with 128 + the signal number, without end_of_run. When end_of_run is
// already running, waits for the process to end there.
void EndInterruptWatch();
