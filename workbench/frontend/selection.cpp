// Function selection, run confirmation and the progress window's opening.
#include "frontend/selection.h"

#include <algorithm>

#include "frontend/main_sequence.h"
#include "platform/clock.h"

int16_t FunctionNumber = 0;
const char* const SelectionTitle = "TELLURIX TEST FUNCTIONS";

namespace {

// Control id of the first option button; function number = id - this.
const int kIdBase = 120;
// Number of option buttons and of functions.
const int kButtons = 50;
const int kFunctions = 36;

// CR between the lines of a message.
const char kCR = '\r';

// Label and key of the function buttons 1..36.
struct FunctionButton {
  std::string label;
  std::string key;
};

// Buttons 1 to 36 in id order.
std::vector<FunctionButton> FunctionButtons() {
  std::vector<FunctionButton> b = {{"Parrott F4", "ParrottF4"},   {"SGO", "SGO"},
                                   {"Goldstein-Price", "GP"},     {"Step", "STEP"},
                                   {"Schwefel 2.26", "SCHWEFEL_226"}, {"Colville", "COLVILLE"},
                                   {"Griewank", "GRIEWANK"}};
  for (int k = 1; k <= 23; ++k) b.push_back({"f" + std::to_string(k), "F" + std::to_string(k)});
  for (int k = 1; k <= 5; ++k) b.push_back({"PBM #" + std::to_string(k), "PBM_" + std::to_string(k)});
  b.push_back({"Himmelblau", "HIMMELBLAU"});
  return b;
}

// Decimal text without blanks of a 16-bit and a 32-bit integer.
std::string Int16Text(int16_t v) { return NoBlanks(DecimalText16(v)); }
std::string Int32Text(int32_t v) { return NoBlanks(DecimalText32(v)); }

// The fraction of a screen dimension, rounded to the nearest pixel (ties even).
int32_t ScreenFraction(Real fraction, int32_t size) { return ToInt32(fraction * static_cast<Real>(size)); }

}  // namespace

// Function buttons 121..156 and the 14 "Reserved" buttons 157..170.
std::vector<DialogOption> SelectionOptions() {
  std::vector<DialogOption> options;
  int id = kIdBase + 1;
  for (const FunctionButton& b : FunctionButtons()) options.push_back({b.label, id++, b.key, false});
  while (id <= kIdBase + kButtons) options.push_back({"Reserved", id++, "", false});
  options.front().checked = true;
  return options;
}

// The key of number n from the button table.
std::string FunctionKey(int16_t n) {
  const std::vector<FunctionButton> b = FunctionButtons();
  return (n >= 1 && n <= kFunctions) ? b[static_cast<size_t>(n - 1)].key : "";
}

// Dialog, pause, fall-back to the first function, key.
void SelectTestFunction(std::string& FunctionName) {
  const int id = OptionDialog(SelectionTitle, SelectionOptions());
  // OK sets the number of the checked button (51 when none is checked);
  // closing the dialog otherwise keeps the number as it was.
  if (id != 0) FunctionNumber = static_cast<int16_t>(id > kIdBase && id <= kIdBase + kButtons ? id - kIdBase : kButtons + 1);
  Delay(0.5L);
  if (FunctionNumber < 1 || FunctionNumber > kFunctions) {
    FunctionNumber = 1;
    InfoBox("Error in function number...");
  }
  FunctionName = FunctionKey(FunctionNumber);
}

// Five pages of seven entries and "8 - more"; the last page takes 1 or 2.
void SelectFunctionTextMenu(std::string& FunctionName) {
  const std::vector<std::string> first_page = {"ParrottF4", "SGO", "GP", "STEP", "SCHWEFEL_226",
                                               "COLVILLE", "GRIEWANK"};
  const char* const first_lines[] = {"1 - Parrott F4 (1-D)", "2 - SGO (2-D)", "3 - GP (2-D)",
                                     "4 - Step (n-D)", "5 - Schwefel 2.26 (n-D)",
                                     "6 - Colville (4-D)", "7 - RESERVED"};
  const int pages = 5;
  for (int page = 1; page <= pages; ++page) {
    std::string prompt = "Which Function?";
    std::vector<std::string> keys;
    for (int k = 1; k <= 7; ++k) {
      const int f = 7 * (page - 2) + k;
      prompt += kCR;
      prompt += page == 1 ? std::string(first_lines[k - 1]) : std::to_string(k) + " - F" + std::to_string(f);
      keys.push_back(page == 1 ? first_page[static_cast<size_t>(k - 1)] : "F" + std::to_string(f));
    }
    prompt += kCR;
    prompt += "8 - more";
    const int last = page == pages ? 2 : 8;
    Real v = ReadNumber(InputBox(prompt, "SELECT OBJECTIVE FUNCTION", "1"));
    if (!(v >= 1 && v <= last)) v = 1;
    for (int k = 1; k <= std::min(last, 7); ++k)
      if (v == k) FunctionName = keys[static_cast<size_t>(k - 1)];
    if (last == 8 && v == 8) FunctionName = "more";
    if (FunctionName != "more") return;
  }
}

// The fourteen summary lines joined by CR, and two CR at the end.
std::string RunSummaryQuestion(const std::string& FunctionName, int16_t Nd, int32_t Nt, Real G,
                               Real DelT, Real Alpha, Real Beta, Real Frep,
                               const std::string& InitProbes, const std::string& InitAccel,
                               const std::string& FrepMode, const std::string& EarlyTerm,
                               const std::string& AdaptiveDS) {
  const std::vector<std::string> lines = {
      "RUN TLX WITH THE",
      "FOLLOWING PARAMETERS?",
      "",
      "Function " + FunctionName + " (" + Int16Text(Nd) + "-D)",
      "# time steps = " + Int32Text(Nt),
      "Grav Const G = " + FormatNum(G, 2),
      "Delta-T = " + FormatNum(DelT, 3),
      "Exp Alpha = " + FormatNum(Alpha, 3),
      "Exp Beta = " + FormatNum(Beta, 3),
      "Frep = " + FormatNum(Frep, 4) + " (" + FrepMode + ")",
      "Initial Probes: " + InitProbes,
      "Initial Accel: " + InitAccel,
      "Check for Early Termination? " + EarlyTerm,
      "Shrink Decision Space? " + AdaptiveDS,
  };
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += kCR;
    text += lines[k];
  }
  return text + kCR + kCR;
}

// Two questions, then the summary; only Yes counts.
void ConfirmRun(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R, Array3<Real>& A,
                Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                std::string& FrepMode, std::string& RunConfirmed, std::string& AdaptiveDS,
                std::string& EarlyTerm) {
  AdaptiveDS = "NO";
  if (QuestionBox("Adaptively Shrink DS?", "ADAPTIVE DS?")) AdaptiveDS = "YES";
  EarlyTerm = "NO";
  if (QuestionBox("Check for Early Termination?", "EARLY TERMINATION?")) EarlyTerm = "YES";
  RunConfirmed = "NO";
  const std::string summary = RunSummaryQuestion(FunctionName, Nd, Nt, G, DelT, Alpha, Beta, Frep,
                                                 InitProbes, InitAccel, FrepMode, EarlyTerm, AdaptiveDS);
  if (QuestionBox(summary, "CONFIRM RUN")) RunConfirmed = "YES";
}

// Placement from the screen size, then the first line and a redraw.
void OpenProgressWindow(std::string& FunctionName, int32_t& WindowHandle) {
  const int32_t x = ScreenFraction(0.08L, ScreenWidth);
  const int32_t y = ScreenFraction(0.08L, ScreenHeight);
  const int32_t w = ScreenFraction(0.25L, ScreenWidth);
  const int32_t h = ScreenFraction(0.17L, ScreenHeight);
  ProgressOpen("Run Progress, " + FunctionName, x, y, w, h);
  // One window serves the whole process; its handle is never used again.
  WindowHandle = 1;
  ProgressText(35, 15, "  Initializing...      ");
  ProgressRedraw();
}
