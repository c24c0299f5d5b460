#pragma once
#include <cstdint>

// The system clock and local time. The whole system works in local time and
// knows no time zones; this is the only place that asks the C library.
namespace platform {

struct LocalTime {
  int Year = 0;     // four digits
  int Month = 0;    // 1..12
  int Day = 0;      // 1..31
  int Hour = 0;
  int Min = 0;
  int Sec = 0;
  int WeekDay = 0;  // 0 = Sunday .. 6 = Saturday
};

// Seconds since 1970-01-01 00:00:00 UTC, as file time stamps count.
int64_t SystemTime();

// The current date and time in the local zone.
LocalTime CurrentLocalTime();

// A system time (for example a file's mtime) in the local zone; false when
// the value cannot be represented.
bool ToLocalTime(int64_t systemTime, LocalTime& local);

// The system time of a local date and time (WeekDay is ignored); false when
// there is none.
bool FromLocalTime(const LocalTime& local, int64_t& systemTime);

// Waits about the given number of milliseconds, also when a signal
// interrupts the wait.
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace platform
