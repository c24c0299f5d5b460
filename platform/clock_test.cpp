/*
 * Checks the conversions between system time and local time against fixed pairs in a zone with
 * summer time, and that SleepMilliseconds waits the full time even when a signal interrupts it.
 * Each LocalClock test runs under its own TZ and gets the caller's back afterwards, so the results
 * do not depend on the machine's zone.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>

namespace {

// Runs each test in a fixed zone with summer time, restoring the caller's.
class LocalClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadZone_ = tz != nullptr;
    if (hadZone_) savedZone_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    // tzset makes the new TZ take effect for localtime_r, which need not read the variable itself,
    // and for mktime.
    tzset();
  }
  void TearDown() override {
    // With no saved value the variable is removed rather than left at the test zone.
    if (hadZone_) setenv("TZ", savedZone_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string savedZone_;
};

// Expected values from python3: datetime(..., tzinfo=ZoneInfo("Europe/Berlin")).timestamp().
struct Case { platform::LocalTime local; int64_t system; };
// Each pair is checked in both directions; FromLocalTime ignores WeekDay. Midnight 1970-01-01 at
// UTC+1 is an hour before the epoch, hence -3600; 2147483647 is the largest signed 32-bit value.
const Case kCases[] = {
    {{2026, 12, 13, 16, 27, 15, 0}, 1797175635},  // winter time, UTC+1
    {{2024, 7, 1, 12, 0, 0, 1}, 1719828000},      // summer time, UTC+2
    {{1970, 1, 1, 0, 0, 0, 4}, -3600},
    {{2000, 2, 29, 23, 59, 59, 2}, 951865199},
    {{2038, 1, 19, 4, 14, 7, 2}, 2147483647},
};

TEST_F(LocalClock, SystemTimeToLocalTime) {
  for (const Case& c : kCases) {
    platform::LocalTime got;
    ASSERT_TRUE(platform::ToLocalTime(c.system, got)) << c.system;
    EXPECT_EQ(got.Year, c.local.Year) << c.system;
    EXPECT_EQ(got.Month, c.local.Month) << c.system;
    EXPECT_EQ(got.Day, c.local.Day) << c.system;
    EXPECT_EQ(got.Hour, c.local.Hour) << c.system;
    EXPECT_EQ(got.Min, c.local.Min) << c.system;
    EXPECT_EQ(got.Sec, c.local.Sec) << c.system;
    EXPECT_EQ(got.WeekDay, c.local.WeekDay) << c.system;
  }
}

TEST_F(LocalClock, LocalTimeToSystemTime) {
  for (const Case& c : kCases) {
    int64_t got = 0;
    ASSERT_TRUE(platform::FromLocalTime(c.local, got)) << c.system;
    EXPECT_EQ(got, c.system);
  }
}

TEST_F(LocalClock, OneSecondBeforeTheEpochIsNotAnError) {
  // 1970-01-01 00:59:59 in Berlin is -1, the value mktime also uses for errors.
  int64_t got = 0;
  // 00:59:59 at UTC+1 is 23:59:59 UTC the day before, so the result really is -1 and FromLocalTime
  // must tell it from mktime's error by tm_wday.
  ASSERT_TRUE(platform::FromLocalTime({1970, 1, 1, 0, 59, 59, 0}, got));
  EXPECT_EQ(got, -1);
}

TEST(Sleep, WaitsAtLeastTheGivenTime) {
  const auto start = std::chrono::steady_clock::now();
  platform::SleepMilliseconds(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

extern "C" void IgnoreAlarm(int) {}

TEST(Sleep, KeepsWaitingWhenASignalArrives) {
  struct sigaction action{};
  action.sa_handler = IgnoreAlarm;  // no SA_RESTART: the wait is interrupted
  struct sigaction previous{};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{};
  // it_interval stays zero, so the alarm fires once, about 10 ms into the 60 ms wait, and
  // nanosleep returns EINTR.
  timer.it_value.tv_usec = 10000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  platform::SleepMilliseconds(60);
  const auto waited = std::chrono::steady_clock::now() - start;

  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(waited, std::chrono::milliseconds(60));
}

}  // namespace
