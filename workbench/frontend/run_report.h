// Lines of the run report "<key>.DAT": the heading with its bare CRs, the
// column header, the rows written through the row mask, the rules and the
// total line. Each function returns its line with the CR LF line end.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/numbers.h"

// The values of one report row, in the order of the columns.
struct ReportRow {
  int16_t run = 0;
  Real gamma = 0;
  int32_t nt = 0;
  int16_t nd = 0, np = 0;
  Real g = 0, delt = 0, alpha = 0, beta = 0;
  int32_t steps = 0;
  int64_t neval = 0;
  Real frep = 0;
  std::string frep_mode;  // only its first character is written
  Real fitness = 0;
  std::string init_probes;
};

// "Run ID: " id CR CR "FUNCTION: " KEY CR CR, then CR LF.
std::string ReportHeading(const std::string& run_id, const std::string& function_name);
// The column header, a CR, the column rule, then CR LF.
std::string ReportHeader();
// One row through the 136-character row mask, then CR LF.
std::string ReportRowLine(const ReportRow& row);
// 136 "-" characters, then CR LF.
std::string ReportRule();
// CR, the total of function evaluations in an 11-position field, CR, CR LF.
std::string ReportTotalLine(int64_t total_evaluations);
