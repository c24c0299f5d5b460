#include "support/znlib/datetext.h"

#include <gtest/gtest.h>

#include "support/znlib/datecache.h"
#include "support/znlib/daynumber.h"

namespace {

TEST(DateToString, FixedForm) {
  struct Case { int32_t date; const char* want; };
  const Case cases[] = {
      {-1, "  .  .  "},
      {zndate::DMYTODATE(5, 3, 2007), "05.03.07"},
      {0, "01.01.00"},
      {zndate::DMYTODATE(31, 12, 3999), "31.12.99"},
      {zndate::DMYTODATE(29, 2, 2024), "29.02.24"},
  };
  for (const Case& c : cases) EXPECT_EQ(zndate::DATETOSTRING(c.date), c.want) << c.date;
}

// Day numbers from python3 as date(...).toordinal() - date(1600, 1, 1).toordinal().
TEST(DateStringToDate, Texts) {
  struct Case { const char* text; int32_t want; };
  const Case cases[] = {
      {"13.12.2026", 155940},
      {"13/12/26", 155940},
      {"13-12-26", 155940},
      {"13 12 26", 155940},
      {"am 13.12.26 um 12:00", 155940},  // groups past the third are ignored
      {"131226", 155940},                // packed
      {"13122026", 155940},
      {"131226999", 401748},  // packed: the year is digits 5 to 8 (2699)
      {"5.3.7", 148717},
      {"0005.0003.0007", 148717},
      // The century rule: 80..99 are 1980..1999, 00..79 2000..2079, and a
      // four-digit year below 1980 moves a century on too.
      {"01.01.79", 174952},
      {"01.01.80", 138792},
      {"01.01.1979", 174952},
      {"01.01.1980", 138792},
      {"31.12.99", zndate::DMYTODATE(31, 12, 1999)},
      {"31.02.2000", -1},
      {"29.02.1900", 146156},  // moves on to 2000, a leap year
      {"", -1},
      {"abc", -1},
      {"00.00.00", -1},
      {"12345", -1},     // one group of five digits is a day, not a packed date
      {"1312262", -1},   // packed year 262 moves to 362, outside 1600..3999
      {"13.12.4000", -1},
      {"13.12.99999999999999999999", -1},
      {"99999999999999999999.12.26", -1},
      {"13", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(zndate::DATESTRINGTODATE(c.text), c.want) << '"' << c.text << '"';
}

TEST(DateStringToDate, MissingYearIsTheCurrentYear) {
  const int16_t year = static_cast<int16_t>(zndate::CurrentYear());
  for (const char* text : {"13.12.", "13.12", "13.12.00", "13.12.0000"})
    EXPECT_EQ(zndate::DATESTRINGTODATE(text), zndate::DMYTODATE(13, 12, year)) << text;
}

TEST(FormattedDate, Masks) {
  const zndate::TDateTime16 dt{2026, 12, 13, 16, 27, 15};
  struct Case { const char* mask; const char* want; };
  const Case cases[] = {
      {"DD.MM.YYYY", "13.12.2026"},
      {"DD NNN YY  HH:II:SS", "13 Dec 26  16:27:15"},
      {"yymmdd", "261213"},
      {"Am dd.mm.yy um hh:ii", "Am 13.12.26 um 16:27"},  // other letters keep their case
      {"DD DD", "13 DD"},                                // only the first token is filled
      {"nnn", "Dec"},
      {"", ""},
      {"keine Felder", "keine Felder"},
      // At most 20 characters; a token starting at the 19th is cut after the 20th.
      {"DD.MM.YYYY HH:II:SS xyz", "13.12.2026 16:27:15 "},
      {"..................YYYY", "..................20"},
      {"..................YY", "..................26"},
  };
  for (const Case& c : cases) EXPECT_EQ(zndate::FORMATTEDDATE(dt, c.mask), c.want) << c.mask;
}

TEST(FormattedDate, LeadingZerosAndMonthNames) {
  EXPECT_EQ(zndate::FORMATTEDDATE({2007, 3, 5, 1, 2, 3}, "DD.MM.YY HH:II:SS"), "05.03.07 01:02:03");
  EXPECT_EQ(zndate::FORMATTEDDATE({2005, 1, 1, 0, 0, 0}, "NNN YY"), "Jan 05");
  EXPECT_EQ(zndate::FORMATTEDDATE({2005, 13, 1, 0, 0, 0}, "NNN"), "???");
  EXPECT_EQ(zndate::FORMATTEDDATE({2005, 0, 1, 0, 0, 0}, "NNN"), "???");
}

}  // namespace
