// The command line of probebench: its options, the choice of the dialog
// back-end, the transcript and plot directory, and the exit statuses.
#pragma once

#include <string>

// Options of the command line; empty texts where an option was not given.
struct CommandLine {
  std::string answers;     // --answers FILE: scripted dialogs
  std::string transcript;  // --transcript FILE: every dialog recorded
  std::string plots;       // --plots DIR: plots drawn into files there
  std::string gnuplot;     // --gnuplot PATH: the plotter to start
  std::string jobs;        // --jobs N: engines run at once
  bool help = false;       // --help: the options explained, nothing run
};

// Usage line written on standard error for a bad option.
extern const char* const UsageText;
// What --help writes on standard output: the usage, every option, the
// back-ends and the exit statuses.
std::string HelpText();

// Parses argv[1..]; false for an unknown option or a missing value, with
// error naming it ("unknown option '--jbos'").
bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& error);

// The program: options, back-end, then the main sequence. Exit status 0 at
// a normal end or after --help, 1 after a failure of the main sequence
// (WorkbenchMain) or when the dialog windows cannot be shown (the windowed
// back-end does not start, or a dialog's window is not made), 2 for a bad
// option, an unreadable answers file, an unwritable transcript or plot
// directory, or an answers file that does not match the dialogs; 130 after
// SIGINT and 143 after SIGTERM, which end the engines, remove the worker
// directories and say so on standard error.
int ProbebenchMain(int argc, char** argv);
