// The set-up table: dimensions, probes, steps, bounds and defaults of every
// key, the fixed-dimension rule, the "2D GRID" count, the step cap, the
// diagonal and "INFILE.DAT".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fake_dialogs.h"
#include "frontend/function_setup.h"
#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "temp_dir.h"

namespace {

// What one set-up leaves behind.
struct Result {
  // The zero starting values let an output that the set-up never assigns show up as 0 in a
  // comparison.
  int16_t Nd = 0, Np = 0;
  int32_t Nt = 0;
  Real G = 0, DelT = 0, Alpha = 0, Beta = 0, Frep = 0, Ldiag = 0;
  // These start empty and R gets its size only from a set-up that creates it, so R.hi1 staying 0
  // tells the tests that no probe array was made.
  Array3<Real> R, A;
  Array2<Real> M;
  Array1<Real> XiMin, XiMax, XiMinStart, XiMaxStart;
  std::string InitProbes, InitAccel, FrepMode;
};

// Runs the set-up of the key with the given editing answers.
Result RunSetup(std::string key, const std::map<std::string, std::string>& answers = {}) {
  // The constants must be set before the set-up runs, because bounds such as PBM_2's second axis
  // (0 to Pi) depend on them.
  InitMathConstants();
  FakeDialogs fake;
  // Keys are title prefixes, and a box that no prefix matches returns its own default. An empty
  // map therefore accepts every default.
  fake.input_answers = answers;
  // The installed layer holds a pointer to this local fake, which has to outlive the set-up call.
  // Its destructor puts a default layer back when the function returns.
  fake.Install();
  Result r;
  SetupFunction(key, r.Nd, r.Np, r.Nt, r.G, r.DelT, r.Alpha, r.Beta, r.Frep, r.R, r.A, r.M, r.XiMin,
                r.XiMax, r.XiMinStart, r.XiMaxStart, r.Ldiag, r.InitProbes, r.InitAccel, r.FrepMode);
  return r;
}

}  // namespace

TEST(SetupFunction, EveryKeyWithItsDefaults) {
  // The rows below read Pi and PiOver2 as the array is built, so the constants have to be set here
  // and not just inside RunSetup.
  InitMathConstants();
  struct Case {
    const char* key;
    int16_t nd, np;
    int32_t nt;
    // With one dimension both pairs describe the same axis. F17 is the row where they differ: -5
    // to 10, then 0 to 15.
    Real lo1, hi1, lo2, hi2;  // axis 1 and the last axis
  };
  // Np is the dimension count times the probes per dimension, as in GP with 2 * 4 = 8 or F1 with
  // 30 * 2 = 60. Values such as 1.28 have no exact binary form and are compared exactly, so they
  // carry the L suffix to keep the precision of Real.
  const Case cases[] = {
      {"ParrottF4", 1, 3, 500, 0, 1, 0, 1},
      {"SGO", 2, 8, 500, -50, 50, -50, 50},
      {"GP", 2, 8, 500, -100, 100, -100, 100},
      {"STEP", 2, 8, 500, -100, 100, -100, 100},
      {"SCHWEFEL_226", 30, 120, 500, -500, 500, -500, 500},
      {"COLVILLE", 4, 16, 500, -10, 10, -10, 10},
      {"GRIEWANK", 2, 8, 500, -600, 600, -600, 600},
      {"F1", 30, 60, 500, -100, 100, -100, 100},
      {"F2", 30, 60, 500, -10, 10, -10, 10},
      {"F3", 30, 60, 500, -100, 100, -100, 100},
      {"F4", 30, 60, 500, -100, 100, -100, 100},
      {"F5", 30, 60, 500, -30, 30, -30, 30},
      {"F6", 30, 60, 500, -100, 100, -100, 100},
      {"F7", 30, 60, 100, -1.28L, 1.28L, -1.28L, 1.28L},
      {"F8", 30, 60, 500, -500, 500, -500, 500},
      {"F9", 30, 60, 500, -5.12L, 5.12L, -5.12L, 5.12L},
      {"F10", 30, 60, 500, -32, 32, -32, 32},
      {"F11", 30, 60, 500, -600, 600, -600, 600},
      {"F12", 30, 60, 500, -50, 50, -50, 50},
      {"F13", 30, 60, 500, -50, 50, -50, 50},
      {"F14", 2, 8, 500, -65.536L, 65.536L, -65.536L, 65.536L},
      {"F15", 4, 16, 500, -5, 5, -5, 5},
      {"F16", 2, 8, 500, -5, 5, -5, 5},
      {"F17", 2, 8, 500, -5, 10, 0, 15},
      {"F18", 2, 8, 500, -2, 2, -2, 2},
      {"F19", 3, 12, 500, 0, 1, 0, 1},
      {"F20", 6, 24, 500, 0, 1, 0, 1},
      {"F21", 4, 16, 500, 0, 10, 0, 10},
      {"F22", 4, 16, 500, 0, 10, 0, 10},
      {"F23", 4, 16, 500, 0, 10, 0, 10},
      {"PBM_1", 2, 4, 100, 0.5L, 3, 0, PiOver2},
      {"PBM_2", 2, 8, 100, 5, 15, 0, Pi},
      {"PBM_3", 2, 8, 100, 0, 4, 0, Pi},
      {"PBM_4", 2, 8, 100, 0.5L, 1.5L, Pi / 18, Pi / 2},
      {"PBM_5", 5, 20, 100, 0.5L, 1.5L, 0.5L, 1.5L},
      {"HIMMELBLAU", 2, 8, 500, -6, 6, -6, 6},
  };
  // The two counts tie this list to the table: a key added to the table fails here until it gets a
  // row of its own.
  ASSERT_EQ(std::size(cases), 36u);
  ASSERT_EQ(SetupTable().size(), 36u);
  // The PBM keys write "INFILE.DAT" into the current directory, so the loop runs in a temporary
  // one.
  TempDir dir;
  for (const Case& t : cases) {
    const Result r = RunSetup(t.key);
    SCOPED_TRACE(t.key);
    EXPECT_EQ(r.Nd, t.nd);
    EXPECT_EQ(r.Np, t.np);
    EXPECT_EQ(r.Nt, t.nt);
    // This has to stop the test on failure, because t.nd is used as an index into the bounds just
    // below.
    ASSERT_EQ(r.XiMin.hi, t.nd);
    EXPECT_EQ(r.XiMin(1), t.lo1);
    EXPECT_EQ(r.XiMax(1), t.hi1);
    EXPECT_EQ(r.XiMin(t.nd), t.lo2);
    EXPECT_EQ(r.XiMax(t.nd), t.hi2);
    // Without any change to the decision space, the starting bounds must equal the current ones on
    // every axis, which also covers the middle axes in part.
    for (int i = 1; i <= t.nd; ++i) {
      EXPECT_EQ(r.XiMinStart(i), r.XiMin(i));
      EXPECT_EQ(r.XiMaxStart(i), r.XiMax(i));
    }
    EXPECT_EQ(r.G, 2);
    EXPECT_EQ(r.Alpha, 2);
    EXPECT_EQ(r.Beta, 2);
    EXPECT_EQ(r.DelT, 1);
    EXPECT_EQ(r.InitProbes, "UNIFORM ON-AXIS");
    EXPECT_EQ(r.InitAccel, "ZERO");
    // ParrottF4 is the one key with its own repositioning defaults; the other 35 share 0.5 and
    // "VARIABLE".
    const bool parrott = std::string(t.key) == "ParrottF4";
    EXPECT_EQ(r.Frep, parrott ? 0.9L : 0.5L);
    EXPECT_EQ(r.FrepMode, parrott ? "FIXED" : "VARIABLE");
  }
}

TEST(SetupFunction, FixedDimensionsAndTheGridCount) {
  struct Case {
    const char* key;
    const char* dims;
    const char* probes;  // answer of the initial-probe box
    int16_t nd, np;
    const char* init_probes;
  };
  // The typed count first settles the probes per dimension, then a fixed key goes back to its own
  // Nd. ParrottF4 with "2" typed rounds 3 up to 4 and returns to one dimension, giving 1 * 4 = 4;
  // with "1" it keeps 3. STEP is not fixed, so "5" gives 5 * 4 = 20.
  const Case cases[] = {
      {"ParrottF4", "2", "1", 1, 4, "UNIFORM ON-AXIS"},      // NpNd 4 from 2 dims, at least 3
      {"ParrottF4", "2", "3", 1, 4, "2D GRID"},              // kept: chosen with 2 typed dimensions
      {"ParrottF4", "1", "2", 1, 3, "UNIFORM ON-AXIS"},
      {"GP", "7", "1", 2, 8, "UNIFORM ON-AXIS"},
      {"GP", "2", "3", 2, 16, "2D GRID"},
      {"COLVILLE", "2", "3", 4, 16, "2D GRID"},              // NpNd squared with Nd = 4
      {"F15", "2", "3", 4, 16, "2D GRID"},                   // no grid entry: Nd * NpNd
      {"F19", "2", "3", 3, 12, "2D GRID"},
      {"STEP", "5", "1", 5, 20, "UNIFORM ON-AXIS"},
      {"F1", "1", "1", 1, 3, "UNIFORM ON-AXIS"},
      {"F1", "2", "3", 2, 4, "2D GRID"},                     // NpNd 2: 2 squared
      {"PBM_5", "2", "1", 5, 20, "UNIFORM ON-AXIS"},
  };
  TempDir dir;
  for (const Case& t : cases) {
    // The prefix "Initial Probe" matches the distribution box but not "Initial Acceleration",
    // which keeps its default.
    const Result r = RunSetup(t.key, {{"Change # Dimensions", t.dims}, {"Initial Probe", t.probes}});
    SCOPED_TRACE(std::string(t.key) + " " + t.dims + " " + t.probes);
    EXPECT_EQ(r.Nd, t.nd);
    EXPECT_EQ(r.Np, t.np);
    EXPECT_EQ(r.InitProbes, t.init_probes);
    // The bounds are sized by the final Nd, not by the typed count: GP with "7" still ends at 2.
    EXPECT_EQ(r.XiMax.hi, t.nd);
    // A grid entry creates R for the grid's probe count.
    const std::string key = t.key;
    // For COLVILLE the count alone proves nothing, since 4 squared and 4 dimensions times 4 probes
    // are both 16. The size of R is what shows that the grid rule ran.
    if (std::string(t.init_probes) == "2D GRID" && (key == "GP" || key == "COLVILLE" || key == "F1")) {
      EXPECT_EQ(r.R.hi1, t.np);
    }
  }
}

TEST(SetupFunction, GridArrayTooLargeToHoldIsNotCreated) {
  TempDir dir;
  // 16 grid probes, 2 dimensions and two thousand million steps: far more
  // than any machine's memory, so the set-up leaves R empty.
  const Result r = RunSetup("GP", {{"Change # Dimensions", "2"},
                                   {"Change # Steps", "2000000000"},
                                   {"Initial Probe", "3"}});
  // The failed creation does not undo the choice: the mode and the probe count of 4 * 4 stay as
  // the grid rule set them. The step count still fits int32_t, so it is memory and not the
  // number's range that stops the array.
  EXPECT_EQ(r.InitProbes, "2D GRID");
  EXPECT_EQ(r.Np, 16);
  EXPECT_TRUE(r.R.v.empty());
}

TEST(SetupFunction, EveryKeyWithItsFixedDimensionAndGridRules) {
  // Typed: 7 dimensions (no entry's default), then 2 dimensions with "2D GRID".
  struct Case {
    const char* key;
    // fixed_nd means that a typed dimension count is replaced by the entry's own; grid means that
    // the entry squares the probes per dimension and creates R itself.
    bool fixed_nd, grid;
  };
  const Case cases[] = {
      {"ParrottF4", true, false}, {"SGO", true, true},   {"GP", true, true},
      {"STEP", false, true},      {"SCHWEFEL_226", false, true},
      {"COLVILLE", true, true},   {"GRIEWANK", false, true},
      {"F1", false, true},        {"F2", false, true},   {"F3", false, true},   {"F4", false, true},
      {"F5", false, true},        {"F6", false, true},   {"F7", false, true},   {"F8", false, true},
      {"F9", false, true},        {"F10", false, true},  {"F11", false, true},  {"F12", false, true},
      {"F13", false, true},       {"F14", true, true},   {"F15", true, false},  {"F16", true, true},
      {"F17", true, true},        {"F18", true, true},   {"F19", true, false},  {"F20", true, false},
      {"F21", true, false},       {"F22", true, false},  {"F23", true, false},  {"PBM_1", true, false},
      {"PBM_2", true, false},     {"PBM_3", true, false}, {"PBM_4", true, false},
      {"PBM_5", true, false},     {"HIMMELBLAU", true, true},
  };
  ASSERT_EQ(std::size(cases), 36u);
  TempDir dir;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.key);
    // The table is kept in a local so that both ends of the search, and the entry found, refer to
    // the same live vector.
    const std::vector<SetupEntry> table = SetupTable();
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const SetupEntry& s) { return s.key == t.key; });
    // The entry is dereferenced below, so a missing key must end the test here.
    ASSERT_NE(entry, table.end());
    const Result typed = RunSetup(t.key, {{"Change # Dimensions", "7"}});
    EXPECT_EQ(typed.Nd, t.fixed_nd ? entry->nd : 7);
    // Two dimensions are typed because "2D GRID" is accepted only then, even for keys that
    // afterwards return to another Nd.
    const Result grid = RunSetup(t.key, {{"Change # Dimensions", "2"}, {"Initial Probe", "3"}});
    // Probes per dimension follow the 2 typed dimensions (an even count).
    const int np_nd = 2 * ((entry->np_nd + 1) / 2);
    EXPECT_EQ(grid.InitProbes, "2D GRID");
    // STEP gives 4 * 4 = 16 by the grid rule. F20 has no grid rule and gives 6 * 4 = 24.
    EXPECT_EQ(grid.Np, t.grid ? np_nd * np_nd : grid.Nd * np_nd);
    // Only the grid count creates R in the set-up.
    EXPECT_EQ(grid.R.hi1, t.grid ? grid.Np : 0);
  }
}

TEST(SetupFunction, StepCapAndDiagonal) {
  struct Case {
    const char* key;
    const char* dims;
    const char* steps;
    int32_t nt;
    Real ldiag;
  };
  // More than 100 dimensions cut the steps to 200, so 101 is capped and 100 keeps its 500. The cap
  // only lowers: 150 steps at 500 dimensions stay 150. The diagonal is the root of the summed
  // squared widths, 200 squared = 40000 for each STEP or F1 axis and 15 * 15 * 2 = 450 for F17.
  const Case cases[] = {
      {"STEP", "101", "500", 200, std::sqrt(101 * 40000.0L)},
      {"STEP", "100", "500", 500, std::sqrt(100 * 40000.0L)},
      {"F1", "500", "150", 150, std::sqrt(500 * 40000.0L)},
      {"F1", "30", "500", 500, std::sqrt(30 * 40000.0L)},
      {"F17", "2", "500", 500, std::sqrt(450.0L)},
      {"ParrottF4", "1", "500", 500, 1},
  };
  TempDir dir;
  for (const Case& t : cases) {
    const Result r = RunSetup(t.key, {{"Change # Dimensions", t.dims}, {"Change # Steps", t.steps}});
    SCOPED_TRACE(std::string(t.key) + " " + t.dims);
    EXPECT_EQ(r.Nt, t.nt);
    // The tolerance is relative to the expected length, because a sum built axis by axis may round
    // differently from the single product used here.
    EXPECT_NEAR(static_cast<double>(r.Ldiag), static_cast<double>(t.ldiag), 1e-9 * static_cast<double>(t.ldiag));
  }
}

TEST(SetupFunction, AntennaProblemsWriteTheEngineFileNames) {
  TempDir dir;
  // Known contents are planted first, so that a key without an engine can be seen to leave the
  // file alone.
  WriteFile("INFILE.DAT", "OLD\r\n");
  RunSetup("GP");
  EXPECT_EQ(ReadFile("INFILE.DAT"), "OLD\r\n");
  for (int n = 1; n <= 5; ++n) {
    RunSetup("PBM_" + std::to_string(n));
    const std::string k = std::to_string(n);
    // The first line names the engine's input and the second its listing, each closed by CR LF.
    // The fake engine script reads the two names in this same order.
    EXPECT_EQ(ReadFile("INFILE.DAT"), "PBM" + k + ".ZOR\r\nPBM" + k + ".OUT\r\n");
  }
  // AddNoise is a global, so it is set to the opposite value first; "NO" afterwards can then come
  // only from the set-up.
  AddNoise = "YES";
  RunSetup("PBM_2");
  EXPECT_EQ(AddNoise, "NO");
}
