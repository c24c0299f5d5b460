#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

int64_t SystemTime() { return static_cast<int64_t>(std::time(nullptr)); }

bool ToLocalTime(int64_t systemTime, LocalTime& local) {
  const std::time_t t = static_cast<std::time_t>(systemTime);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  local.Year = tm.tm_year + 1900;
  local.Month = tm.tm_mon + 1;
  local.Day = tm.tm_mday;
  local.Hour = tm.tm_hour;
  local.Min = tm.tm_min;
  local.Sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second is not a time of our day
  local.WeekDay = tm.tm_wday;
  return true;
}

LocalTime CurrentLocalTime() {
  LocalTime local;
  ToLocalTime(SystemTime(), local);
  return local;
}

bool FromLocalTime(const LocalTime& local, int64_t& systemTime) {
  std::tm tm{};
  tm.tm_year = local.Year - 1900;
  tm.tm_mon = local.Month - 1;
  tm.tm_mday = local.Day;
  tm.tm_hour = local.Hour;
  tm.tm_min = local.Min;
  tm.tm_sec = local.Sec;
  tm.tm_isdst = -1;  // let the zone rules decide summer time
  tm.tm_wday = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime returns -1 both for an error and for 1969-12-31 23:59:59 UTC;
  // it sets tm_wday only on success.
  if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1) return false;
  systemTime = static_cast<int64_t>(t);
  return true;
}

void SleepMilliseconds(uint32_t milliseconds) {
  std::timespec wait{static_cast<std::time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  std::timespec rest{};
  while (nanosleep(&wait, &rest) != 0 && errno == EINTR) wait = rest;
}

}  // namespace platform
