// The ten editing boxes: titles, prompts and defaults, Cancel, the range
// fall-backs, rounding of the counts, the mode choices and the NpNd rules.
#include <gtest/gtest.h>

#include <limits>

#include "frontend/parameter_editing.h"
#include "fake_dialogs.h"

namespace {

// The parameters one editing run works on, with the set-up's defaults.
struct Params {
  // These agree with each other for GP: 2 dimensions with 4 probes each make 8. The editing run
  // recomputes Np, so a test that changes NpNd need not adjust it.
  int16_t NpNd = 4, Np = 8, Nd = 2;
  int32_t Nt = 500;
  Real G = 2, Alpha = 2, Beta = 2, DelT = 1, Frep = 0.5L;
  std::string InitProbes = "UNIFORM ON-AXIS", InitAccel = "ZERO", FrepMode = "VARIABLE";
  std::string FunctionName = "GP";
  // The members serve as both input and output: their values on entry become the boxes' defaults,
  // and the accepted answers are written back into them.
  void Edit() {
    EditRunParameters(NpNd, Np, Nd, Nt, G, Alpha, Beta, DelT, Frep, InitProbes, InitAccel, FrepMode,
                      FunctionName);
  }
};

}  // namespace

TEST(EditRunParameters, BoxesInOrderWithTheirDefaults) {
  FakeDialogs fake;
  fake.Install();
  Params p;
  // The values from here on are picked for how their default text looks. Real defaults show two
  // significant digits: -1.25 lies halfway and goes to the even digit as "-1.2", 100 becomes
  // "1E+2", and 0.9 loses its leading zero.
  p.Frep = 0.9L;
  p.FrepMode = "FIXED";
  p.Alpha = -1.25L;
  p.Nt = 30;
  p.G = 100;
  p.Edit();
  const std::vector<std::string> expected = {
      "INPUT|Change # Dimensions (GP)|# dimensions?|2",
      "INPUT|Change # Steps (GP)|# time steps?|30",
      "INPUT|Change G (GP)|Grav Const G?|1E+2",
      "INPUT|Change Alpha (GP)|Alpha?|-1.2",
      "INPUT|Change Beta (GP)|Beta?|2",
      "INPUT|Change Delta-T (GP)|Delta T|1",
      "INPUT|Change Frep (GP)|Frep [0-1]?|.9",
      "INPUT|Initial Probe Distribution (GP)|Initial Probes?\r1 - UNIFORM ON-AXIS\r2 - UNIFORM ON-DIAGONAL\r3 - 2D GRID\r4 - RANDOM|1",
      "INPUT|Initial Acceleration (GP)|Initial Acceleration?\r1 - ZERO\r2 - FIXED\r3 - RANDOM|1",
      "INPUT|Retrieve Probes (GP)|Reposition Factor?\r1 - FIXED\r2 - VARIABLE\r3 - RANDOM|1",
  };
  EXPECT_EQ(fake.calls, expected);
}

TEST(EditRunParameters, CancellingEveryBoxReadsZeros) {
  FakeDialogs fake;
  // These three prefixes match the titles of all ten boxes, so each one returns an empty answer,
  // which reads as 0.
  for (const char* t : {"Change", "Initial", "Retrieve"}) fake.input_answers[t] = "";
  fake.Install();
  Params p;
  p.Edit();
  // Zero is then judged by each box's own range. It is too small for the dimensions, the steps and
  // Delta-T, which fall back to 2, 50 and 1, but is valid for G, Alpha, Beta and Frep.
  EXPECT_EQ(p.Nd, 2);
  EXPECT_EQ(p.Nt, 50);
  EXPECT_EQ(p.G, 0);
  EXPECT_EQ(p.Alpha, 0);
  EXPECT_EQ(p.Beta, 0);
  EXPECT_EQ(p.DelT, 1);
  EXPECT_EQ(p.Frep, 0);
  EXPECT_EQ(p.InitProbes, "UNIFORM ON-AXIS");
  EXPECT_EQ(p.InitAccel, "ZERO");
  // The run started with "VARIABLE", so this shows that a zero answer selects choice 1 and does
  // not keep the old mode.
  EXPECT_EQ(p.FrepMode, "FIXED");
}

TEST(EditRunParameters, CountsAreRoundedAndOutOfRangeAnswersFallBack) {
  struct Case {
    const char* dims;
    const char* steps;
    int16_t nd;
    int32_t nt;
  };
  // Halves round to the even number before the range is checked: 30.5 gives 30 and 31.5 gives 32.
  // For the steps 2.5 becomes 2, below the smallest allowed 3, and falls back to 50, while 3.5
  // becomes 4. Dimensions run from 1 to 500, and text that is no number reads as 0.
  const Case cases[] = {
      {"30.5", "3", 30, 3},   {"31.5", "2", 32, 50},   {"1e3", "1e3", 2, 1000},
      {"abc", "-7", 2, 50},   {" 500", "2.5", 500, 50}, {"501", "3.5", 2, 4},
      {"0", "1e12", 2, 50},   {"1", "", 1, 50},
  };
  for (const Case& c : cases) {
    // Each case gets a new fake and new parameters, so no answer or fall-back carries over to the
    // next.
    FakeDialogs fake;
    fake.input_answers = {{"Change # Dimensions", c.dims}, {"Change # Steps", c.steps}};
    fake.Install();
    Params p;
    p.Edit();
    EXPECT_EQ(p.Nd, c.nd) << c.dims;
    EXPECT_EQ(p.Nt, c.nt) << c.steps;
  }
}

TEST(EditRunParameters, RealsOutsideTheirRangesFallBack) {
  struct Case {
    const char* answer;
    Real g, alpha, beta, delt, frep;
  };
  // One answer goes to five boxes with different ranges: G takes -100 to 100, Alpha and Beta -50
  // to 50, Frep 0 to 1, and Delta-T anything above 0 with no upper end. So "-50" is kept by the
  // first three and gives 1 and 0.5 in the others.
  const Case cases[] = {
      {"100", 100, 2, 2, 100, 0.5L},      // G at its end; Alpha, Beta above 50
      {"-100.5", 2, 2, 2, 1, 0.5L},
      {"50", 50, 50, 50, 50, 0.5L},
      {"-50", -50, -50, -50, 1, 0.5L},
      {"1", 1, 1, 1, 1, 1},
      {"0", 0, 0, 0, 1, 0},
      {"0.25", 0.25L, 0.25L, 0.25L, 0.25L, 0.25L},
      {"1e5000", 2, 2, 2, std::numeric_limits<Real>::infinity(), 0.5L},  // infinity is above 0
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    for (const char* t : {"Change G", "Change Alpha", "Change Beta", "Change Delta-T", "Change Frep"})
      fake.input_answers[t] = c.answer;
    fake.Install();
    Params p;
    p.Edit();
    EXPECT_EQ(p.G, c.g) << c.answer;
    EXPECT_EQ(p.Alpha, c.alpha) << c.answer;
    EXPECT_EQ(p.Beta, c.beta) << c.answer;
    EXPECT_EQ(p.DelT, c.delt) << c.answer;
    EXPECT_EQ(p.Frep, c.frep) << c.answer;
  }
}

TEST(EditRunParameters, ModeChoices) {
  struct Case {
    const char* dims;
    const char* probes;
    const char* accel;
    const char* retrieve;
    const char* init_probes;
    const char* init_accel;
    const char* frep_mode;
  };
  // A choice outside 1 to 3, or 1 to 4 for the probes, counts as 1, whereas a fraction inside the
  // range matches no choice and leaves the mode alone.
  const Case cases[] = {
      {"2", "2.5", "3", "3", "RANDOM", "RANDOM", "RANDOM"},  // 2.5 keeps the mode as it was
      {"2", "9", "0", "-1", "UNIFORM ON-AXIS", "ZERO", "FIXED"},
      {"2", "3", "2", "2", "2D GRID", "FIXED", "VARIABLE"},
      {"3", "3", "1.5", "2.5", "UNIFORM ON-AXIS", "RANDOM", "RANDOM"},  // grid needs 2 dimensions
      {"1", "2", "1", "1", "UNIFORM ON-AXIS", "ZERO", "FIXED"},         // no diagonal in 1-D
      {"3", "2", "1", "1", "UNIFORM ON-DIAGONAL", "ZERO", "FIXED"},
      {"2", "4", "1", "1", "RANDOM", "ZERO", "FIXED"},
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.input_answers = {{"Change # Dimensions", c.dims},
                          {"Initial Probe Distribution", c.probes},
                          {"Initial Acceleration", c.accel},
                          {"Retrieve Probes", c.retrieve}};
    fake.Install();
    Params p;
    // All modes start as "RANDOM", so that a mode left alone differs from one that fell back to
    // choice 1.
    p.InitProbes = "RANDOM";
    p.InitAccel = "RANDOM";
    p.FrepMode = "RANDOM";
    p.Edit();
    EXPECT_EQ(p.InitProbes, c.init_probes) << c.dims << " " << c.probes;
    EXPECT_EQ(p.InitAccel, c.init_accel) << c.accel;
    EXPECT_EQ(p.FrepMode, c.frep_mode) << c.retrieve;
  }
}

TEST(EditRunParameters, UnknownModesTakeThePreviousDefault) {
  FakeDialogs fake;
  fake.Install();
  Params p;
  // An unknown mode sets no default number of its own. Box 8 has no earlier number and shows an
  // empty default, while box 10 takes over the "2" that box 9 derived from "FIXED".
  p.InitProbes = "bogus";
  p.InitAccel = "FIXED";
  p.FrepMode = "zero";
  p.Edit();
  // The checks below index the last three calls, so a short list must stop the test.
  ASSERT_EQ(fake.calls.size(), 10u);
  // The default is the last field of a recorded call, so the text from the final bar onwards
  // isolates it.
  EXPECT_EQ(fake.calls[7].substr(fake.calls[7].rfind('|')), "|");   // empty for box 8
  EXPECT_EQ(fake.calls[8].substr(fake.calls[8].rfind('|')), "|2");  // FIXED
  EXPECT_EQ(fake.calls[9].substr(fake.calls[9].rfind('|')), "|2");  // from box 9
  // An empty answer reads as 0, which counts as 1.
  EXPECT_EQ(p.InitProbes, "UNIFORM ON-AXIS");
  EXPECT_EQ(p.InitAccel, "FIXED");
  // The inherited "2" comes back as the answer of box 10 and there means "VARIABLE", not "FIXED"
  // as in box 9.
  EXPECT_EQ(p.FrepMode, "VARIABLE");
}

TEST(EditRunParameters, ProbesPerDimensionFollowTheDimensions) {
  struct Case {
    int16_t np_nd;
    const char* dims;
    int16_t np_nd_after, np_after;
  };
  // In one dimension the count is raised to at least 3 and may stay odd. From two dimensions on,
  // an odd count goes up to the next even one: 5 becomes 6, and 3 dimensions then give 18 probes.
  const Case cases[] = {
      {3, "2", 4, 8}, {2, "1", 3, 3}, {4, "1", 4, 4}, {5, "3", 6, 18}, {4, "30", 4, 120}, {3, "1", 3, 3},
  };
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.input_answers = {{"Change # Dimensions", c.dims}};
    fake.Install();
    Params p;
    p.NpNd = c.np_nd;
    p.Edit();
    EXPECT_EQ(p.NpNd, c.np_nd_after) << c.np_nd << " " << c.dims;
    EXPECT_EQ(p.Np, c.np_after) << c.np_nd << " " << c.dims;
  }
}
