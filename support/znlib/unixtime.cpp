#include "support/znlib/unixtime.h"

#include "support/znlib/daynumber.h"

namespace zndate {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kWrapDays = 24855;  // the most whole days that fit into 31 bits

}  // namespace

int32_t DTTOUNIXDATE(const TDateTime16& DT) {
  const int64_t days = DaysSince1600(DT.Year, DT.Month, DT.Day) - kUnixEpochDayNumber;
  const int64_t seconds = (days % kWrapDays) * kSecondsPerDay + int64_t{DT.Hour} * 3600 +
                          int64_t{DT.Min} * 60 + DT.Sec;
  // Odd words in an unchecked DT may still overflow; the result keeps the
  // low 32 bits, as a 32-bit sum would.
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

void UNIXTODT(int32_t Unix, TDateTime16& DT) {
  const int32_t days = static_cast<int32_t>(Unix / kSecondsPerDay);
  int64_t rest = Unix % kSecondsPerDay;
  if (rest < 0) rest = -rest;
  int16_t day = 0, month = 0, year = 0;
  DATETODMY(kUnixEpochDayNumber + days, day, month, year);
  DT.Year = static_cast<uint16_t>(year);
  DT.Month = static_cast<uint16_t>(month);
  DT.Day = static_cast<uint16_t>(day);
  DT.Hour = static_cast<uint16_t>(rest / 3600);
  DT.Min = static_cast<uint16_t>(rest % 3600 / 60);
  DT.Sec = static_cast<uint16_t>(rest % 60);
}

}  // namespace zndate
