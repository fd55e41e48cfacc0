// Clock texts, the fixed test time and the pause.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/clock.h"

// Checks that text is parsed strictly into a LocalClock, and that an environment variable replaces
// the real time for the clock readers but does not shorten a delay. The variable belongs to the
// whole process, so each test that sets it also removes it before ending.
TEST(Clock, ParsesTheFixedTimeForm) {
  struct Case {
    const char* text;
    bool ok;
    const char* date;
    const char* time;
    long double seconds;
  };
  const Case cases[] = {
      {"12-19-2026 15:40:07.250", true, "12-19-2026", "15:40:07", 56407.25L},
      {"01-02-2026 00:00:00", true, "01-02-2026", "00:00:00", 0},
      {"13-19-2026 15:40:07.000", false, "", "", 0},
      {"12-19-2026 24:00:00.000", false, "", "", 0},
      {"12-19-2026 15:40:07.000x", false, "", "", 0},
      {"2026-12-19 15:40:07", false, "", "", 0},
      // Every field has its fixed number of digits.
      {"12-19-2026 15:40:07.25", false, "", "", 0},
      {"12-19-2026 15:40:07.2500", false, "", "", 0},
      {"1-19-2026 15:40:07.250", false, "", "", 0},
      {" 12-19-2026 15:40:07", false, "", "", 0},
      {"12-19-2026 15:40: 7", false, "", "", 0},
      {"12-19-2026 15:40:07.", false, "", "", 0},
  };
  for (const Case& c : cases) {
    LocalClock clock;
    ASSERT_EQ(ParseClockText(c.text, clock), c.ok) << c.text;
    // A rejected text leaves nothing further to compare.
    if (!c.ok) continue;
    EXPECT_EQ(DateText(clock), c.date);
    EXPECT_EQ(TimeText(clock), c.time);
  }
  setenv("PROBEBENCH_FIXED_TIME", "12-19-2026 15:40:07.250", 1);
  EXPECT_EQ(TimeText(ReadLocalClock()), "15:40:07");
  // 15 * 3600 + 40 * 60 + 7.25 = 56407.25; the quarter second is exact in binary, so plain
  // equality works.
  EXPECT_EQ(SecondsSinceMidnight(), 56407.25L);
  unsetenv("PROBEBENCH_FIXED_TIME");
}

TEST(Clock, DelayWaitsAtLeastItsTimeEvenWithAFixedClock) {
  setenv("PROBEBENCH_FIXED_TIME", "12-19-2026 15:40:07.250", 1);
  const auto start = std::chrono::steady_clock::now();
  Delay(0.02L);
  // Measured on the steady clock, which the variable cannot freeze.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  Delay(0);
  Delay(-1);
  unsetenv("PROBEBENCH_FIXED_TIME");
}
