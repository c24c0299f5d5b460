#include "support/znlib/daynumber.h"

namespace zndate {
namespace {

// Counting the year from March puts the leap day at its end, so the length
// of a 400-year cycle, a 4-year cycle and a month run are simple sums.
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysFromMarch0ToJan1600 = 584328;  // 0000-03-01 .. 1600-01-01

bool IsLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DaysInMonth(int32_t month, int32_t year) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

int64_t DaysSince1600(int64_t Year, int64_t Month, int64_t Day) {
  // Month and Year are first brought into 0..11 from March, so any numbers
  // give a defined (if meaningless) count.
  const int64_t fromMarch = Month - 3;
  const int64_t year = Year + FloorDiv(fromMarch, 12);
  const int64_t month = fromMarch - FloorDiv(fromMarch, 12) * 12;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * month + 2) / 5 + Day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPer400Years + dayOfEra - kDaysFromMarch0ToJan1600;
}

int32_t DMYTODATE(int16_t Day, int16_t Month, int16_t Year) {
  int32_t year = Year;
  if (year < 100) year += 1900;
  if (Day < 1 || year < 1600 || year > 3999 || Month < 1 || Month > 12) return -1;
  if (Day > DaysInMonth(Month, year)) return -1;
  return static_cast<int32_t>(DaysSince1600(year, Month, Day));
}

void DATETODMY(int32_t Date, int16_t& Day, int16_t& Month, int16_t& Year) {
  if (Date < 0) {
    Day = Month = Year = 0;
    return;
  }
  const int64_t z = Date + kDaysFromMarch0ToJan1600;
  const int64_t era = z / kDaysPer400Years;
  const int64_t dayOfEra = z - era * kDaysPer400Years;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t month = (5 * dayOfYear + 2) / 153;  // 0 = March
  Day = static_cast<int16_t>(dayOfYear - (153 * month + 2) / 5 + 1);
  Month = static_cast<int16_t>(month < 10 ? month + 3 : month - 9);
  Year = static_cast<int16_t>(era * 400 + yearOfEra + (month >= 10 ? 1 : 0));
}

}  // namespace zndate
