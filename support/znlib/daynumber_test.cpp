/*
 * Checks DMYTODATE against known day numbers and against impossible dates, walks every valid day
 * of 1600 to 3999 through both directions, and checks the zero result for negative numbers.
 */
#include "support/znlib/daynumber.h"

#include <gtest/gtest.h>

namespace {

// Expected numbers from python3: date(y, m, d).toordinal() - date(1600, 1, 1).toordinal().
TEST(DayNumber, CalendarDates) {
  struct Case { int16_t day, month, year; int32_t want; };
  const Case cases[] = {
      {1, 1, 1600, 0},        {29, 2, 1600, 59},      {1, 3, 1600, 60},
      {28, 2, 1700, 36583},   {1, 3, 1700, 36584},    {28, 2, 1900, 109631},
      {1, 3, 1900, 109632},   {1, 1, 1970, 135140},   {29, 2, 2000, 146156},
      {29, 2, 2024, 154922},  {31, 12, 2024, 155228}, {13, 12, 2026, 155940},
      {31, 12, 3999, 876581},
      {1, 1, 99, 145732},  // two-digit years are 1900..1999
      {1, 1, 0, 109573},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zndate::DMYTODATE(c.day, c.month, c.year), c.want)
        << c.day << "." << c.month << "." << c.year;
}

TEST(DayNumber, InvalidDatesAreMinusOne) {
  struct Case { int16_t day, month, year; };
  const Case cases[] = {
      {29, 2, 1900}, {29, 2, 1700}, {29, 2, 2023}, {31, 4, 2024}, {32, 1, 2024},
      {0, 1, 2024},  {-1, 1, 2024}, {1, 0, 2024},  {1, 13, 2024}, {31, 12, 1599},
      {1, 1, 4000},  {31, 12, 4000}, {1, 1, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zndate::DMYTODATE(c.day, c.month, c.year), -1)
        << c.day << "." << c.month << "." << c.year;
}

TEST(DayNumber, EveryValidDayRoundTrips) {
  // Day 0 is 1600-01-01; the loops try day 1 to 31 of each month and skip the -1 results, so each
  // valid date must get exactly the next number and convert back to itself.
  int32_t expected = 0;
  for (int16_t year = 1600; year <= 3999; ++year)
    for (int16_t month = 1; month <= 12; ++month)
      for (int16_t day = 1; day <= 31; ++day) {
        const int32_t number = zndate::DMYTODATE(day, month, year);
        if (number == -1) continue;
        ASSERT_EQ(number, expected++) << day << "." << month << "." << year;
        int16_t d = 0, m = 0, y = 0;
        zndate::DATETODMY(number, d, m, y);
        ASSERT_EQ(d, day);
        ASSERT_EQ(m, month);
        ASSERT_EQ(y, year);
      }
  // After 3999-12-31, day 876581, expected has moved one past it.
  EXPECT_EQ(expected, 876582);
}

TEST(DayNumber, NoDateGivesZeros) {
  for (int32_t date : {-1, -1000}) {
    int16_t d = 7, m = 7, y = 7;
    zndate::DATETODMY(date, d, m, y);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
  }
}

TEST(DayNumber, JanuaryAndFebruary1600) {
  int16_t d = 0, m = 0, y = 0;
  // Days 31 and 59 fall in January and February, which the March-based year of DATETODMY counts at
  // the end of the previous year; 59 is the leap day of 1600.
  zndate::DATETODMY(31, d, m, y);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(y, 1600);
  zndate::DATETODMY(59, d, m, y);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(m, 2);
}

}  // namespace
