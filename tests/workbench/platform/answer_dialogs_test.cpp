// The scripted back-end: answers in order, titled lines, defaults once the
// lines run out, strict YES/NO and option names, mismatches, the transcript,
// boxes, notices and the progress summary on the message stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/answer_dialogs.h"

namespace {

// Tests here install a back-end through SetDialogLayer, then call free functions such as InputBox
// and OptionDialog, which reach whichever layer was installed last. They compare the returned
// values and the string streams the back-end wrote to. The layer outlives the test that set it, so
// a test that installs one ends by installing an empty DialogLayer. The answers file reader is
// tested apart from dialogs, and the last test feeds typed input to the console back-end. The
// buttons below are shared: the checked one gives the default, and two carry the same label.
const std::vector<DialogOption> kOptions = {
    {"Parrott F4", 121, "ParrottF4", true}, {"Goldstein-Price", 123, "GP"}, {"Reserved", 157}, {"Reserved", 158}};

std::vector<AnswerLine> Lines(std::initializer_list<const char*> texts) {
  std::vector<AnswerLine> lines;
  int n = 0;
  for (const char* t : texts) lines.push_back({++n, t});
  return lines;
}

}  // namespace

// The five answers serve the first five dialogs that need one; the three dialogs after them find
// the script used up.
TEST(ScriptedDialogs, AnswersInOrderThenDefaults) {
  std::ostringstream transcript, progress;
  SetDialogLayer(ScriptedDialogLayer(
      Lines({"GP", "Change G (GP) =  7.5 ", "Change Alpha (GP) =", "YES", "CONFIRM RUN = NO"}),
      &transcript, progress));
  // An answer without a title, like this "GP", is accepted by whichever dialog comes next, so its
  // place in the list matters.
  EXPECT_EQ(OptionDialog("TELLURIX TEST FUNCTIONS", kOptions), 123);
  InfoBox("Tot Runs= 44");  // takes no line
  // The part before the equals sign has to equal the box's title. Blanks around the value are
  // dropped, so "=  7.5 " gives "7.5".
  EXPECT_EQ(InputBox("Grav Const G?", "Change G (GP)", "2"), "7.5");
  EXPECT_EQ(InputBox("Alpha?", "Change Alpha (GP)", "2"), "");  // Cancel
  EXPECT_TRUE(QuestionBox("Adaptively Shrink DS?", "ADAPTIVE DS?"));
  EXPECT_FALSE(QuestionBox("RUN?\r", "CONFIRM RUN"));
  // Lines used up: defaults, question boxes No.
  EXPECT_EQ(InputBox("Beta?", "Change Beta (GP)", "2"), "2");
  // The default is the checked button, 121, not the 123 chosen earlier in this test.
  EXPECT_EQ(OptionDialog("TELLURIX TEST FUNCTIONS", kOptions), 121);
  EXPECT_FALSE(QuestionBox("Again?", "X"));
  ProgressOpen("Run Progress, GP", 154, 86, 480, 184);
  ProgressText(35, 15, "  Initializing...      ");
  ProgressRedraw();
  // The layer writes to streams local to this test, so it is replaced before they go out of scope.
  SetDialogLayer(DialogLayer{});

  // The bracket at the end of each record tells where the answer came from. A carriage return in a
  // text is written as a backslash and r, which keeps each dialog on one line.
  EXPECT_EQ(transcript.str(),
            "OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" default=\"ParrottF4\" answer=\"GP\" [line 1]\n"
            "INFO title=\"\" text=\"Tot Runs= 44\" default=\"\" answer=\"OK\" [auto]\n"
            "INPUT title=\"Change G (GP)\" text=\"Grav Const G?\" default=\"2\" answer=\"7.5\" [line 2]\n"
            "INPUT title=\"Change Alpha (GP)\" text=\"Alpha?\" default=\"2\" answer=\"\" [line 3]\n"
            "QUESTION title=\"ADAPTIVE DS?\" text=\"Adaptively Shrink DS?\" default=\"NO\" answer=\"YES\" [line 4]\n"
            "QUESTION title=\"CONFIRM RUN\" text=\"RUN?\\r\" default=\"NO\" answer=\"NO\" [line 5]\n"
            "INPUT title=\"Change Beta (GP)\" text=\"Beta?\" default=\"2\" answer=\"2\" [default]\n"
            "OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" default=\"ParrottF4\" answer=\"ParrottF4\" [default]\n"
            "QUESTION title=\"X\" text=\"Again?\" default=\"NO\" answer=\"NO\" [default]\n");
  // Positions and sizes leave no trace here, and trailing blanks of the status text are cut while
  // leading ones stay.
  EXPECT_EQ(progress.str(), "Run Progress, GP\n  Initializing...\n");
}

TEST(ScriptedDialogs, BoxesNoticesAndProgressReachTheMessageStream) {
  struct Case {
    bool terminal;
    std::string messages;
  };
  // On a terminal a shorter summary is padded to cover the one before it: "3" is two characters
  // shorter than "2.5", so two blanks follow. "3.25" is longer and needs none.
  const Case cases[] = {
      // A terminal sees one summary line rewritten in place, ended before a box.
      {true,
       "Tot Runs= 44\n"
       "\rRun 1/44, step 1/5, best fitness so far 2.5"
       "\rRun 1/44, step 5/5, best fitness so far 3  "
       "\rRun 2/44, step 1/5, best fitness so far 3.25\n"
       "PBM_1\nBest Fitness = 3.25\n\n"
       "Run not confirmed: nothing was run and no report was written.\n"},
      // Elsewhere a line at the end of each run.
      {false,
       "Tot Runs= 44\n"
       "Run 1/44, step 5/5, best fitness so far 3\n"
       "PBM_1\nBest Fitness = 3.25\n\n"
       "Run not confirmed: nothing was run and no report was written.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream transcript, progress, messages;
    SetDialogLayer(ScriptedDialogLayer({}, &transcript, progress, &messages, c.terminal));
    InfoBox("Tot Runs= 44");
    // The flag marks the end of a run. Off a terminal, summaries passed with false are dropped, so
    // these three calls leave a single line.
    ProgressSummary("Run 1/44, step 1/5, best fitness so far 2.5", false);
    ProgressSummary("Run 1/44, step 5/5, best fitness so far 3", true);
    ProgressSummary("Run 2/44, step 1/5, best fitness so far 3.25", false);
    // Each carriage return becomes a line end and the box adds one more, which gives the empty
    // line after the fitness.
    InfoBox("PBM_1\rBest Fitness = 3.25\r");
    Notice("Run not confirmed: nothing was run and no report was written.");
    SetDialogLayer(DialogLayer{});
    EXPECT_EQ(messages.str(), c.messages) << c.terminal;
    // Summaries and notices go to the message stream alone, even though a progress stream is
    // present.
    EXPECT_EQ(progress.str(), "");
    // Only the boxes are dialogs of the transcript.
    EXPECT_EQ(transcript.str(),
              "INFO title=\"\" text=\"Tot Runs= 44\" default=\"\" answer=\"OK\" [auto]\n"
              "INFO title=\"\" text=\"PBM_1\\rBest Fitness = 3.25\\r\" default=\"\" answer=\"OK\" "
              "[auto]\n");
  }
}

TEST(ScriptedDialogs, OptionDialogNames) {
  struct Case {
    const char* line;
    int id;
  };
  const Case cases[] = {
      {"ParrottF4", 121},
      {"Reserved", 157},                     // a button without key: its label, the first one
      {"TELLURIX TEST FUNCTIONS =", 0},      // closed without OK
      {"TELLURIX TEST FUNCTIONS = GP", 123},
  };
  for (const Case& c : cases) {
    // A fresh layer for each case starts again at its own first line. The null transcript means no
    // record is kept.
    SetDialogLayer(ScriptedDialogLayer(Lines({c.line}), nullptr, std::cout));
    EXPECT_EQ(OptionDialog("TELLURIX TEST FUNCTIONS", kOptions), c.id) << c.line;
  }
  SetDialogLayer(DialogLayer{});
}

TEST(ScriptedDialogs, LinesThatDoNotFitStopTheScript) {
  struct Case {
    const char* line;
    int kind;  // 0 input box, 1 question box, 2 option dialog
  };
  const Case cases[] = {
      {"Change Beta (GP) = 3", 0},  // another dialog's title
      {"change g (GP) = 3", 0},     // titles compare exactly
      {"yes", 1},                   // only YES or NO
      {"ADAPTIVE DS? =", 1},
      {"Goldstein-Price", 2},       // a label of a button that has a key
      {"PBM_9", 2},
  };
  for (const Case& c : cases) {
    std::ostringstream transcript;
    SetDialogLayer(ScriptedDialogLayer(Lines({c.line}), &transcript, std::cout));
    try {
      if (c.kind == 0) InputBox("Grav Const G?", "Change G (GP)", "2");
      if (c.kind == 1) QuestionBox("Adaptively Shrink DS?", "ADAPTIVE DS?");
      if (c.kind == 2) OptionDialog("TELLURIX TEST FUNCTIONS", kOptions);
      // Reached only if the dialog accepted the line, since a mismatch leaves the block by
      // exception.
      ADD_FAILURE() << "no mismatch for " << c.line;
    } catch (const DialogScriptError& e) {
      EXPECT_NE(e.message.find("line 1"), std::string::npos) << e.message;
      // Searching backwards from position 0 can match only at the very start, so the error has to
      // be the first thing recorded.
      EXPECT_EQ(transcript.str().rfind("SCRIPT ERROR answers file line 1", 0), 0u) << transcript.str();
    }
  }
  SetDialogLayer(DialogLayer{});
}

TEST(ScriptedDialogs, AnswersFileSkipsEmptyLinesAndKeepsNumbers) {
  const std::string path = ::testing::TempDir() + "answers_test.answers";
  // Binary mode keeps the mixed line ends exactly as written. The temporary stream is destroyed at
  // the end of this statement, so the file is closed before it is read.
  std::ofstream(path, std::ios::binary) << "GP\r\n\r\n   \nChange G (GP) = 3\r\n";
  std::vector<AnswerLine> lines;
  ASSERT_TRUE(ReadAnswersFile(path, lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 1);
  EXPECT_EQ(lines[0].text, "GP");
  EXPECT_EQ(lines[1].number, 4);
  EXPECT_EQ(lines[1].text, "Change G (GP) = 3");
  std::remove(path.c_str());
  EXPECT_FALSE(ReadAnswersFile(path, lines));
}

TEST(ConsoleDialogs, TerminalAnswersAndEndOfInput) {
  // Five typed lines serve four dialogs, because the option dialog uses up both "bogus" and "GP".
  std::istringstream in("\n<cancel>\nbogus\nGP\ny\n");
  std::ostringstream out, transcript;
  SetDialogLayer(ConsoleDialogLayer(in, out, &transcript));
  EXPECT_EQ(InputBox("Grav Const G?", "Change G (GP)", "2"), "2");  // Enter keeps the default
  EXPECT_EQ(InputBox("Alpha?", "Change Alpha (GP)", "2"), "");       // cancelled
  EXPECT_EQ(OptionDialog("TELLURIX TEST FUNCTIONS", kOptions), 123);  // asks again after "bogus"
  EXPECT_TRUE(QuestionBox("Adaptively Shrink DS?", "ADAPTIVE DS?"));
  // The default 2.5 differs from the earlier 2, so the transcript check below can match only this
  // box.
  EXPECT_EQ(InputBox("Beta?", "Change Beta (GP)", "2.5"), "2.5");   // end of input
  EXPECT_FALSE(QuestionBox("Go?", "CONFIRM RUN"));
  SetDialogLayer(DialogLayer{});
  EXPECT_NE(out.str().find("No option \"bogus\"."), std::string::npos);
  EXPECT_NE(transcript.str().find("answer=\"GP\" [console]"), std::string::npos);
  EXPECT_NE(transcript.str().find("answer=\"2.5\" [default]"), std::string::npos);
}
