// Local date and time of day, the fixed test time, and the busy-wait pause.
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Shape of the fixed time, "d" standing for one digit; the milliseconds
// ".ddd" may follow.
const char* const kClockShape = "dd-dd-dddd dd:dd:dd";
const char* const kMillisecondShape = ".ddd";

// True when the text has exactly the shape, digit for digit.
bool HasShape(const std::string& text, size_t at, const std::string& shape) {
  if (text.size() < at + shape.size()) return false;
  for (size_t k = 0; k < shape.size(); ++k) {
    const char ch = text[at + k];
    if (shape[k] == 'd' ? (ch < '0' || ch > '9') : ch != shape[k]) return false;
  }
  return true;
}

}  // namespace

// Parses "mm-dd-yyyy hh:mm:ss" with an optional ".mmm", each field with its
// own number of digits.
bool ParseClockText(const std::string& text, LocalClock& clock) {
  const std::string shape = kClockShape;
  const bool with_ms = text.size() == shape.size() + 4;
  if (!HasShape(text, 0, shape) || !(text.size() == shape.size() || with_ms) ||
      (with_ms && !HasShape(text, shape.size(), kMillisecondShape)))
    return false;
  LocalClock c;
  std::sscanf(text.c_str(), "%2d-%2d-%4d %2d:%2d:%2d", &c.month, &c.day, &c.year, &c.hour,
              &c.minute, &c.second);
  if (with_ms) std::sscanf(text.c_str() + shape.size(), ".%3d", &c.millisecond);
  const bool in_range = c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 &&
                        c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 &&
                        c.second >= 0 && c.second <= 59 && c.millisecond >= 0 &&
                        c.millisecond <= 999;
  if (!in_range) return false;
  clock = c;
  return true;
}

// The fixed time of the environment, or the local wall clock.
LocalClock ReadLocalClock() {
  LocalClock c;
  if (const char* fixed = std::getenv("PROBEBENCH_FIXED_TIME"))
    if (ParseClockText(fixed, c)) return c;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  c.month = local.tm_mon + 1;
  c.day = local.tm_mday;
  c.year = local.tm_year + 1900;
  c.hour = local.tm_hour;
  c.minute = local.tm_min;
  c.second = local.tm_sec;
  c.millisecond = static_cast<int>(ms.count());
  return c;
}

// Seconds since midnight of the clock reading, milliseconds included.
long double SecondsSinceMidnight() {
  const LocalClock c = ReadLocalClock();
  return c.hour * 3600.0L + c.minute * 60.0L + c.second + c.millisecond / 1000.0L;
}

// mm-dd-yyyy with leading zeros.
std::string DateText(const LocalClock& clock) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", clock.month, clock.day, clock.year);
  return buf;
}

// hh:mm:ss with leading zeros.
std::string TimeText(const LocalClock& clock) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", clock.hour, clock.minute, clock.second);
  return buf;
}

// Busy wait on the monotonic clock until the given time has passed.
void Delay(const long double& seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  long double elapsed = 0;
  do {
    elapsed = std::chrono::duration<long double>(Clock::now() - start).count();
  } while (elapsed < seconds);
}
