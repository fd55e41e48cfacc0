// Whole runs of the real probebench in a fresh directory: a scripted run of
// "GP" compared byte for byte with its golden transcript and report, the
// side files, the selection fall-back with a refused confirmation, the start
// checks, a script that does not match, files that cannot be written, a
// read-only directory, antenna evaluations that cannot be trusted, the same
// antenna run with one engine at a time and side by side, the progress on a
// terminal, and the command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "platform/process.h"
#include "temp_dir.h"
#include "workbench/fake_engine.h"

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

// What a run printed and how it ended.
struct RunOutput {
  int status = -1;
  std::string out, err;
};

// Runs the program (probebench, or a program that starts it) with the
// arguments in the current directory, standard output and error kept in
// files of the directory out_dir.
RunOutput RunCapturing(const std::string& program, const std::vector<std::string>& args,
                       const std::string& out_dir = ".") {
  const std::string out_name = out_dir + "/run.stdout", err_name = out_dir + "/run.stderr";
  const int out = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int err = ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  RunOutput run;
  setenv("PROBEBENCH_FIXED_TIME", kFixedTime, 1);
  run.status = SpawnProgram(program, args, -1, out, err, true);
  unsetenv("PROBEBENCH_FIXED_TIME");
  ::close(out);
  ::close(err);
  run.out = ReadFile(out_name);
  run.err = ReadFile(err_name);
  return run;
}

// The answers of a PBM_1 run of three steps.
const std::string kPbm1Answers = kData + "antenna/pbm1_run.answers";

}  // namespace

TEST(ProbebenchRun, ScriptedGoldsteinPriceRunMatchesItsGoldenFiles) {
  TempDir dir;
  InstallEngine();
  WriteFile("ProbeCoordinates.DAT", "old\r\n");
  WriteFile("Frep.DAT", "old\r\n");
  WriteFile("INFILE.DAT", "KEEP\r\n");
  // An earlier run's plots and log go; nothing else in the plot directory.
  std::filesystem::create_directory("plots");
  for (const char* name : {"001-cmd3d.png", "051-cmd2d.png", "1234-cmd2d.png", "gnuplot.log",
                           "001-mine.png", "cmd2d.png", "notes.txt"})
    WriteFile(std::string("plots/") + name, "old");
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
  for (const char* gone : {"001-cmd3d.png", "051-cmd2d.png", "1234-cmd2d.png"})
    EXPECT_FALSE(std::filesystem::exists(std::string("plots/") + gone)) << gone;
  EXPECT_EQ(ReadFile("plots/gnuplot.log").find("old"), std::string::npos);  // this run's log
  for (const char* kept : {"001-mine.png", "cmd2d.png", "notes.txt"})
    EXPECT_EQ(ReadFile(std::string("plots/") + kept), "old") << kept;
}

TEST(ProbebenchRun, ReservedChoiceFallsBackAndARefusedRunWritesNoReport) {
  TempDir dir;
  InstallEngine();
  WriteFile("a.answers", "Reserved\n");
  const RunOutput run = RunCapturing(PROBEBENCH_PATH, {"--answers", "a.answers", "--transcript", "t",
                                                       "--gnuplot", "/bin/true", "--plots", "out/pics"});
  ASSERT_EQ(run.status, 0);
  // Boxes and the refusal also reach a script's user on standard error.
  EXPECT_EQ(run.err,
            "Error in function number...\n"
            "Run not confirmed: nothing was run and no report was written.\n");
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
    std::string tried;  // the path named in the box ("" : the engine's)
  };
  const Case cases[] = {
      {true, "/nonexistent/gnuplot", "WARNING!  'wgnuplot.exe' not found.  Run terminated.",
       "/nonexistent/gnuplot"},
      {false, "/nonexistent/gnuplot", "WARNING!  'wgnuplot.exe' not found.  Run terminated.",
       "/nonexistent/gnuplot"},
      {false, "/bin/true", "WARNING!  'VRX1500.EXE' not found.  Run terminated.", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.engine) InstallEngine();
    const std::string tried =
        !c.tried.empty() ? c.tried : std::filesystem::current_path().string() + "/VRX1500";
    WriteFile("a.answers", "GP\n");
    const RunOutput run = RunCapturing(
        PROBEBENCH_PATH, {"--answers", "a.answers", "--transcript", "t", "--gnuplot", c.plotter});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFile("t"), std::string("INFO title=\"\" text=\"") + c.message + "\\rTried: " +
                                 tried + "\" default=\"\" answer=\"OK\" [auto]\n");
    EXPECT_EQ(run.err, std::string(c.message) + "\nTried: " + tried + "\n");
    EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));
  }
  // An engine that is there but cannot be executed ends the run the same
  // way, saying why (the superuser too may only run a file with an x bit).
  const struct {
    bool directory;
    const char* why;
  } unrunnable[] = {{false, "Permission denied"}, {true, "Is a directory"}};
  for (const auto& c : unrunnable) {
    TempDir dir;
    if (c.directory)
      std::filesystem::create_directory("VRX1500");
    else
      WriteFile("VRX1500", "#!/bin/sh\n");
    WriteFile("a.answers", "GP\n");
    const RunOutput run =
        RunCapturing(PROBEBENCH_PATH, {"--answers", "a.answers", "--gnuplot", "/bin/true"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("WARNING!  'VRX1500.EXE' cannot be run (") + c.why +
                           ").  Run terminated.\nTried: " +
                           std::filesystem::current_path().string() + "/VRX1500\n");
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

TEST(ProbebenchRun, CommandLineErrorsGiveStatus2AndHelpExplainsEveryOption) {
  TempDir dir;
  InstallEngine();
  // The first line of standard error names what was wrong; a usage error
  // adds the usage.
  const std::string usage =
      "usage: probebench [--answers FILE] [--transcript FILE] [--plots DIR] [--gnuplot PATH]"
      " [--jobs N] [--help]\n(probebench --help explains the options)\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--answers"}, "probebench: --answers takes a value (none given)\n" + usage},
      {{"--answers", ""}, "probebench: --answers takes a value (got an empty one)\n" + usage},
      {{"--answers", "missing.answers"}, "probebench: cannot read the answers file missing.answers\n"},
      {{"--plots", "x", "extra"}, "probebench: unexpected argument 'extra'\n" + usage},
      {{"--bogus"}, "probebench: unknown option '--bogus'\n" + usage},
      {{"--jbos", "4", "--answers", "a.answers"}, "probebench: unknown option '--jbos'\n" + usage},
      {{"--transcript", "no/such/dir/t", "--answers", "a.answers"},
       "probebench: cannot write the transcript no/such/dir/t\n"},
  };
  WriteFile("a.answers", "GP\n");
  for (const auto& c : cases) {
    const RunOutput run = RunCapturing(PROBEBENCH_PATH, c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));

  const RunOutput help = RunCapturing(PROBEBENCH_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: probebench", 0), 0u) << help.out;
  for (const char* option : {"--answers FILE", "--transcript FILE", "--plots DIR", "--gnuplot PATH",
                             "--jobs N", "N is a whole number from 1", "--help", "Exit status"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));
}

TEST(ProbebenchRun, FilesThatCannotBeWrittenEndTheRunWithStatus1) {
  struct Case {
    const char* name;    // made a directory, or a link to the full device
    bool full;
    const char* message;
  };
  const Case cases[] = {
      {"FILE_MSG.DAT", false, "ERROR!  'FILE_MSG.DAT' could not be written (Is a directory)."},
      {"GP.DAT", false, "ERROR!  The report 'GP.DAT' could not be created (Is a directory)."},
      {"GP.DAT", true, "ERROR!  The report 'GP.DAT' could not be written (No space left on device)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    InstallEngine();
    if (c.full)
      std::filesystem::create_symlink("/dev/full", c.name);
    else
      std::filesystem::create_directory(c.name);
    const RunOutput run = RunCapturing(
        PROBEBENCH_PATH, {"--answers", kData + "gp_run.answers", "--transcript", "t", "--gnuplot",
                          "/bin/true"});
    EXPECT_EQ(run.status, 1);
    const std::string box = std::string(c.message) + "  Run terminated.";
    EXPECT_NE(run.err.find(box + "\n"), std::string::npos) << run.err;
    EXPECT_NE(ReadFile("t").find("text=\"" + box + "\""), std::string::npos);
    EXPECT_EQ(ReadFile("t").find("Best Run#"), std::string::npos);
  }
}

TEST(ProbebenchRun, PlotFilesThatCannotBeWrittenEndTheRunWithStatus1) {
  struct Case {
    const char* name;  // made a directory, or a link to the full device
    bool full;
    size_t starts;      // plotter starts before the failure: none after it
    bool matrix_done;   // the failure met a result plot after the report
  };
  // The GP run draws the surface, 44 initial-probe pictures and the best
  // re-run's, then the three series plots and the two trajectory plots.
  const Case cases[] = {
      {"TwoDplot.DAT", true, 0, false},
      {"wgnuplot.ini", false, 0, false},
      {"Probes(0)", false, 1, false},
      {"cmd2d.gp", false, 1, false},
      {"Fitness", false, 46, true},
      {"p1", false, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    InstallEngine();
    WriteFile("plotter.sh", "#!/bin/sh\ncat > /dev/null\necho start >> starts.txt\n");
    ::chmod("plotter.sh", 0755);
    if (c.full)
      std::filesystem::create_symlink("/dev/full", c.name);
    else
      std::filesystem::create_directory(c.name);
    const RunOutput run = RunCapturing(
        PROBEBENCH_PATH, {"--answers", kData + "gp_run.answers", "--transcript", "t", "--plots",
                          "plots", "--gnuplot", dir.path + "/plotter.sh"});
    EXPECT_EQ(run.status, 1);
    const std::string box = std::string("ERROR!  The plot file '") + c.name +
                            "' could not be written (" +
                            (c.full ? "No space left on device" : "Is a directory") +
                            ").  Run terminated.";
    EXPECT_NE(run.err.find(box + "\n"), std::string::npos) << run.err;
    EXPECT_NE(ReadFile("t").find("text=\"" + box + "\""), std::string::npos);
    EXPECT_EQ(ReadFile("starts.txt").size(), c.starts * std::string("start\n").size());
    // Only a run whose pictures were written has a row.
    EXPECT_EQ(ReadFile("GP.DAT").find("Total Function Evaluations") != std::string::npos,
              c.matrix_done);
    EXPECT_EQ(ReadFile("t").find("Best Run#") != std::string::npos, c.matrix_done);
  }
}

TEST(ProbebenchRun, AReadOnlyDirectoryEndsTheRunWithItsMessageOnStandardError) {
  TempDir dir;
  // The run's directory may not be written; the transcript and the plots go
  // elsewhere. The superuser writes anywhere, so the run is then made as an
  // unprivileged user.
  const bool root = geteuid() == 0;
  std::filesystem::create_directory("ro");
  std::filesystem::create_directory("out");
  {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path("ro");
    InstallFakeEngine("3.00");
    std::filesystem::current_path(here);
  }
  ::chmod(".", 0755);
  ::chmod("ro", 0555);
  ::chmod("out", 0777);
  std::vector<std::string> args = {"--answers", kPbm1Answers, "--transcript", "../out/t",
                                   "--plots", "../out/plots", "--gnuplot", "/bin/true"};
  std::string program = PROBEBENCH_PATH;
  if (root) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed to drop root";
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                               PROBEBENCH_PATH});
    program = "/usr/bin/setpriv";
  }
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path("ro");
  const RunOutput run = RunCapturing(program, args, "../out");
  std::filesystem::current_path(here);
  ::chmod("ro", 0755);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("ERROR!  'ENDERR.DAT' could not be written (Permission denied).  Run "
                         "terminated.\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists("ro/PBM_1.DAT"));
}

TEST(ProbebenchRun, AntennaResultsThatCannotBeTrustedEndTheRunWithStatus1) {
  struct Case {
    const char* name;  // made a directory
    std::string engine_lines;
    const char* message;
  };
  const Case cases[] = {
      {"PBM1.ZOR", "", "ERROR!  The deck 'PBM1.ZOR' could not be written (Is a directory)."},
      {"PBM1.OUT", "",
       "ERROR!  The old listing 'PBM1.OUT' could not be removed (Is a directory), so a new one "
       "could not be told from it."},
      {"", "exit 3",
       "ERROR!  The engine wrote no listing 'PBM1.OUT' for any of the 625 evaluations of the "
       "function plot."},
      // The function plot is fine; the engine then fails on every probe of a step.
      {"", "case $deck in *'j= 2'*) exit 3;; esac",
       "ERROR!  The engine wrote no listing 'PBM1.OUT' for any of the 4 evaluations of step 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    InstallFakeEngine("3.00", c.engine_lines);
    if (*c.name != '\0') {
      std::filesystem::create_directory(c.name);
      WriteFile(std::string(c.name) + "/keep", "x");
    }
    const RunOutput run = RunCapturing(
        PROBEBENCH_PATH, {"--answers", kPbm1Answers, "--transcript", "t", "--gnuplot", "/bin/true"});
    EXPECT_EQ(run.status, 1);
    const std::string box = std::string(c.message) + "  Run terminated.";
    EXPECT_NE(run.err.find(box + "\n"), std::string::npos) << run.err;
    // No fallback value is shown as a result: no best run, no best fitness.
    EXPECT_EQ(run.err.find("Best"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile("PBM_1.DAT").find("Total Function Evaluations"), std::string::npos);
  }
}

TEST(ProbebenchRun, FailedEngineRunsAreToldAndTheRunEndsWithStatus1) {
  // At step 1 of every run the engine stops with status 1 for probe 2 and
  // prints a gain too large for probe 3; the runs go on.
  TempDir dir;
  InstallFakeEngine("$g", "g=3.00; case $deck in *'p= 2, j= 1'*) exit 1;; "
                          "*'p= 3, j= 1'*) g=9999999;; esac");
  const RunOutput run = RunCapturing(
      PROBEBENCH_PATH, {"--answers", kPbm1Answers, "--transcript", "t", "--gnuplot", "/bin/true"});
  EXPECT_EQ(run.status, 1);
  const std::string first = "run 1, step 1, probe 2 (exit status 1)";
  // Told when it happens, between the boxes of the run.
  EXPECT_NE(run.err.find("Tot Runs= 44\nAn engine run failed: " + first +
                         ". Its fitness is taken as 1; the run goes on and will end with "
                         "status 1.\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("probe 3"), std::string::npos) << run.err;
  // Counted at the end, after the result boxes: two failures in each of the
  // 45 runs, of 625 + 1760 + 64 engine runs.
  const std::string box = "ERROR!  90 of 2449 engine runs failed; their fitness was taken as 1; "
                          "the first: " + first + ".";
  ASSERT_GT(run.err.size(), box.size());
  EXPECT_EQ(run.err.substr(run.err.size() - box.size() - 1), box + "\n") << run.err;
  const std::string t = ReadFile("t");
  const std::string line = "INFO title=\"\" text=\"" + box + "\" default=\"\" answer=\"OK\" [auto]\n";
  ASSERT_GT(t.size(), line.size());
  EXPECT_EQ(t.substr(t.size() - line.size()), line);
  // The report is whole: heading, header, row 0, rule, 44 rows, total, rule, best row.
  const std::string report = ReadFile("PBM_1.DAT");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 51);
  EXPECT_NE(report.find("Total Function Evaluations:        1760\r"), std::string::npos);
}

namespace {

// Every regular file below the directory by its path relative to it.
std::map<std::string, std::string> TreeFiles(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
  return files;
}

}  // namespace

TEST(ProbebenchRun, EnginesSideBySideLeaveWhatOneAtATimeLeaves) {
  TempDir dir;
  // A stand-in engine whose gain grows with the dipole's length; it dies
  // without a listing for probe 3 at step 2 of every run, which costs that
  // evaluation alone its gain; the run goes on, says so and ends with status 1.
  const std::string engine_lines = "case $deck in *'p= 3, j= 2'*) kill -KILL $$;; esac";
  std::map<std::string, std::string> trees[2];
  const int jobs[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    const std::string run_dir = "jobs" + std::to_string(jobs[k]);
    std::filesystem::create_directory(run_dir);
    std::filesystem::current_path(run_dir);
    InstallFakeEngine("$((seg / 100)).$((seg % 100 / 10))$((seg % 10))", engine_lines);
    const RunOutput run = RunCapturing(
        PROBEBENCH_PATH, {"--answers", kPbm1Answers, "--transcript", "PBM_1.transcript",
                          "--gnuplot", "/bin/true", "--jobs", std::to_string(jobs[k])});
    std::filesystem::current_path(dir.path);
    ASSERT_EQ(run.status, 1) << run.err;
    trees[k] = TreeFiles(run_dir);
  }
  // Report, transcript, progress, messages, every plot command and data file,
  // and the last deck and listing: byte for byte; no worker directory is left.
  for (const char* name : {"PBM_1.DAT", "PBM_1.transcript", "run.stdout", "run.stderr",
                           "cmd2d.gp", "cmd3d.gp", "TwoDplot.DAT", "PBM1.ZOR", "PBM1.OUT"})
    EXPECT_EQ(trees[0].count(name), 1u) << name;
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_NE(trees[0]["PBM_1.DAT"].find("Total Function Evaluations:        1760\r"),
            std::string::npos);
  // The 625 of the function plot, the 1760 of the matrix, 64 of the re-run
  // (its best run has 16 probes); one failure in each of the 45 runs.
  const std::string first = "run 1, step 2, probe 3 (killed by signal 9)";
  const std::string& err = trees[0]["run.stderr"];
  EXPECT_NE(err.find("An engine run failed: " + first + ". Its fitness is taken as 1; the run "
                     "goes on and will end with status 1.\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("ERROR!  45 of 2449 engine runs failed; their fitness was taken as 1; the "
                     "first: " + first + ".\n"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::filesystem::exists("jobs4/PBM1.jobs"));
}

namespace {

// Starts probebench with the arguments in the current directory without
// waiting, its standard output and error in run.stdout and run.stderr; its
// SIGINT and SIGTERM take their default action, whatever the tests inherit.
pid_t StartProbebench(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "run.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawn_file_actions_addopen(&fa, 2, "run.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawnattr_t sa;
  posix_spawnattr_init(&sa);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&sa, &signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  posix_spawnattr_setsigdefault(&sa, &signals);
  posix_spawnattr_setflags(&sa, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = {PROBEBENCH_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  setenv("PROBEBENCH_FIXED_TIME", kFixedTime, 1);
  pid_t pid = -1;
  if (posix_spawn(&pid, PROBEBENCH_PATH, &fa, &sa, argv.data(), environ) != 0) pid = -1;
  unsetenv("PROBEBENCH_FIXED_TIME");
  posix_spawnattr_destroy(&sa);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The pids the blocking stand-in engine wrote into the directory, one file
// "engine.PID" each.
std::vector<pid_t> EnginePids(const std::string& directory) {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("engine.", 0) == 0 && name.find(".tmp") == std::string::npos)
      pids.push_back(static_cast<pid_t>(std::stol(name.substr(7))));
  }
  return pids;
}

}  // namespace

TEST(ProbebenchRun, AnInterruptEndsTheEnginesRemovesTheWorkersAndSaysSo) {
  const struct {
    int signal;
    int jobs;
    const char* name;
  } cases[] = {{SIGTERM, 3, "SIGTERM"}, {SIGINT, 1, "SIGINT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory("pids");
    const std::string pids_dir = std::filesystem::absolute("pids").string();
    // Each engine names itself in pids/ (whole, by a rename) and then blocks.
    InstallFakeEngine("3.00", "echo > \"" + pids_dir + "/engine.$$.tmp\" && mv \"" + pids_dir +
                                  "/engine.$$.tmp\" \"" + pids_dir + "/engine.$$\"; exec sleep 600");
    const pid_t pid = StartProbebench({"--answers", kPbm1Answers, "--transcript", "t", "--gnuplot",
                                       "/bin/true", "--jobs", std::to_string(c.jobs)});
    ASSERT_GT(pid, 0);
    // Waits until every worker's engine runs (the first batch is the
    // function plot's), unless probebench ends first.
    int status = 0;
    pid_t ended = 0;
    while (EnginePids(pids_dir).size() < static_cast<size_t>(c.jobs) &&
           (ended = waitpid(pid, &status, WNOHANG)) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ended, 0) << "probebench ended early: " << ReadFile("run.stderr");
    if (c.jobs > 1) {
      EXPECT_TRUE(std::filesystem::is_directory("PBM1.jobs"));
    }
    ASSERT_EQ(kill(pid, c.signal), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status;
    EXPECT_EQ(ReadFile("run.stderr"),
              "Begin computing plot of function PBM_1?  May take a while - be patient...\n"
              "probebench: run interrupted by " + std::string(c.name) +
                  "; the engines it started were ended and its worker directories removed.\n");
    EXPECT_FALSE(std::filesystem::exists("PBM1.jobs"));
    // Every engine it started has ended and been reaped by it.
    const std::vector<pid_t> engines = EnginePids(pids_dir);
    EXPECT_EQ(engines.size(), static_cast<size_t>(c.jobs));
    for (const pid_t engine : engines) {
      errno = 0;
      const bool gone = kill(engine, 0) == -1 && errno == ESRCH;
      EXPECT_TRUE(gone) << engine;
      if (!gone) kill(engine, SIGKILL);  // not left behind by a failing test
    }
  }
}

TEST(ProbebenchRun, JobsMustBeACount) {
  TempDir dir;
  InstallEngine();
  WriteFile("a.answers", "GP\n");
  for (const char* bad : {"0", "-2", "x", "2x", "1025", "100000"}) {
    const RunOutput run = RunCapturing(PROBEBENCH_PATH, {"--answers", "a.answers", "--jobs", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.err.rfind(std::string("probebench: --jobs takes a count from 1 to 1024 (got '") +
                                bad + "')\nusage: probebench ",
                            0),
              0u)
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists("ENDERR.DAT"));
  // The largest count the help names is taken (the script ends before the run).
  EXPECT_EQ(RunProbebench({"--answers", "a.answers", "--jobs", "1024", "--gnuplot", "/bin/true"}), 0);
}


TEST(ProbebenchRun, ATerminalThatAlsoShowsTheStatusLinesGetsWholeProgressLines) {
  TempDir dir;
  InstallFakeEngine("3.00");
  // One terminal for standard output and standard error, as when a script's
  // run is started by hand without redirection.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  std::string screen;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO once the run's side of the terminal is closed
      screen.append(buffer, static_cast<size_t>(n));
    }
  });
  setenv("PROBEBENCH_FIXED_TIME", kFixedTime, 1);
  const int status = SpawnProgram(PROBEBENCH_PATH, {"--answers", kPbm1Answers, "--gnuplot", "/bin/true"},
                                  -1, terminal, terminal, true);
  unsetenv("PROBEBENCH_FIXED_TIME");
  ::close(terminal);
  reader.join();
  ::close(master);
  EXPECT_EQ(status, 0);
  // The status lines show every step; a summary rewritten in place between
  // them would run into the next one. Each run's summary is a line of its own.
  int summaries = 0;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("best fitness so far") == std::string::npos) continue;
    ++summaries;
    EXPECT_EQ(line.find("Step #"), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), line.size() - 1) << line;  // the terminal's own CR before LF
  }
  EXPECT_EQ(summaries, 45);  // the 44 runs and the best re-run
}
