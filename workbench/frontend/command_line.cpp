// Option parsing and the set-up of the dialog back-end around WorkbenchMain.
#include "frontend/command_line.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "frontend/main_sequence.h"
#include "optimizer/antenna_problems.h"
#include "platform/answer_dialogs.h"
#include "platform/plotter.h"
#include "platform/process.h"
#include "platform/x11_dialogs.h"

// Turns the command line into one run of WorkbenchMain. Options, answers, transcript and plot
// directory are dealt with in that order, and a failure in any of them ends the run with status 2
// before a dialog layer exists. The settings then reach the rest of the program through the
// globals PlotDirectory, PlotterPath and EngineJobs, and through the one installed dialog layer. A
// script that does not fit the dialogs shows up only while the main sequence runs, as a
// DialogScriptError that is turned into status 2 here.
const char* const UsageText =
    "usage: probebench [--answers FILE] [--transcript FILE] [--plots DIR] [--gnuplot PATH]"
    " [--jobs N] [--help]";

// Most engines --jobs accepts.
const int kMaxJobs = 1024;

// The help text names the build's plotter as the default.
std::string HelpText() {
  return std::string() +
      UsageText + "\n"
      "\n"
      "The probe optimizer workbench. It works in the current directory, which must\n"
      "hold the engine VRX1500 for the antenna problems, and writes its report\n"
      "(the function key with .DAT appended) and its plot files there.\n"
      "\n"
      "  --answers FILE     answer the dialogs from FILE instead of asking: one answer\n"
      "                     per non-empty line, ANSWER or TITLE = ANSWER, in the order\n"
      "                     the dialogs come; after the last line every dialog takes\n"
      "                     its default and questions No. Information boxes and the\n"
      "                     progress also go to standard error, and the progress\n"
      "                     window's lines to standard output.\n"
      "  --transcript FILE  record every dialog and its answer in FILE, one line each.\n"
      "  --plots DIR        draw every plot as a PNG file in DIR (created when missing;\n"
      "                     the plots of an earlier run there are removed). Without it\n"
      "                     plots open in windows when there is a display and a gnuplot\n"
      "                     with a window terminal; else, and always with --answers,\n"
      "                     they go to the directory plots.\n"
      "  --gnuplot PATH     the gnuplot program to start (default " + PlotterPath + ").\n"
      "  --jobs N           run up to N engines at once for the antenna problems, each\n"
      "                     in a worker directory of its own (PBMn.jobs/1, ...; removed\n"
      "                     at the end) with one engine thread; results, report and\n"
      "                     plots are those of --jobs 1, which runs one engine at a\n"
      "                     time in the current directory. N is a whole number from 1\n"
      "                     to " + std::to_string(kMaxJobs) + " (default: the number of processors, " +
      std::to_string(ProcessorCount()) + " here).\n"
      "  --help             show this text and end.\n"
      "\n"
      "Without --answers the dialogs are windows when a display can be opened, else\n"
      "questions on the terminal (Enter keeps the default, <cancel> cancels).\n"
      "\n"
      "Exit status: 0 at a normal end (also when the run is not confirmed); 1 when\n"
      "gnuplot or the engine is missing or cannot be run, the probe arrays do not\n"
      "fit in memory, a file the run needs cannot be written, the engine's results\n"
      "cannot be trusted, engine runs failed (their fitness was taken as 1; the run\n"
      "goes on and a box counts them at the end), or the dialog windows cannot be\n"
      "shown; 2 for a bad option, an unreadable answers file, an unwritable\n"
      "transcript or plot directory, or an answers file that does not fit the\n"
      "dialogs; 130 after Ctrl-C (SIGINT) and 143 after SIGTERM, which end the\n"
      "engines and remove the worker directories.\n";
}

namespace {

// Plot directory of a scripted run that names none.
const char* const kDefaultScriptPlots = "plots";

// Clears the dialog layer when the back-end's streams go out of scope.
struct DialogLayerGuard {
  ~DialogLayerGuard() { SetDialogLayer(DialogLayer{}); }
};

// Whether the progress summary may be one line rewritten in place: standard
// error is a terminal that the status lines do not go to as well (written
// between them, an open line would run into the next status line; they show
// every step there anyway).
bool SummaryInPlace() { return isatty(2) == 1 && isatty(1) == 0; }

// The number of engines of --jobs: a whole number from 1 to kMaxJobs.
bool ReadJobs(const std::string& text, int& jobs) {
  // Digits only and at most four of them, so std::stoi can neither throw nor overflow: "0008"
  // gives 8, while "+8", " 8" and "10000" are refused here.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  jobs = std::stoi(text);
  // Four digits can still exceed the limit: "9999" passes the test above and fails here, as does
  // "0".
  return jobs >= 1 && jobs <= kMaxJobs;
}

// The end of an interrupted run, on the thread that watches for the
// signals once the engines are ended: the worker directories go, the status
// lines written so far reach their file (unless the main thread is inside
// a write to standard output, which may be blocked on a full pipe), and one
// line on standard error (after a line end on a terminal, where a progress
// line or "^C" may stand). The main thread may still be writing until the
// process ends: standard output and error then go to /dev/null, so that the
// line stays the last.
void EndInterruptedRun(int signal) {
  CloseWorkerDirectories();
  if (::ftrylockfile(stdout) == 0) {
    ::fflush_unlocked(stdout);
    ::funlockfile(stdout);
  }
  const std::string line = std::string(isatty(2) == 1 ? "\n" : "") +
                           "probebench: run interrupted by " +
                           (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                           "; the engines it started were ended and its worker directories "
                           "removed.\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(2, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
}

}  // namespace

// Each option but --help takes the next word as its value.
bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& error) {
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--help") {
      options.help = true;
      continue;
    }
    std::string* value = nullptr;
    if (word == "--answers") value = &options.answers;
    if (word == "--transcript") value = &options.transcript;
    if (word == "--plots") value = &options.plots;
    if (word == "--gnuplot") value = &options.gnuplot;
    if (word == "--jobs") value = &options.jobs;
    if (value == nullptr) {
      error = (word.compare(0, 1, "-") == 0 ? "unknown option '" : "unexpected argument '") +
              word + "'";
      return false;
    }
    if (k + 1 >= argc || argv[k + 1][0] == '\0') {
      error = word + " takes a value" +
              std::string(k + 1 >= argc ? " (none given)" : " (got an empty one)");
      return false;
    }
    *value = argv[++k];
  }
  return true;
}

// Options, answers, transcript, plots, back-end, main sequence.
int ProbebenchMain(int argc, char** argv) {
  CommandLine options;
  int jobs = ProcessorCount();
  std::string error;
  if (ParseCommandLine(argc, argv, options, error) && !options.jobs.empty() &&
      !ReadJobs(options.jobs, jobs))
    error = "--jobs takes a count from 1 to " + std::to_string(kMaxJobs) + " (got '" +
            options.jobs + "')";
  if (!error.empty()) {
    std::cerr << "probebench: " << error << '\n'
              << UsageText << "\n(probebench --help explains the options)\n";
    return 2;
  }
  if (options.help) {
    std::cout << HelpText();
    return 0;
  }
  std::vector<AnswerLine> answers;
  if (!options.answers.empty() && !ReadAnswersFile(options.answers, answers)) {
    std::cerr << "probebench: cannot read the answers file " << options.answers << '\n';
    return 2;
  }
  std::ofstream transcript;
  if (!options.transcript.empty()) {
    transcript.open(options.transcript, std::ios::binary | std::ios::trunc);
    if (!transcript) {
      std::cerr << "probebench: cannot write the transcript " << options.transcript << '\n';
      return 2;
    }
  }
  PlotDirectory = !options.plots.empty() ? options.plots
                  : !options.answers.empty() ? kDefaultScriptPlots
                                             : "";
  if (!PlotDirectory.empty()) {
    if (!PreparePlotDirectory(PlotDirectory)) {
      std::cerr << "probebench: cannot create the plot directory " << PlotDirectory << '\n';
      return 2;
    }
  }
  if (!options.gnuplot.empty()) PlotterPath = options.gnuplot;
  EngineJobs = jobs;
  // Before any thread of the back-end or of the engines exists.
  WatchInterrupts(EndInterruptedRun);

  std::ostream* record = options.transcript.empty() ? nullptr : &transcript;
  DialogLayerGuard guard;
  if (!options.answers.empty())
    SetDialogLayer(ScriptedDialogLayer(answers, record, std::cout, &std::cerr, SummaryInPlace()));
  else if (Display* display = OpenWindowedDisplay()) {
    // The one connection of the windowed back-end: none is opened again.
    std::string why;
    if (!StartWindowedDialogs(display, why)) {
      std::cerr << "probebench: the dialog windows cannot be shown: " << why << '\n';
      EndInterruptWatch();
      return 1;
    }
    SetDialogLayer(WindowedDialogLayer(record));
  } else {
    const char* named = std::getenv("DISPLAY");
    if (named != nullptr && named[0] != '\0')
      std::cerr << "probebench: cannot open the display \"" << named
                << "\"; the dialogs are asked on the terminal\n";
    SetDialogLayer(ConsoleDialogLayer(std::cin, std::cout, record));
  }
  // The end of the run: the worker directories removed, the status lines
  // out, the reason of an early end on standard error.
  const auto ended = [](int status, const std::string& why) {
    RemoveWorkerDirectories();
    std::cout.flush();
    if (!why.empty()) std::cerr << "probebench: " << why << '\n';
    EndInterruptWatch();
    return status;
  };
  try {
    return ended(WorkbenchMain(), "");
  } catch (const DialogScriptError& e) {
    return ended(2, e.message);
  } catch (const WindowedDialogError& e) {
    return ended(1, e.message);
  }
}
