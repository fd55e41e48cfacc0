// Function selection with its fall-back, the confirmation questions and
// summary, and the opening of the progress window.
#include <gtest/gtest.h>

#include "fake_dialogs.h"
#include "frontend/main_sequence.h"
#include "frontend/selection.h"

// Runs the dialog functions against FakeDialogs, which replays prepared answers and logs the calls
// as "|"-separated strings, so a test can check both the result and the dialogs that led to it.
// Install has to come before the function under test, and a new fake for each case starts with an
// empty log. FunctionNumber, ScreenWidth and ScreenHeight are globals that the functions work
// from, so the tests set them before the call.
TEST(SelectTestFunction, ButtonsIdsAndKeys) {
  const std::vector<DialogOption> options = SelectionOptions();
  ASSERT_EQ(options.size(), 50u);
  struct Case {
    int id;
    const char* label;
    const char* key;
  };
  const Case cases[] = {
      {121, "Parrott F4", "ParrottF4"}, {122, "SGO", "SGO"},        {123, "Goldstein-Price", "GP"},
      {124, "Step", "STEP"},            {125, "Schwefel 2.26", "SCHWEFEL_226"},
      {126, "Colville", "COLVILLE"},    {127, "Griewank", "GRIEWANK"}, {128, "f1", "F1"},
      {150, "f23", "F23"},              {151, "PBM #1", "PBM_1"},   {155, "PBM #5", "PBM_5"},
      {156, "Himmelblau", "HIMMELBLAU"}, {157, "Reserved", ""},     {170, "Reserved", ""},
  };
  for (const Case& c : cases) {
    // Button ids run on from 121 without gaps, so id - 121 is the index: 156 is at 35, and 170 at
    // 49, the last of the 50.
    const DialogOption& o = options[static_cast<size_t>(c.id - 121)];
    EXPECT_EQ(o.id, c.id);
    EXPECT_EQ(o.label, c.label);
    EXPECT_EQ(o.key, c.key);
    // Of the buttons listed, only 121 starts checked, and its function is also the one the
    // fall-back picks.
    EXPECT_EQ(o.checked, c.id == 121);
    // Function numbers start at 1, so id 123 is number 3, "GP". Ids from 157 on are reserved, have
    // an empty key and are not looked up here.
    if (c.id <= 156) {
      EXPECT_EQ(FunctionKey(static_cast<int16_t>(c.id - 120)), c.key);
    }
  }
}

TEST(SelectTestFunction, ChoicesAndTheFallBack) {
  struct Case {
    int answer;             // id returned by the dialog, 0 when closed without OK
    int16_t number_before;  // FunctionNumber before the dialog
    const char* key;
    bool error_box;
  };
  // A dialog closed without OK keeps a number that is already valid: 3 gives "GP" and no error
  // box. With 0 there is nothing to keep, so the fall-back and the box follow, as they do for the
  // reserved button 160.
  const Case cases[] = {
      {121, 0, "ParrottF4", false}, {123, 0, "GP", false},  {156, 0, "HIMMELBLAU", false},
      {160, 0, "ParrottF4", true},  {0, 0, "ParrottF4", true}, {0, 3, "GP", false},
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.option_answer = c.answer;
    fake.Install();
    // The global outlives a case, so it is set every time; otherwise a closed dialog would start
    // from a number left by the case before.
    FunctionNumber = c.number_before;
    std::string name;
    SelectTestFunction(name);
    EXPECT_EQ(name, c.key) << c.answer;
    std::vector<std::string> expected = {"OPTION|TELLURIX TEST FUNCTIONS||"};
    // The error box has to come after the option dialog, because the comparison covers the order
    // of the calls too.
    if (c.error_box) expected.push_back("INFO||Error in function number...|");
    EXPECT_EQ(fake.calls, expected) << c.answer;
  }
  // Later tests in the same process must not inherit the last case's number.
  FunctionNumber = 0;
}

TEST(ConfirmRun, QuestionsAndSummary) {
  struct Case {
    std::vector<bool> answers;
    const char* adaptive;
    const char* early;
    const char* confirmed;
  };
  // Answers are used up in the order of the questions: shrinking, early termination, then the run
  // itself. With no answers prepared, all three results are "NO".
  const Case cases[] = {
      {{false, false, true}, "NO", "NO", "YES"},
      {{true, true, false}, "YES", "YES", "NO"},
      {{}, "NO", "NO", "NO"},
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.question_answers = c.answers;
    fake.Install();
    std::string name = "SGO", probes = "UNIFORM ON-AXIS", accel = "ZERO", mode = "VARIABLE";
    std::string confirmed, adaptive, early;
    int16_t nd = 2, np = 8;
    int32_t nt = 500;
    Real g = 2, delt = 1, alpha = 2, beta = 2, frep = 0.5L;
    // The arrays stay unsized, since nothing in the expected text comes from them.
    Array3<Real> R, A;
    Array2<Real> M;
    ConfirmRun(name, nd, np, nt, g, delt, alpha, beta, frep, R, A, M, probes, accel, mode, confirmed,
               adaptive, early);
    EXPECT_EQ(adaptive, c.adaptive);
    EXPECT_EQ(early, c.early);
    EXPECT_EQ(confirmed, c.confirmed);
    // A "NO" to the first or second question does not skip the later ones.
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0], "QUESTION|ADAPTIVE DS?|Adaptively Shrink DS?|");
    EXPECT_EQ(fake.calls[1], "QUESTION|EARLY TERMINATION?|Check for Early Termination?|");
    // The summary repeats the two answers just given, with early termination first, which is the
    // reverse of the order in which they were asked.
    EXPECT_EQ(fake.calls[2],
              std::string("QUESTION|CONFIRM RUN|RUN TLX WITH THE\rFOLLOWING PARAMETERS?\r\rFunction SGO (2-D)\r"
                          "# time steps = 500\rGrav Const G = 2\rDelta-T = 1\rExp Alpha = 2\rExp Beta = 2\r"
                          "Frep = .5 (VARIABLE)\rInitial Probes: UNIFORM ON-AXIS\rInitial Accel: ZERO\r"
                          "Check for Early Termination? ") +
                  c.early + "\rShrink Decision Space? " + c.adaptive + "\r\r|");
  }
}

TEST(ConfirmRun, SummaryNumbersUseTheirDigits) {
  const std::string text = RunSummaryQuestion("F1", 30, 1234567, -1.25L, 0.1234L, 2.5L, -0.001L,
                                              0.55555L, "RANDOM", "FIXED", "FIXED", "YES", "NO");
  // Each value has its own number of significant digits, and a next digit of 5 makes the last kept
  // digit even: -1.25 at two digits becomes -1.2, while 0.55555 at four becomes .5556.
  EXPECT_NE(text.find("\rFunction F1 (30-D)\r# time steps = 1234567\rGrav Const G = -1.2\r"
                      "Delta-T = .123\rExp Alpha = 2.5\rExp Beta = -.001\rFrep = .5556 (FIXED)\r"),
            std::string::npos)
      << text;
}

TEST(OpenProgressWindow, PlacementAndFirstLine) {
  struct Case {
    int32_t w, h;
    const char* open;
  };
  // The expected placement fits 8% of the screen for the corner, a quarter of the width and 17% of
  // the height, rounded to nearest: 1920 by 1080 gives 153.6 and 86.4, so 154,86, then 480 and
  // 183.6, so 184.
  const Case cases[] = {
      {1920, 1080, "OPEN|Run Progress, GP|154,86,480,184|"},
      {1280, 1024, "OPEN|Run Progress, GP|102,82,320,174|"},
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.Install();
    ScreenWidth = c.w;
    ScreenHeight = c.h;
    std::string name = "GP";
    int32_t handle = 0;
    OpenProgressWindow(name, handle);
    const std::vector<std::string> expected = {c.open, "TEXT|35,15|  Initializing...      |", "REDRAW|||"};
    EXPECT_EQ(fake.calls, expected);
  }
}

TEST(SelectFunctionTextMenu, PagesAndAnswers) {
  struct Case {
    std::vector<std::string> answers;
    const char* key;
  };
  // Answer 8 turns the page, and the pages after the first hold seven functions each until F22 and
  // F23 remain. Item k on page p, from page 2 on, is F(7(p - 2) + k): three times "8" and then "7"
  // is page 4, so 14 + 7 gives F21.
  const Case cases[] = {
      {{"3"}, "GP"},
      {{"7"}, "GRIEWANK"},
      {{"0"}, "ParrottF4"},         // outside 1..8 counts as 1
      {{"8", "7"}, "F7"},
      {{"8", "8", "1"}, "F8"},
      {{"8", "8", "8", "7"}, "F21"},
      {{"8", "8", "8", "8", "2"}, "F23"},
      {{"8", "8", "8", "8", "7"}, "F22"},  // the last page takes only 1 and 2
      {{"8", "2.5", "4"}, "F11"},    // a fraction keeps "more": the next page opens
      {{"2.5"}, "previous"},         // and on the first page keeps the caller's key
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.input_queue = c.answers;
    fake.Install();
    std::string name = "previous";
    SelectFunctionTextMenu(name);
    EXPECT_EQ(name, c.key) << c.answers.size();
    // One input box opens per answer, so no page is skipped or asked twice.
    EXPECT_EQ(fake.calls.size(), c.answers.size());
  }
  FakeDialogs fake;
  // 9 is out of range on the second page as well and counts as 1, which ends the menu at F1.
  fake.input_queue = {"8", "9"};
  fake.Install();
  std::string name;
  SelectFunctionTextMenu(name);
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0],
            "INPUT|SELECT OBJECTIVE FUNCTION|Which Function?\r1 - Parrott F4 (1-D)\r2 - SGO (2-D)\r"
            "3 - GP (2-D)\r4 - Step (n-D)\r5 - Schwefel 2.26 (n-D)\r6 - Colville (4-D)\r7 - RESERVED\r"
            "8 - more|1");
  EXPECT_EQ(fake.calls[1],
            "INPUT|SELECT OBJECTIVE FUNCTION|Which Function?\r1 - F1\r2 - F2\r3 - F3\r4 - F4\r5 - F5\r"
            "6 - F6\r7 - F7\r8 - more|1");
  EXPECT_EQ(name, "F1");
}
