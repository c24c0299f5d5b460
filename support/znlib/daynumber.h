#pragma once
#include <cstdint>

// Day numbers count days of the proleptic Gregorian calendar with
// 1600-01-01 as 0; -1 stands for an invalid or missing date. Valid years
// are 1600 to 3999.
namespace zndate {

// DayNumber of a calendar date, -1 when invalid. Years 0..99 mean 1900..1999.
int32_t DMYTODATE(int16_t Day, int16_t Month, int16_t Year);

// The calendar date of a DayNumber; a negative number gives 0, 0, 0.
void DATETODMY(int32_t Date, int16_t& Day, int16_t& Month, int16_t& Year);

// Days from 1600-01-01 to a date, for any numbers and without any check:
// the common ground of the day numbers and the Unix times.
int64_t DaysSince1600(int64_t Year, int64_t Month, int64_t Day);

// The DayNumber of 1970-01-01, where Unix times start.
inline constexpr int32_t kUnixEpochDayNumber = 135140;

}  // namespace zndate
