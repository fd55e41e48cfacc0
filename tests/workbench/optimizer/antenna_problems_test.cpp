// Antenna objectives without the real engine: the five decks card by card
// against golden files (clock fixed), the gain read back from listings, and
// one evaluation loop through a stand-in engine (deck written before the
// start, the old listing removed, the start failure warned once, the child
// hidden with no inherited descriptors), and the probes of a step as one
// batch (a failed engine run costs only its own probe and is recorded with
// its place and reason, the first in deck order; a deck or listing that
// fails, or a step without any listing, makes the results untrusted).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "optimizer/objectives.h"
#include "platform/dialogs.h"
#include "platform/process.h"

namespace {

// Fills every slot of the probe array but the evaluated one.
const Real kElsewhere = 777.25L;

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Lines of a CR LF text; a bare LF or a missing last line end fails the test.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line without CR LF";
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line end in " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// A probe array with the coordinates x at probe p, step j (others elsewhere).
Array3<Real> ProbeArray(const std::vector<Real>& x, int16_t p, int32_t j) {
  Array3<Real> R;
  R.Resize(1, 5, 1, int(x.size()), 0, j + 2);
  for (Real& v : R.v) v = kElsewhere;
  for (int i = 1; i <= int(x.size()); ++i) R(p, i, j) = x[size_t(i - 1)];
  return R;
}

// Runs the test inside a fresh empty directory with the clock fixed.
class AntennaDir : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMathConstants();
    InitFieldConstants();
    InitUnitConstants();
    setenv("PROBEBENCH_FIXED_TIME", "12-19-2026 15:40:07.250", 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    std::string pattern = ::testing::TempDir() + "antenna_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    EngineStartWarned = false;
    EvaluationFailure.clear();
    EvaluationRun.clear();
    EngineRuns = EngineRunRecord{};
    AddNoise = "NO";
  }
  void TearDown() override {
    EvaluationFailure.clear();
    EvaluationRun.clear();
    EngineRuns = EngineRunRecord{};
    SetDialogLayer(DialogLayer{});
    unsetenv("PROBEBENCH_FIXED_TIME");
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Installs a stand-in engine: a shell script "VRX1500" with this body.
  void FakeEngine(const std::string& body) {
    WriteFile("VRX1500", "#!/bin/sh\n" + body + "\n");
    ASSERT_EQ(chmod("VRX1500", 0755), 0);
  }
  std::string saved_cwd_, dir_;
};

struct DeckCase {
  int problem;
  std::vector<Real> x;
  int16_t p;
  int32_t j;
  const char* golden;
};

TEST_F(AntennaDir, DecksMatchTheGoldenFilesCardByCard) {
  const std::vector<DeckCase> cases = {
      {1, {1, 0}, 1, 0, "pbm1_full_wave_axis.zor"},
      {1, {0.5L, PiOver2}, 3, 17, "pbm1_half_wave_broadside.zor"},
      {1, {2, 0.3L}, 2, 100, "pbm1_two_waves.zor"},
      {2, {10, PiOver2}, 1, 0, "pbm2_spacing_10.zor"},
      {3, {0.125L, Pi / 4}, 4, 2, "pbm3_phase_eighth.zor"},
      {4, {1, PiOver2}, 1, 0, "pbm4_straight_arms.zor"},
      {4, {0.75L, Pi / 6}, 2, 5, "pbm4_arms_at_30_degrees.zor"},
      {5, {1, 1, 1, 1, 1}, 1, 0, "pbm5_unit_spacings.zor"},
      {5, {0.5L, 0.75L, 1, 1.25L, 1.5L}, 1, 0, "pbm5_growing_spacings.zor"},
  };
  for (const DeckCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Array3<Real> R = ProbeArray(c.x, c.p, c.j);
    int16_t Nd = int16_t(c.x.size());
    int16_t p = c.p;
    int32_t j = c.j;
    const std::vector<std::string> golden =
        CrLfLines(ReadFile(std::string(TEST_DATA_DIR) + "/workbench/antenna/" + c.golden));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(AntennaDeckCards(c.problem, R, Nd, p, j), golden);
  }
}

TEST_F(AntennaDir, DeckCardsFollowTheEdgeRules) {
  struct Case {
    int problem;
    std::vector<Real> x;
    size_t card;  // 0-based
    const char* text;
  };
  const std::vector<Case> cases = {
      // INT(100 L) is a floor in extended precision: 100 * 0.57 lies below 57.
      {1, {0.57L, 0}, 5, "GW 1,57,0.,0.,-.285,0.,0.,.285,0.00001"},
      {1, {0.57L, 0}, 7, "EX 0,1,29,0,1.,0."},
      // Angle rounded to two decimals, ties to even, with the point rule.
      {1, {1, 0.5L}, 9, "RP 0,1,1,1001,28.65,0.,0.,0.,1000."},
      // Spacing positions are neither rounded nor given a point.
      {2, {5.5L, 0}, 5, "GW 1,49,-24.75,0.,-0.25,-24.75,0.,0.25,0.00001"},
      {2, {5.5L, 0}, 14, "GW 10,49,24.75,0.,-0.25,24.75,0.,0.25,0.00001"},
      // Element 1 always has the phase -1; a whole spacing in x1 repeats it.
      {3, {1, 0}, 14, "EX 0,1,25,0,.540302,-.841471"},
      {3, {1, 0}, 21, "EX 0,8,25,0,.540302,-.841471"},
      // Arms of a half-wave bent dipole lying flat: no z rise beyond the gap.
      {4, {0.25L, 0}, 6, "GW 2,25,0.,0.,.01,.24,0.,.01,0.00001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Array3<Real> R = ProbeArray(c.x, 1, 0);
    int16_t Nd = int16_t(c.x.size());
    int16_t p = 1;
    int32_t j = 0;
    const std::vector<std::string> cards = AntennaDeckCards(c.problem, R, Nd, p, j);
    ASSERT_GT(cards.size(), c.card);
    EXPECT_EQ(cards[c.card], c.text);
  }
}

// A pattern row as the engine prints it, with the total gain in columns 37-44.
std::string PatternRow(const char* total_gain) {
  char row[160];
  std::snprintf(row, sizeof row, " %7.2f%9.2f   %8.2f%8.2f%8s%11.5f%9.2f  %-6s%15s%9.2f%15s%9.2f",
                90.0, 0.0, 2.15, -999.99, total_gain, 0.0, 0.0, "LINEAR", "1.00000E+00", 0.0,
                "0.00000E+00", 0.0);
  return row;
}

// The three head lines of the pattern table.
const char kHeadLines[] =
    "  - - ANGLES - -       - POWER GAINS -       - - - POLARIZATION - - -    - - - E(THETA) - - -"
    "    - - - E(PHI) - - -\r\n"
    "  THETA     PHI        VERT.   HOR.    TOTAL      AXIAL     TILT   SENSE     MAGNITUDE    "
    "PHASE      MAGNITUDE    PHASE \r\n"
    " DEGREES  DEGREES        DB      DB      DB        RATIO     DEG.              VOLTS/M    "
    "DEGREES      VOLTS/M    DEGREES\r\n";

TEST_F(AntennaDir, ListingReadBack) {
  struct Case {
    const char* what;
    std::string listing;  // nullptr-like: "<none>" means no file at all
    std::string gain_text;
    Real fitness;
  };
  const std::string before = "\r\n       - - - RADIATION PATTERNS - - -\r\n\r\n";
  const std::string row = PatternRow("2.15");
  const std::vector<Case> cases = {
      {"normal row", before + kHeadLines + row + "\r\n" + PatternRow("9.99") + "\r\n", "2.15",
       1.640589773199540L},
      {"row without CR LF at the end", before + kHeadLines + PatternRow("-3.01"), "-3.01",
       0.500034534976978L},
      {"first of two tables", before + kHeadLines + PatternRow("-10.00") + "\r\n" + kHeadLines +
           row + "\r\n", "-10.00", 0.1L},
      {"no header", before + row + "\r\n", "", 1},
      {"header words one blank apart", " DEGREES DEGREES\r\n" + row + "\r\n", "", 1},
      {"header on the last line", before + kHeadLines, "", 1},
      {"row of 36 characters", before + kHeadLines + row.substr(0, 36) + "\r\n", "", 1},
      {"row ending inside the gain", before + kHeadLines + row.substr(0, 42) + "\r\n", "2.",
       1.584893192461113L},
      {"row of asterisks", before + kHeadLines + PatternRow("********") + "\r\n", "********", 1},
      {"no radiated power", before + kHeadLines + PatternRow("-999.99") + "\r\n", "-999.99",
       1.002305238077911e-100L},
      {"empty file", "", "", 1},
      {"no file", "<none>", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("PBM1.OUT");
    if (c.listing != "<none>") WriteFile("PBM1.OUT", c.listing);
    EXPECT_EQ(ListingGainText("PBM1.OUT"), c.gain_text);
    const Real f = ListingFitness("PBM1.OUT");
    EXPECT_NEAR(double(f / c.fitness), 1.0, 1e-13) << double(f);
  }
}

TEST_F(AntennaDir, EvaluationWritesTheDeckRunsTheEngineAndReadsItsListing) {
  // The stand-in engine checks that the deck is complete when it starts and
  // that no listing is left over, then writes its listing.
  FakeEngine("grep -q '^EN\r$' PBM1.ZOR || exit 3\n"
             "[ -e PBM1.OUT ] && exit 4\n"
             "printf '" + std::string(kHeadLines) + PatternRow("-3.01") + "\\r\\n' > PBM1.OUT");
  WriteFile("PBM1.OUT", std::string(kHeadLines) + PatternRow("9.00") + "\r\n");
  Array3<Real> R = ProbeArray({1, 0}, 1, 0);
  int16_t Nd = 2, p = 1;
  int32_t j = 0;
  EXPECT_NEAR(double(Pbm1Objective(R, Nd, p, j)), 0.500034534976978, 1e-14);
  EXPECT_EQ(ReadFile("PBM1.ZOR"),
            ReadFile(std::string(TEST_DATA_DIR) + "/workbench/antenna/pbm1_full_wave_axis.zor"));
  EXPECT_FALSE(EngineStartWarned);
}

TEST_F(AntennaDir, AnEngineThatWritesNothingNeverYieldsAnOldGain) {
  FakeEngine("exit 0");
  WriteFile("PBM4.OUT", std::string(kHeadLines) + PatternRow("9.00") + "\r\n");
  Array3<Real> R = ProbeArray({1, PiOver2}, 1, 0);
  int16_t Nd = 2, p = 1;
  int32_t j = 0;
  EXPECT_EQ(Pbm4Objective(R, Nd, p, j), 1);
  EXPECT_EQ(Pbm4Objective(R, Nd, p, j), 1);
}

TEST_F(AntennaDir, AMissingEngineGivesFitnessOneAndOneWarning) {
  std::vector<std::string> boxes;
  DialogLayer layer;
  layer.info_box = [&](const std::string& text) { boxes.push_back(text); };
  SetDialogLayer(layer);
  WriteFile("PBM2.OUT", std::string(kHeadLines) + PatternRow("9.00") + "\r\n");
  Array3<Real> R = ProbeArray({10, PiOver2}, 1, 0);
  int16_t Nd = 2, p = 1;
  int32_t j = 0;
  EXPECT_EQ(Pbm2Objective(R, Nd, p, j), 1);
  EXPECT_EQ(Pbm2Objective(R, Nd, p, j), 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"WARNING!  'VRX1500' could not be started."});
  EXPECT_FALSE(ReadFile("PBM2.ZOR").empty());
}

TEST_F(AntennaDir, NoiseIsAddedToTheSecondProblemOnlyWhenSwitchedOn) {
  FakeEngine("printf '" + std::string(kHeadLines) + PatternRow("0.00") + "\\r\\n' > PBM2.OUT");
  Array3<Real> R = ProbeArray({10, PiOver2}, 1, 0);
  int16_t Nd = 2, p = 1;
  int32_t j = 0;
  SeedRandom(99);
  const Real noise = GaussRandom(0, 0.4472L);
  SeedRandom(99);
  EXPECT_EQ(Pbm2Objective(R, Nd, p, j), 1);  // "NO" draws nothing
  AddNoise = "YES";
  EXPECT_EQ(Pbm2Objective(R, Nd, p, j), 1 + noise);
  AddNoise = "yes";
  EXPECT_EQ(Pbm2Objective(R, Nd, p, j), 1);
}

TEST_F(AntennaDir, TheEngineRunsHiddenWithoutInheritedDescriptors) {
  // An open file without close-on-exec, as the report is during the runs.
  const int report = ::open("REPORT.DAT", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(report, 3);
  const std::string script =
      "cd /proc/$$/fd && for f in *; do echo \"$f $(readlink $f)\"; done > \"$1\"";
  EXPECT_EQ(StartHiddenProgram("/bin/sh", {"-c", script, "sh", dir_ + "/fds.txt"}), 0);
  ::close(report);
  const std::string fds = ReadFile("fds.txt");
  EXPECT_NE(fds.find("0 /dev/null\n"), std::string::npos) << fds;
  EXPECT_NE(fds.find("2 /dev/null\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("REPORT.DAT"), std::string::npos) << fds;
  // A status from the child comes back; a missing program gives -1.
  EXPECT_EQ(StartHiddenProgram("/bin/sh", {"-c", "exit 7"}), 7);
  EXPECT_EQ(StartHiddenProgram("VRX1500.EXE", {}), -1);
}

// Fitness of the probes 1..3 of step 0 of a PBM_1 probe array.
std::vector<Real> StepFitness() {
  Array3<Real> R;
  R.Resize(1, 3, 1, 2, 0, 0);
  for (int p = 1; p <= 3; ++p) {
    R(p, 1, 0) = 0.5L * p;
    R(p, 2, 0) = 0;
  }
  Array2<Real> M;
  M.Resize(1, 3, 0, 0);
  int16_t Nd = 2;
  int32_t j = 0;
  std::string name = "PBM_1";
  EvaluateProbes(R, Nd, 3, j, name, M);
  return {M(1, 0), M(2, 0), M(3, 0)};
}

TEST_F(AntennaDir, AFailedEngineRunCostsOnlyItsOwnProbe) {
  // The second probe's engine run ends without a listing, one engine at a
  // time in this directory and side by side in worker directories.
  FakeEngine("grep -q 'p= 2,' PBM1.ZOR && exit 5\n"
             "printf '" + std::string(kHeadLines) + PatternRow("10.00") + "\\r\\n' > PBM1.OUT");
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    EngineJobs = jobs;
    EXPECT_EQ(StepFitness(), (std::vector<Real>{10, 1, 10}));
    EXPECT_EQ(EvaluationFailure, "");
    // The current directory holds the last probe's deck and listing.
    EXPECT_NE(ReadFile("PBM1.ZOR").find("CM Nd= 2, p= 3, j= 0\r\n"), std::string::npos);
    EXPECT_NE(ReadFile("PBM1.OUT").find("10.00"), std::string::npos);
  }
  EXPECT_EQ(ReadFile("PBM1.jobs/2/INFILE.DAT"), "PBM1.ZOR\r\nPBM1.OUT\r\n");
  RemoveWorkerDirectories();
  EXPECT_EQ(access("PBM1.jobs", F_OK), -1);
  EngineJobs = 1;
}

// The stand-in engine's line that writes a listing whose first pattern row
// shows the gain text.
std::string ListingWithGain(const char* gain) {
  return "printf '" + std::string(kHeadLines) + PatternRow(gain) + "\\r\\n' > PBM1.OUT";
}

TEST_F(AntennaDir, EveryFailedEngineRunIsCountedWithItsPlaceAndReason) {
  // What the engine does for probe 2 of three; probes 1 and 3 get 10 dB.
  struct Case {
    const char* what;
    std::string engine;
    std::string reason;  // "" : no failure
    Real fitness;        // of probe 2
  };
  const std::vector<Case> cases = {
      {"killed", "kill -KILL $$", "killed by signal 9", 1},
      {"error stop after a good listing", ListingWithGain("10.00") + "; exit 1", "exit status 1", 1},
      {"no listing", "exit 0", "no listing", 1},
      {"listing without a pattern table", "echo ' NO PATTERN' > PBM1.OUT", "no pattern row", 1},
      {"header on the last line", "printf '" + std::string(kHeadLines) + "' > PBM1.OUT",
       "no pattern row", 1},
      {"gain too large", ListingWithGain("9999999"), "gain not a finite number: '9999999'", 1},
      {"gain of asterisks", ListingWithGain("********"), "gain not a finite number: '********'", 1},
      {"no radiated power", ListingWithGain("-999.99"), "", 1.002305238077911e-100L},
  };
  std::vector<std::string> notices;
  DialogLayer layer;
  layer.notice = [&](const std::string& text) { notices.push_back(text); };
  SetDialogLayer(layer);
  EvaluationRun = "run 7";
  for (const Case& c : cases) {
    FakeEngine("if grep -q 'p= 2,' PBM1.ZOR; then\n" + c.engine + "\nexit 0\nfi\n" +
               ListingWithGain("10.00"));
    for (const int jobs : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
      EngineJobs = jobs;
      EngineRuns = EngineRunRecord{};
      notices.clear();
      const std::vector<Real> fitness = StepFitness();
      EXPECT_EQ(fitness[0], 10);
      EXPECT_NEAR(double(fitness[1] / c.fitness), 1.0, 1e-13) << double(fitness[1]);
      EXPECT_EQ(fitness[2], 10);
      EXPECT_EQ(EvaluationFailure, "");
      EXPECT_EQ(EngineRuns.runs, 3);
      EXPECT_EQ(EngineRuns.failed, c.reason.empty() ? 0 : 1);
      const std::string first = c.reason.empty() ? "" : "run 7, step 0, probe 2 (" + c.reason + ")";
      EXPECT_EQ(EngineRuns.first, first);
      EXPECT_EQ(notices, c.reason.empty()
                             ? std::vector<std::string>{}
                             : std::vector<std::string>{"An engine run failed: " + first +
                                                        ". Its fitness is taken as 1; the run "
                                                        "goes on and will end with status 1."});
    }
  }
  // Later failures count but are not told again; the first in deck order
  // stays the first, however the engines side by side finish.
  FakeEngine("grep -q 'p= 1,' PBM1.ZOR && exit 0\n"
             "grep -q 'p= 3,' PBM1.ZOR && kill -KILL $$\n" + ListingWithGain("10.00"));
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    EngineJobs = jobs;
    EngineRuns = EngineRunRecord{};
    notices.clear();
    StepFitness();
    StepFitness();
    EXPECT_EQ(EngineRuns.runs, 6);
    EXPECT_EQ(EngineRuns.failed, 4);
    EXPECT_EQ(EngineRuns.first, "run 7, step 0, probe 1 (no listing)");
    EXPECT_EQ(notices.size(), 1u);
  }
  RemoveWorkerDirectories();
  EngineJobs = 1;
}

TEST_F(AntennaDir, EnginesSideBySideRunWithOneThreadEach) {
  FakeEngine("echo \"$OMP_NUM_THREADS\" > threads\n"
             "printf '" + std::string(kHeadLines) + PatternRow("0.00") + "\\r\\n' > PBM1.OUT");
  setenv("OMP_NUM_THREADS", "8", 1);
  EngineJobs = 3;
  StepFitness();
  // The workers take decks from a shared counter, so which of them ran one
  // depends on scheduling: every worker that ran a deck ran it on one thread.
  int ran = 0;
  for (int w = 1; w <= EngineJobs; ++w) {
    const std::string threads = "PBM1.jobs/" + std::to_string(w) + "/threads";
    if (access(threads.c_str(), F_OK) != 0) continue;
    ++ran;
    EXPECT_EQ(ReadFile(threads), "1\n") << threads;
  }
  EXPECT_GE(ran, 1);
  EngineJobs = 1;
  StepFitness();  // one engine at a time keeps the environment
  EXPECT_EQ(ReadFile("threads"), "8\n");
  unsetenv("OMP_NUM_THREADS");
  RemoveWorkerDirectories();
}

TEST_F(AntennaDir, UntrustedEvaluationsRunNoEngineAndSayWhy) {
  struct Case {
    const char* name;  // made a directory, or a link to the full device
    bool full;
    std::string failure;
  };
  const Case cases[] = {
      {"PBM1.ZOR", false, "The deck 'PBM1.ZOR' could not be written (Is a directory)."},
      {"PBM1.ZOR", true, "The deck 'PBM1.ZOR' could not be written (No space left on device)."},
      {"PBM1.OUT", false,
       "The old listing 'PBM1.OUT' could not be removed (Is a directory), so a new one could not "
       "be told from it."},
      {"", false, "The engine wrote no listing 'PBM1.OUT' for any of the 3 evaluations of step 0."},
  };
  for (const int jobs : {1, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.failure + " jobs " + std::to_string(jobs));
      // Side by side the deck is written in a worker directory and then put in
      // place of the link, so the full device cannot stop it.
      if (jobs > 1 && c.full) continue;
      EngineJobs = jobs;
      EvaluationFailure.clear();
      std::system("rm -rf PBM1.ZOR PBM1.OUT runs PBM1.jobs");
      // The engine notes each start and writes a good listing, except in the
      // last case, where it writes none.
      FakeEngine(std::string("echo run >> runs\n") +
                 (*c.name == '\0' ? "exit 0\n" : "") + "printf '" + kHeadLines +
                 PatternRow("10.00") + "\\r\\n' > PBM1.OUT");
      if (c.full) {
        ASSERT_EQ(symlink("/dev/full", c.name), 0);
      } else if (*c.name != '\0') {
        ASSERT_EQ(mkdir(c.name, 0755), 0);
      }
      const std::vector<Real> fitness = StepFitness();
      EXPECT_EQ(EvaluationFailure, c.failure);
      // One at a time, no engine runs for a deck or listing that failed and the
      // fallback stands; side by side the current directory's deck and listing
      // are found wanting when the last deck's files are put there.
      if (jobs == 1) {
        EXPECT_EQ(fitness, (std::vector<Real>{1, 1, 1}));
        EXPECT_EQ(ReadFile("runs"), *c.name == '\0' ? "run\nrun\nrun\n" : "");
      }
      RemoveWorkerDirectories();
    }
  }
  EngineJobs = 1;
}

}  // namespace
