// Lines of the run report: heading with bare CRs, header, rows through the
// row mask (the documented examples, cut and filled texts, widened fields),
// rules and the total line.
#include <gtest/gtest.h>

#include "frontend/run_report.h"

// Checks the report builders by comparing their return values with literal text, so padding, bare
// CRs and line ends count as much as the digits. The first test covers the fixed lines and the
// total. The second passes ReportRow values through ReportRowLine, and its table leaves out the
// closing CR LF, which the loop adds.
TEST(RunReport, HeadingHeaderRuleAndTotal) {
  // The function name goes in as lower case and comes out in upper case, while the run ID is
  // copied as given.
  EXPECT_EQ(ReportHeading("12-19-2026, 15:40:07", "pbm_1"),
            "Run ID: 12-19-2026, 15:40:07\r\rFUNCTION: PBM_1\r\r\r\n");
  const std::string header = ReportHeader();
  EXPECT_EQ(header.substr(0, 12), "Run #     Ga");
  EXPECT_EQ(header.find('\r'), 135u);  // header text, then a bare CR
  // 135 header characters, the bare CR, a 136-character second line and CR LF make 274.
  EXPECT_EQ(header.size(), 135u + 1 + 136 + 2);
  EXPECT_EQ(header.substr(header.size() - 20), "   ---------------\r\n");
  EXPECT_EQ(ReportRule(), std::string(136, '-') + "\r\n");
  EXPECT_EQ(ReportTotalLine(2640), "\r" + std::string(49, ' ') +
                                       "Total Function Evaluations:        2640\r\r\n");
  // Twelve digits are one more than the field has room for, so the text grows by a character and
  // no digit is lost.
  EXPECT_EQ(ReportTotalLine(123456789012LL), "\r" + std::string(49, ' ') +
                                                 "Total Function Evaluations: 123456789012\r\r\n");
}

TEST(RunReport, RowsThroughTheRowMask) {
  struct Case {
    ReportRow row;
    const char* line;
  };
  // Only the first letter of the mode is printed: "VARIABLE" gives "V" and a space. "UNIFORM
  // ON-DIAGONAL" is cut to 15 characters.
  const Case cases[] = {
      {{0, 0, 500, 2, 8, 2, 1, 2, 2, 0, 0, 0.5L, "VARIABLE", -9999, "UNIFORM ON-AXIS"},
       "   0       0.000    500      2      8     2.0    1.0    2.00     2.00        0         0   "
       "0.50000V     -9999.00000000   UNIFORM ON-AXIS"},
      {{1, 0, 500, 2, 4, 2, 1, 2, 2, 500, 2004, 0.55L, "VARIABLE", -0.123456789L, "UNIFORM ON-AXIS"},
       "   1       0.000    500      2      4     2.0    1.0    2.00     2.00      500      2004   "
       "0.55000V        -0.12345679   UNIFORM ON-AXIS"},
      {{29, 0.6L, 500, 2, 16, 2, 1, 2, 2, 500, 8016, 1, "FIXED", 3, "UNIFORM ON-DIAGONAL"},
       "  29       0.600    500      2     16     2.0    1.0    2.00     2.00      500      8016   "
       "1.00000F         3.00000000   UNIFORM ON-DIAG"},
      {{7, 1, 500, 2, 4, 2, 1, 2, 2, 500, 2004, 0.5L, "RANDOM", 1, "RANDOM"},
       "   7       1.000    500      2      4     2.0    1.0    2.00     2.00      500      2004   "
       "0.50000R         1.00000000   RANDOM         "},
      // Steps and evaluations wider than their fields widen the row.
      {{2, 0.1L, 12345678, 2, 16, 2, 1, 2, 2, 12345678, 197530864, 0.5L, "VARIABLE", -1, "RANDOM"},
       "   2       0.100   12345678      2     16     2.0    1.0    2.00     2.00   12345678   197530864   "
       "0.50000V        -1.00000000   RANDOM         "},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportRowLine(c.row), std::string(c.line) + "\r\n");
}
