#include "support/znlib/datecache.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/znlib/datetext.h"
#include "support/znlib/daynumber.h"

namespace {

namespace fs = std::filesystem;

// The clock is faked by libfaketime, preloaded into a child run of this test
// program; the child reads the fake "now" from a file that it rewrites
// between steps, so every step sees a known local time.
const char* const kClockFileVariable = "FAKETIME_TIMESTAMP_FILE";

void SetFakeNow(const std::string& clockFile, const char* now) {
  std::ofstream(clockFile, std::ios::trunc) << now << "\n";
}

fs::path FindFaketimeLibrary() {
  std::error_code ec;
  for (const fs::path& dir : {fs::path("/usr/lib"), fs::path("/usr/lib64")}) {
    if (fs::exists(dir / "faketime/libfaketime.so.1", ec)) return dir / "faketime/libfaketime.so.1";
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const fs::path candidate = entry.path() / "faketime/libfaketime.so.1";
      if (fs::exists(candidate, ec)) return candidate;
    }
  }
  return {};
}

// Runs in the child only (it is disabled in a normal run).
TEST(DateCacheChild, DISABLED_FollowsTheFakeClock) {
  const char* clockFile = std::getenv(kClockFileVariable);
  ASSERT_NE(clockFile, nullptr);

  // Filled when the library was loaded, at Sunday 2026-12-13 23:59:58.
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 0);
  EXPECT_EQ(zndate::CurrentYear(), 2026);

  SetFakeNow(clockFile, "2026-12-14 08:05:09");  // a Monday
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 0) << "the weekday must not refresh the cache";
  EXPECT_EQ(zndate::TODAY(), zndate::DMYTODATE(14, 12, 2026));
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 1);
  EXPECT_EQ(zndate::SECOFDAY(), 8 * 3600 + 5 * 60 + 9);

  SetFakeNow(clockFile, "2027-01-01 00:00:00");  // a Friday
  zndate::TDateTime16 now;
  zndate::GETACTDATETIME16(now);
  EXPECT_EQ(now, (zndate::TDateTime16{2027, 1, 1, 0, 0, 0}));
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 5);
  EXPECT_EQ(zndate::SECOFDAY(), 0);
  // The default year of date texts stays the year of loading.
  EXPECT_EQ(zndate::CurrentYear(), 2026);
  EXPECT_EQ(zndate::DATESTRINGTODATE("13.12."), zndate::DMYTODATE(13, 12, 2026));

  SetFakeNow(clockFile, "2000-02-29 23:59:59");  // a Tuesday
  EXPECT_EQ(zndate::TODAY(), 146156);
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 2);
  EXPECT_EQ(zndate::SECOFDAY(), 86399);

  SetFakeNow(clockFile, "2024-03-31 03:30:00");  // just after the change to summer time
  zndate::GETACTDATETIME16(now);
  EXPECT_EQ(now, (zndate::TDateTime16{2024, 3, 31, 3, 30, 0}));
  EXPECT_EQ(zndate::GETACTWEEKDAY(), 0);
}

TEST(DateCache, FollowsTheSystemClock) {
  const fs::path faketime = FindFaketimeLibrary();
  ASSERT_FALSE(faketime.empty()) << "libfaketime is missing (scripts/install-deps installs it)";

  const fs::path clockFile =
      fs::temp_directory_path() / ("zndate-clock-" + std::to_string(getpid()));
  SetFakeNow(clockFile, "2026-12-13 23:59:58");
  const std::string self = fs::read_symlink("/proc/self/exe");
  const std::string command =
      "env LD_PRELOAD='" + faketime.string() + "' " + kClockFileVariable + "='" +
      clockFile.string() + "' FAKETIME_NO_CACHE=1 TZ=Europe/Berlin" +
      " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 '" + self +
      "' --gtest_also_run_disabled_tests --gtest_filter=DateCacheChild.*";
  const int status = std::system(command.c_str());
  fs::remove(clockFile);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
}

}  // namespace
