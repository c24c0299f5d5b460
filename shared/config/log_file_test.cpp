/*
 * Tests the log in a scratch home: folding repeated lines into count lines, counting a report by
 * kind and text before its lines exist, the earlier-day flag, and a log that cannot be opened.
 */
#include "shared/config/log_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "shared/config/scratch_home_for_tests.h"

namespace {

using LogFile = ScratchHomeTest;

TEST_F(LogFile, RepeatsAreFoldedUnlessTheyMustStandEachTime) {
  TLogFile log;
  ASSERT_TRUE(log.Open(home_ + "TAVRIX.LOG"));
  // The first "a" is written; the next two are counted and go out as "a (noch 2 mal)" when "b"
  // comes.
  for (int i = 0; i < 3; ++i) log.Append("a\n", true);
  log.Append("b\n", false);
  log.Append("b\n", false);  // a begin or end line is written each time
  // Unfolded lines are still remembered as the last shown, so this folded "b" counts as a repeat
  // of them, and Close writes its count.
  log.Append("b\n", true);
  log.Append("", true);  // nothing to write
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(Read("TAVRIX.LOG"), "a\na (noch 2 mal)\nb\nb\nb (noch 1 mal)\n");
}

TEST_F(LogFile, AReportKnownByKindAndTextIsCountedBeforeItsLinesAreMade) {
  TLogFile log;
  EXPECT_FALSE(log.CountsRepeatOf(99, "x"));  // not open
  ASSERT_TRUE(log.Open(home_ + "TAVRIX.LOG"));
  EXPECT_FALSE(log.CountsRepeatOf(99, "x"));  // nothing appended yet
  // X is written here, then counted by the next check, by the folded Append and by the check after
  // it, so its count line says 3 before Y.
  log.AppendReport(99, "x", "X\n");
  EXPECT_TRUE(log.CountsRepeatOf(99, "x"));
  EXPECT_FALSE(log.CountsRepeatOf(100, "x"));  // another kind
  EXPECT_FALSE(log.CountsRepeatOf(99, "x "));
  log.Append("X\n", true);  // the same lines: counted, and still known
  EXPECT_TRUE(log.CountsRepeatOf(99, "x"));
  log.Append("Y\n", true);  // other lines: the kind and text no longer tell them
  EXPECT_FALSE(log.CountsRepeatOf(99, "x"));
  log.AppendReport(99, "x", "X\n");
  log.Close();
  EXPECT_EQ(Read("TAVRIX.LOG"), "X\nX (noch 3 mal)\nY\nX\n");
}

TEST_F(LogFile, TellsWhetherItWasLastWrittenOnAnEarlierDay) {
  // 49 hours back is another day than today; a missing log and one just written are not.
  struct Case {
    bool exists;
    std::chrono::hours age;
    bool earlierDay;
  } cases[] = {{false, std::chrono::hours(0), false},
               {true, std::chrono::hours(0), false},
               {true, std::chrono::hours(49), true}};
  for (const Case& c : cases) {
    std::filesystem::remove(root_ / "TAVRIX.LOG");
    if (c.exists) {
      Write("TAVRIX.LOG", "old\n");
      std::filesystem::last_write_time(root_ / "TAVRIX.LOG",
                                       std::filesystem::file_time_type::clock::now() - c.age);
    }
    TLogFile log;
    ASSERT_TRUE(log.Open(home_ + "TAVRIX.LOG"));
    EXPECT_EQ(log.WrittenOnEarlierDay(), c.earlierDay) << c.exists << " " << c.age.count();
  }
}

TEST_F(LogFile, ALogThatCannotBeOpenedStaysClosed) {
  TLogFile log;
  EXPECT_FALSE(log.Open(home_ + "missing/TAVRIX.LOG"));
  EXPECT_FALSE(log.IsOpen());
  log.Append("lost\n", true);
  // The failed open creates no directory, and Append on the closed log writes nothing.
  EXPECT_FALSE(std::filesystem::exists(root_ / "missing"));
}

}  // namespace
