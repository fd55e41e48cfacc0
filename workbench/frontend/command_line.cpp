// Option parsing and the set-up of the dialog back-end around WorkbenchMain.
#include "frontend/command_line.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "frontend/main_sequence.h"
#include "platform/answer_dialogs.h"
#include "platform/process.h"
#include "platform/x11_dialogs.h"

const char* const UsageText =
    "usage: probebench [--answers FILE] [--transcript FILE] [--plots DIR] [--gnuplot PATH]";

namespace {

// Plot directory of a scripted run that names none.
const char* const kDefaultScriptPlots = "plots";

// Clears the dialog layer when the back-end's streams go out of scope.
struct DialogLayerGuard {
  ~DialogLayerGuard() { SetDialogLayer(DialogLayer{}); }
};

}  // namespace

// Each option takes the next word as its value.
bool ParseCommandLine(int argc, char** argv, CommandLine& options) {
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    std::string* value = nullptr;
    if (word == "--answers") value = &options.answers;
    if (word == "--transcript") value = &options.transcript;
    if (word == "--plots") value = &options.plots;
    if (word == "--gnuplot") value = &options.gnuplot;
    if (value == nullptr || k + 1 >= argc || argv[k + 1][0] == '\0') return false;
    *value = argv[++k];
  }
  return true;
}

// Options, answers, transcript, plots, back-end, main sequence.
int ProbebenchMain(int argc, char** argv) {
  CommandLine options;
  if (!ParseCommandLine(argc, argv, options)) {
    std::cerr << UsageText << '\n';
    return 2;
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
    std::error_code ec;
    std::filesystem::create_directories(PlotDirectory, ec);
    if (!std::filesystem::is_directory(PlotDirectory)) {
      std::cerr << "probebench: cannot create the plot directory " << PlotDirectory << '\n';
      return 2;
    }
  }
  if (!options.gnuplot.empty()) PlotterPath = options.gnuplot;

  std::ostream* record = options.transcript.empty() ? nullptr : &transcript;
  DialogLayerGuard guard;
  if (!options.answers.empty())
    SetDialogLayer(ScriptedDialogLayer(answers, record, std::cout));
  else if (WindowedDisplayAvailable())
    SetDialogLayer(WindowedDialogLayer());
  else
    SetDialogLayer(ConsoleDialogLayer(std::cin, std::cout, record));
  try {
    const int status = WorkbenchMain();
    std::cout.flush();
    return status;
  } catch (const DialogScriptError& e) {
    std::cout.flush();
    std::cerr << "probebench: " << e.message << '\n';
    return 2;
  }
}
