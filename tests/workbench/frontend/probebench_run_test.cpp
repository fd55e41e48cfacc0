// Whole runs of the real probebench in a fresh directory: a scripted run of
// "GP" compared byte for byte with its golden transcript and report, the
// side files, the selection fall-back with a refused confirmation, the start
// checks, a script that does not match, and the command-line errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "temp_dir.h"

namespace {

const std::string kData = std::string(TEST_DATA_DIR) + "/workbench/";
const char* const kFixedTime = "12-19-2026 15:40:07.250";

// Runs probebench with the arguments in the current directory; its exit status.
int RunProbebench(const std::vector<std::string>& args) {
  setenv("PROBEBENCH_FIXED_TIME", kFixedTime, 1);
  const int status = StartProgram(PROBEBENCH_PATH, args, true);
  unsetenv("PROBEBENCH_FIXED_TIME");
  return status;
}

// Puts the engine into the current directory, as the start check expects.
void InstallEngine() { std::filesystem::copy_file(VRX1500_PATH, "VRX1500"); }

}  // namespace

TEST(ProbebenchRun, ScriptedGoldsteinPriceRunMatchesItsGoldenFiles) {
  TempDir dir;
  InstallEngine();
  WriteFile("ProbeCoordinates.DAT", "old\r\n");
  WriteFile("Frep.DAT", "old\r\n");
  WriteFile("INFILE.DAT", "KEEP\r\n");
  ASSERT_EQ(RunProbebench({"--answers", kData + "gp_run.answers", "--transcript", "run.transcript",
                           "--gnuplot", "/bin/true"}),
            0);
  EXPECT_EQ(ReadFile("run.transcript"), ReadFile(kData + "gp_run.transcript"));
  EXPECT_EQ(ReadFile("GP.DAT"), ReadFile(kData + "gp_run.DAT"));
  EXPECT_EQ(ReadFile("ENDERR.DAT"), "NO\r\n");
  EXPECT_EQ(ReadFile("FILE_MSG.DAT"), "NO\r\n");
  EXPECT_EQ(ReadFile("NHSCALE.DAT"), "0.00001\r\n");
  EXPECT_FALSE(std::filesystem::exists("ProbeCoordinates.DAT"));
  EXPECT_FALSE(std::filesystem::exists("Frep.DAT"));
  EXPECT_EQ(ReadFile("INFILE.DAT"), "KEEP\r\n");  // only antenna problems write it
  EXPECT_TRUE(std::filesystem::is_directory("plots"));
}

TEST(ProbebenchRun, ReservedChoiceFallsBackAndARefusedRunWritesNoReport) {
  TempDir dir;
  InstallEngine();
  WriteFile("a.answers", "Reserved\n");
  ASSERT_EQ(RunProbebench({"--answers", "a.answers", "--transcript", "t", "--gnuplot", "/bin/true",
                           "--plots", "out/pics"}),
            0);
  const std::string t = ReadFile("t");
  EXPECT_NE(t.find("OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" default=\"ParrottF4\" "
                   "answer=\"Reserved\" [line 1]\n"
                   "INFO title=\"\" text=\"Error in function number...\" default=\"\" answer=\"OK\" [auto]\n"
                   "INPUT title=\"Change # Dimensions (ParrottF4)\""),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("QUESTION title=\"CONFIRM RUN\""), std::string::npos);
  EXPECT_EQ(t.find("Tot Runs"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("ParrottF4.DAT"));
  EXPECT_EQ(ReadFile("ENDERR.DAT"), "NO\r\n");
  EXPECT_TRUE(std::filesystem::is_directory("out/pics"));
}

TEST(ProbebenchRun, ConsoleAtTheEndOfItsInputTakesEveryDefault) {
  TempDir dir;
  InstallEngine();
  // Standard input is /dev/null: every dialog takes its default, questions No.
  ASSERT_EQ(RunProbebench({"--transcript", "t", "--gnuplot", "/bin/true"}), 0);
  const std::string t = ReadFile("t");
  EXPECT_EQ(t.rfind("OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" default=\"ParrottF4\" "
                    "answer=\"ParrottF4\" [default]\n"
                    "INPUT title=\"Change # Dimensions (ParrottF4)\" text=\"# dimensions?\" default=\"1\" "
                    "answer=\"1\" [default]\n",
                    0),
            0u)
      << t;
  EXPECT_NE(t.find("QUESTION title=\"CONFIRM RUN\""), std::string::npos);
  EXPECT_EQ(t.find("Error in function number"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("ParrottF4.DAT"));
  // Without a display the curve drawn before the confirmation goes to plots/.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    EXPECT_TRUE(std::filesystem::is_directory("plots"));
  }
}

TEST(ProbebenchRun, StartChecksEndTheRunBeforeAnythingIsWritten) {
  struct Case {
    bool engine;
    const char* plotter;
    const char* message;
  };
  const Case cases[] = {
      {true, "/nonexistent/gnuplot", "WARNING!  'wgnuplot.exe' not found.  Run terminated."},
      {false, "/nonexistent/gnuplot", "WARNING!  'wgnuplot.exe' not found.  Run terminated."},
      {false, "/bin/true", "WARNING!  'VRX1500.EXE' not found.  Run terminated."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.engine) InstallEngine();
    WriteFile("a.answers", "GP\n");
    EXPECT_EQ(RunProbebench({"--answers", "a.answers", "--transcript", "t", "--gnuplot", c.plotter}), 1);
    EXPECT_EQ(ReadFile("t"), std::string("INFO title=\"\" text=\"") + c.message +
                                 "\" default=\"\" answer=\"OK\" [auto]\n");
    EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));
  }
}

TEST(ProbebenchRun, AScriptThatNoLongerMatchesStopsWithStatus2) {
  TempDir dir;
  InstallEngine();
  WriteFile("a.answers", "GP\nChange # Dimensions (GP) = 2\nChange G (GP) = 3\n");
  EXPECT_EQ(RunProbebench({"--answers", "a.answers", "--transcript", "t", "--gnuplot", "/bin/true"}), 2);
  const std::string t = ReadFile("t");
  EXPECT_NE(t.find("SCRIPT ERROR answers file line 3 (\"Change G (GP) = 3\"): the dialog asking is "
                   "the INPUT \"Change # Steps (GP)\"\n"),
            std::string::npos)
      << t;
  EXPECT_FALSE(std::filesystem::exists("GP.DAT"));
}

TEST(ProbebenchRun, ProbeArraysThatCannotBeHeldEndTheRunWithStatus1) {
  TempDir dir;
  InstallEngine();
  WriteFile("a.answers", "STEP\nChange # Dimensions (STEP) = 100\nChange # Steps (STEP) = 2000000000\n");
  EXPECT_EQ(RunProbebench({"--answers", "a.answers", "--transcript", "t", "--gnuplot", "/bin/true"}), 1);
  const std::string t = ReadFile("t");
  EXPECT_NE(t.find("INFO title=\"\" text=\"Not enough memory for the probe arrays (Np=400, Nd=100, "
                   "Nt=2000000000).  Run terminated.\" default=\"\" answer=\"OK\" [auto]\n"),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("CONFIRM RUN"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("STEP.DAT"));
}

TEST(ProbebenchRun, CommandLineErrorsGiveStatus2) {
  TempDir dir;
  InstallEngine();
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--answers"},
      {"--answers", "missing.answers"},
      {"--plots", "x", "extra"},
      {"--transcript", "no/such/dir/t", "--answers", "a.answers"},
  };
  WriteFile("a.answers", "GP\n");
  for (const auto& args : cases) EXPECT_EQ(RunProbebench(args), 2) << args[0];
  EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));
}
