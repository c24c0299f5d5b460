/*
 * Tests the retry loop with counting lambdas, and the wrappers against real files: LastIoError
 * after failed and successful opens, positioned transfers that keep the file position, and region
 * locks held through two handles on one file.
 */
#include "shared/fileio/file_retry.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

using namespace fileutil;

TEST(RetryWhile, TriesRetryCountTimesOnlyWhileBusy) {
  // Each row returns a constant result. Only a result equal to busyCode is repeated, up to
  // kRetryCount (5) calls.
  struct Case {
    int result;     // what every attempt returns
    int busyCode;
    int attempts;   // expected number of calls
  } cases[] = {{5, 5, 5}, {32, 5, 1}, {0, 5, 1}, {33, 33, 5}};
  for (const Case& c : cases) {
    int calls = 0;
    EXPECT_EQ(RetryWhile(c.busyCode, 0, [&] { ++calls; return c.result; }), c.result);
    EXPECT_EQ(calls, c.attempts) << c.result;
  }
  int calls = 0;
  // Busy twice, then success: the loop stops at the third call and returns that success.
  EXPECT_EQ(RetryWhile(5, 0, [&] { return ++calls < 3 ? 5 : 0; }), 0);
  EXPECT_EQ(calls, 3);
}

TEST(ResetRetry, KeepsTheLastResultForTheCaller) {
  platform::ScratchDirForTests dir;
  platform::File file;
  EXPECT_FALSE(ResetRetry(file, dir / "none", platform::OpenMode::kRead));
  // A failed open leaves the not-found code in LastIoError for the caller.
  EXPECT_EQ(LastIoError, 2);
  ASSERT_EQ(platform::WriteWholeFile(dir / "f", "abc"), 0);
  // The default mode is read-write, which the BlockWriteRetry below relies on.
  ASSERT_TRUE(ResetRetry(file, dir / "F"));
  EXPECT_EQ(LastIoError, 0);
  char buf[4];
  size_t done = 0;
  EXPECT_EQ(BlockReadRetry(file, buf, sizeof buf, done), 0);
  // A 4-byte read of the 3-byte file succeeds with done 3.
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(BlockWriteRetry(file, "d", 1), 0);
  EXPECT_EQ(CommitFile(file), 0);
}

// Positioned transfers leave the file position alone and keep their result.
TEST(PositionedTransfers, ReadAndWriteAtAnOffsetWithoutMovingThePosition) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "f", "0123456789"), 0);
  platform::File file;
  ASSERT_TRUE(ResetRetry(file, dir / "f"));
  ASSERT_EQ(file.Seek(2), 0);
  const std::vector<uint8_t> ab = {'a', 'b'};
  // The position was set to 2 first, and both writes must leave it there.
  EXPECT_EQ(WriteAtRetry(file, 6, ab), 0);
  EXPECT_EQ(WriteAtRetry(file, 12, "xy", 2), 0);  // behind the end: a gap of zeros
  EXPECT_EQ(file.Position(), 2);
  char buf[16] = {};
  size_t done = 0;
  EXPECT_EQ(ReadAtRetry(file, 4, buf, sizeof buf, done), 0);
  // Reading 16 bytes from offset 4 returns the 10 bytes up to the end: "45", the "ab" written at
  // 6, "89", the two zero bytes of the gap at 10 and 11, and "xy".
  EXPECT_EQ(std::string(buf, done), std::string("45ab89\0\0xy", 10));
  EXPECT_EQ(file.Position(), 2);
  // Offset 20 is past the end, which is success with nothing read.
  EXPECT_EQ(ReadAtRetry(file, 20, buf, 4, done), 0);
  EXPECT_EQ(done, 0u);
  // A negative offset is refused, and the wrapper still records that result in LastIoError.
  EXPECT_EQ(ReadAtRetry(file, -1, buf, 4, done), platform::kOsInvalidParameter);
  EXPECT_EQ(LastIoError, platform::kOsInvalidParameter);
  EXPECT_EQ(WriteAtRetry(file, -1, "x", 1), platform::kOsInvalidParameter);
  file.Close();
  EXPECT_EQ(ReadAtRetry(file, 0, buf, 4, done), platform::kOsInvalidHandle);
}

TEST(RegionLocks, SecondOpenFileIsRefusedUntilUnlocked) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "base.jhr", "header"), 0);
  platform::File first, second;
  ASSERT_EQ(first.Open(dir / "base.jhr", platform::OpenMode::kReadWrite), 0);
  ASSERT_EQ(second.Open(dir / "base.jhr", platform::OpenMode::kReadWrite), 0);

  // The test expects these two separate opens, even within one process, to block each other's
  // locks.
  EXPECT_EQ(LockRegion(first, 0, 1), 0);
  // A delay of 1 ms keeps the five refused tries short, and the result stays 33.
  EXPECT_EQ(LockRegionRetry(second, 0, 1, 1), 33);
  EXPECT_EQ(LockRegion(second, 1, 1), 0);  // another region is free
  EXPECT_EQ(UnlockRegion(first, 0, 1), 0);
  EXPECT_EQ(LockRegionRetry(second, 0, 1, 1), 0);

  platform::File closed;
  // A File that was never opened fails the IsOpen check, and length 0 fails the range check.
  EXPECT_EQ(LockRegion(closed, 0, 1), 6);
  EXPECT_EQ(LockRegion(first, 0, 0), 87);
}
