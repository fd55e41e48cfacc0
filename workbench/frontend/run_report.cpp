// The lines of the run report and the masks they are written through.
#include "frontend/run_report.h"

#include <cctype>

namespace {

// Row mask: one field per column; "\\" is a 2-wide text field for the first
// character of the retrieval mode, the last field a 15-wide text field.
const char* const kRowMask =
    "####     ###.###   ####   ####   ####   ###.#   ##.#   ##.##    ##.##   ######   #######   "
    "#.#####\\\\ ########.########   \\             \\";

// 49 blanks, the label and an 11-position field.
const char* const kTotalMask =
    "                                                 Total Function Evaluations: ###########";

// Width of the report's rules.
const int kRuleWidth = 136;

}  // namespace

// Heading line with the function key in upper case.
std::string ReportHeading(const std::string& run_id, const std::string& function_name) {
  std::string upper = function_name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return "Run ID: " + run_id + "\r\rFUNCTION: " + upper + "\r\r\r\n";
}

// Header and column rule on one line, separated by a CR.
std::string ReportHeader() {
  return "Run #     Gamma     Nt     Nd     Np      G     DelT   Alpha    Beta    #Steps    Neval       "
         "Frep         Fitness       Initial Probes\r"
         "-----    -------   ----   ----   ----   -----   ----   -----   ------   ------   -------   "
         "--------    ---------------   ---------------\r\n";
}

// The row's fifteen values through the row mask.
std::string ReportRowLine(const ReportRow& row) {
  const std::string mode_initial = row.frep_mode.substr(0, 1);
  return ApplyMask(kRowMask, {static_cast<int>(row.run), row.gamma, static_cast<int>(row.nt),
                              static_cast<int>(row.nd), static_cast<int>(row.np), row.g, row.delt,
                              row.alpha, row.beta, static_cast<int>(row.steps),
                              static_cast<long long>(row.neval), row.frep, mode_initial, row.fitness,
                              row.init_probes}) +
         "\r\n";
}

// A rule of dashes.
std::string ReportRule() { return std::string(kRuleWidth, '-') + "\r\n"; }

// Total line between bare CRs.
std::string ReportTotalLine(int64_t total_evaluations) {
  return "\r" + ApplyMask(kTotalMask, {static_cast<long long>(total_evaluations)}) + "\r\r\n";
}
