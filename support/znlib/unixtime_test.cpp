#include "support/znlib/unixtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/znlib/daynumber.h"

namespace {

using zndate::TDateTime16;

// Expected values from python3 calendar.timegm: the date-time is counted as
// it stands, whatever the zone.
TEST(UnixTime, DateTimeToUnix) {
  struct Case { TDateTime16 dt; int32_t want; };
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 0, 0, 0}, -86400},
      {{1960, 6, 15, 8, 30, 0}, -301246200},
      {{2000, 2, 29, 12, 34, 56}, 951827696},
      {{2026, 12, 13, 16, 27, 15}, 1797179235},
      {{2024, 7, 1, 12, 0, 0}, 1719835200},
      {{2038, 1, 18, 23, 59, 59}, 2147471999},
      // 24855 days on, the count starts again at 1970-01-01.
      {{2038, 1, 19, 0, 0, 0}, 0},
      {{2040, 1, 1, 0, 0, 0}, (25567 - 24855) * 86400},
      // Before 1970 the wrap keeps the sign: 24856 days back is one day back.
      {{1901, 12, 13, 20, 45, 52}, -86400 + 20 * 3600 + 45 * 60 + 52},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zndate::DTTOUNIXDATE(c.dt), c.want) << c.dt.Year << "-" << c.dt.Month << "-" << c.dt.Day;
}

TEST(UnixTime, UnixToDateTime) {
  struct Case { int32_t unix; TDateTime16 want; };
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {1797179235, {2026, 12, 13, 16, 27, 15}},
      {2147483647, {2038, 1, 19, 3, 14, 7}},
      {-86400, {1969, 12, 31, 0, 0, 0}},
      // Negative values: the day rounds toward zero, the time is the
      // magnitude of the remainder.
      {-1, {1970, 1, 1, 0, 0, 1}},
      {-90000, {1969, 12, 31, 1, 0, 0}},
      {-2147483647 - 1, {1901, 12, 14, 3, 14, 8}},
  };
  for (const Case& c : cases) {
    TDateTime16 got;
    zndate::UNIXTODT(c.unix, got);
    EXPECT_EQ(got, c.want) << c.unix;
  }
}

TEST(UnixTime, RoundTripsFrom1970To2038) {
  const int32_t first = zndate::DMYTODATE(1, 1, 1970);
  const int32_t last = zndate::DMYTODATE(18, 1, 2038);
  for (int32_t date = first; date <= last; ++date) {
    int16_t day = 0, month = 0, year = 0;
    zndate::DATETODMY(date, day, month, year);
    for (const TDateTime16 time : {TDateTime16{0, 0, 0, 0, 0, 0}, TDateTime16{0, 0, 0, 23, 59, 59},
                                   TDateTime16{0, 0, 0, 12, 34, 56}}) {
      TDateTime16 dt = time;
      dt.Year = static_cast<uint16_t>(year);
      dt.Month = static_cast<uint16_t>(month);
      dt.Day = static_cast<uint16_t>(day);
      TDateTime16 back;
      zndate::UNIXTODT(zndate::DTTOUNIXDATE(dt), back);
      ASSERT_EQ(back, dt) << year << "-" << month << "-" << day;
    }
  }
}

TEST(UnixTime, DoesNotDependOnTheZone) {
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  const TDateTime16 summer{2024, 7, 1, 12, 0, 0};
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  const int32_t inBerlin = zndate::DTTOUNIXDATE(summer);
  setenv("TZ", "America/New_York", 1);
  tzset();
  const int32_t inNewYork = zndate::DTTOUNIXDATE(summer);
  if (tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
  EXPECT_EQ(inBerlin, 1719835200);
  EXPECT_EQ(inNewYork, 1719835200);
}

TEST(UnixTime, UncheckedWordsAreCountedOn) {
  // A month or day past its end counts on into the next ones.
  EXPECT_EQ(zndate::DTTOUNIXDATE({2037, 13, 40, 0, 0, 0}), zndate::DTTOUNIXDATE({2038, 2, 9, 0, 0, 0}));
  // Sums beyond 32 bits keep their low 32 bits.
  EXPECT_EQ(zndate::DTTOUNIXDATE({2038, 1, 18, 65535, 65535, 65535}), -1907658061);
}

}  // namespace
