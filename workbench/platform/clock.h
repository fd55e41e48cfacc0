// The workbench clock: the local date and time of day (which the environment
// variable PROBEBENCH_FIXED_TIME="mm-dd-yyyy hh:mm:ss.mmm" fixes for tests)
// and the busy-wait pause, which is measured on a monotonic clock.
#pragma once

#include <string>

// Local calendar date and time of day, to the millisecond.
struct LocalClock {
  int month = 1, day = 1, year = 1970;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The local date and time now, or the fixed time when PROBEBENCH_FIXED_TIME
// holds a valid "mm-dd-yyyy hh:mm:ss.mmm" (the ".mmm" may be left out).
LocalClock ReadLocalClock();

// Parses "mm-dd-yyyy hh:mm:ss.mmm" (milliseconds optional); false when the
// text has another form or a field is out of range.
bool ParseClockText(const std::string& text, LocalClock& clock);

// Seconds since local midnight with milliseconds, from ReadLocalClock.
long double SecondsSinceMidnight();

// The date as mm-dd-yyyy.
std::string DateText(const LocalClock& clock);
// The time of day as hh:mm:ss.
std::string TimeText(const LocalClock& clock);

// Waits the given number of seconds by reading a monotonic clock again and
// again without sleeping; at least one further reading is made.
void Delay(const long double& seconds);
