// Antenna objectives through the real engine VRX1500: a whole scripted run of
// the workbench on the dipole problem, one evaluation of each problem, and
// gains where physics gives the answer (a thin dipole of half a
// wavelength and of a full wavelength broadside, a dipole on its own axis, a
// bent dipole with straight arms against the straight dipole). The gain tests
// skip while the engine's listing has no radiation-pattern table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "platform/process.h"

namespace {

// Runs the test in a fresh directory holding a link to the engine.
class AntennaEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMathConstants();
    InitFieldConstants();
    InitUnitConstants();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    std::string pattern = ::testing::TempDir() + "antenna_engine_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(symlink(VRX1500_PATH, "VRX1500"), 0);
    EngineStartWarned = false;
    AddNoise = "NO";
  }
  void TearDown() override {
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Writes "INFILE.DAT" for problem n as the function set-up does.
  static void Infile(int n) {
    std::ofstream f("INFILE.DAT", std::ios::binary | std::ios::trunc);
    f << "PBM" << n << ".ZOR\r\nPBM" << n << ".OUT\r\n";
  }
  // Fitness of problem n at the point x through its objective.
  static Real Evaluate(int n, const std::vector<Real>& x) {
    Infile(n);
    Array3<Real> R;
    R.Resize(1, 1, 1, int(x.size()), 0, 0);
    for (int i = 1; i <= int(x.size()); ++i) R(1, i, 0) = x[size_t(i - 1)];
    int16_t Nd = int16_t(x.size()), p = 1;
    int32_t j = 0;
    switch (n) {
      case 1: return Pbm1Objective(R, Nd, p, j);
      case 2: return Pbm2Objective(R, Nd, p, j);
      case 3: return Pbm3Objective(R, Nd, p, j);
      case 4: return Pbm4Objective(R, Nd, p, j);
      default: return Pbm5Objective(R, Nd, p, j);
    }
  }
  static double Decibels(Real fitness) { return 10 * std::log10(double(fitness)); }
  std::string saved_cwd_, dir_;
};

// True once the engine prints a pattern table for a one-direction request
// (checked once per test process on a small dipole deck).
bool EnginePrintsPatterns() {
  static const bool prints = [] {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    std::string pattern = ::testing::TempDir() + "antenna_probe_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    const std::string dir = pattern;
    bool found = false;
    if (chdir(dir.c_str()) == 0) {
      std::ofstream("INFILE.DAT", std::ios::binary) << "DIPOLE.ZOR\r\nDIPOLE.OUT\r\n";
      std::ofstream("DIPOLE.ZOR", std::ios::binary)
          << "CM PROBE\r\nCE\r\nGW 1,11,0.,0.,-.25,0.,0.,.25,.001\r\nGE\r\n"
             "EX 0,1,6,0,1.,0.\r\nFR 0,1,0,0,299.79564,0.\r\n"
             "RP 0,1,1,1001,90.,0.,0.,0.,1000.\r\nXQ\r\nEN\r\n";
      std::system("'" VRX1500_PATH "' >/dev/null 2>&1");
      std::ifstream listing("DIPOLE.OUT", std::ios::binary);
      std::stringstream text;
      text << listing.rdbuf();
      found = text.str().find("DEGREES  DEGREES") != std::string::npos;
      if (chdir(cwd) != 0) found = false;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return found;
  }();
  return prints;
}

#define SKIP_WITHOUT_PATTERNS()                                                          \
  if (!EnginePrintsPatterns())                                                           \
  GTEST_SKIP() << "the engine VRX1500 prints no radiation-pattern table yet, so every " \
                  "antenna evaluation gives fitness 1"

TEST_F(AntennaEngine, EachProblemEvaluatesThroughTheEngine) {
  const std::vector<std::vector<Real>> points = {
      {1, PiOver2}, {10, PiOver2}, {1, PiOver2}, {1, PiOver2}, {1, 1, 1, 1, 1}};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const Real f = Evaluate(n, points[size_t(n - 1)]);
    EXPECT_TRUE(std::isfinite(double(f)));
    EXPECT_GT(f, 0);
    EXPECT_FALSE(EngineStartWarned);
    const std::string listing = "PBM" + std::to_string(n) + ".OUT";
    if (EnginePrintsPatterns()) {
      EXPECT_FALSE(ListingGainText(listing).empty());
    } else {
      EXPECT_EQ(f, 1);
    }
  }
}

TEST_F(AntennaEngine, DipoleGainsBroadside) {
  SKIP_WITHOUT_PATTERNS();
  // Thin dipoles: 2.15 dBi at half a wavelength, about 3.8 dBi at a full one.
  EXPECT_NEAR(Decibels(Evaluate(1, {0.5L, PiOver2})), 2.15, 0.1);
  EXPECT_NEAR(Decibels(Evaluate(1, {1, PiOver2})), 3.82, 0.15);
}

TEST_F(AntennaEngine, DipoleOnItsOwnAxisRadiatesNothing) {
  SKIP_WITHOUT_PATTERNS();
  for (const Real L : {0.5L, 1.0L, 1.7L}) {
    SCOPED_TRACE(double(L));
    const Real f = Evaluate(1, {L, 0});
    EXPECT_EQ(ListingGainText("PBM1.OUT"), "-999.99");
    EXPECT_NEAR(double(f / 1.002305238077911e-100L), 1.0, 1e-13);
  }
}

TEST_F(AntennaEngine, BentDipoleWithStraightArmsMatchesTheStraightDipole) {
  SKIP_WITHOUT_PATTERNS();
  for (const Real half : {0.25L, 0.5L}) {
    SCOPED_TRACE(double(half));
    const double bent = Decibels(Evaluate(4, {half, PiOver2}));
    const double straight = Decibels(Evaluate(1, {2 * half, PiOver2}));
    EXPECT_NEAR(bent, straight, 0.1);
  }
}

// The text of a whole file ("" when it cannot be read).
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(AntennaEngine, ScriptedDipoleRunOfTheWorkbench) {
  // 44 runs of 3 steps: 11 (4 + 8 + 12 + 16) probes times 4 evaluations.
  const std::string answers = std::string(TEST_DATA_DIR) + "/workbench/antenna/pbm1_run.answers";
  ASSERT_EQ(StartProgram(PROBEBENCH_PATH,
                         {"--answers", answers, "--transcript", "run.transcript", "--gnuplot",
                          "/bin/true"},
                         true),
            0);
  EXPECT_EQ(FileText("INFILE.DAT"), "PBM1.ZOR\r\nPBM1.OUT\r\n");
  EXPECT_EQ(FileText("PBM1.ZOR").rfind("CM File: PBM1.ZOR\r\nCM Run ID ", 0), 0u);
  const std::string transcript = FileText("run.transcript");
  EXPECT_NE(transcript.find("QUESTION title=\"CONFIRM RUN\""), std::string::npos);
  EXPECT_EQ(transcript.find("could not be started"), std::string::npos);
  const std::string report = FileText("PBM_1.DAT");
  EXPECT_NE(report.find("Total Function Evaluations:        1760\r"), std::string::npos) << report;
  // The best row's fitness: the token before the placement text.
  const size_t row = report.rfind("\r\n", report.size() - 3);
  ASSERT_NE(row, std::string::npos);
  std::istringstream best(report.substr(row + 2));
  std::vector<std::string> words;
  for (std::string w; best >> w;) words.push_back(w);
  ASSERT_GE(words.size(), 3u);
  const double fitness = std::atof(words[words.size() - 3].c_str());
  if (EnginePrintsPatterns()) {
    EXPECT_GT(fitness, 1.5);  // some probe sees a dipole's broadside gain
  } else {
    EXPECT_EQ(fitness, 1.0);
  }
}

}  // namespace
