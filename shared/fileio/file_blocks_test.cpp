/*
 * Checks the block helpers against small files in a scratch directory: missing and short reads,
 * writes past the end, zero-count writes and zero-filling with ExtendFile.
 */
#include "shared/fileio/file_blocks.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

using namespace fileutil;

TEST(FileBlocks, ReadingMissingAndShortFiles) {
  platform::ScratchDirForTests dir;
  char buf[8] = {};
  // 2 is the not-found result the header gives for ReadFileBlock.
  EXPECT_EQ(ReadFileBlock(dir / "none", buf, sizeof buf, 0), 2);

  ASSERT_EQ(platform::WriteWholeFile(dir / "short", "ABCDEF"), 0);
  size_t done = 99;
  // Reading 8 bytes from offset 4 of a 6-byte file yields only 2 and still succeeds. done starts
  // at 99 to show that it is overwritten.
  EXPECT_EQ(ReadFileBlock(dir / "short", buf, sizeof buf, 4, &done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(buf, 2), "EF");
  // The file was written as "short", so this upper-case name shows that lookup ignores case.
  EXPECT_EQ(ReadFileStart(dir / "SHORT", buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "ABC");
}

TEST(FileBlocks, WritingAtAnOffsetCreatesOrKeeps) {
  platform::ScratchDirForTests dir;
  EXPECT_EQ(WriteFileBlock(dir / "w", "XY", 2, 3), 0);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(dir / "w", text), 0);
  // Writing 2 bytes at offset 3 of a new file leaves the first 3 bytes as zeros.
  EXPECT_EQ(text, std::string("\0\0\0XY", 5));
  EXPECT_EQ(WriteFileStart(dir / "w", "ab", 2), 0);
  EXPECT_EQ(WriteFileStart(dir / "w", "zz", 0), 0);  // a count of 0 writes nothing
  ASSERT_EQ(platform::ReadWholeFile(dir / "w", text), 0);
  EXPECT_EQ(text, std::string("ab\0XY", 5));
}

TEST(FileBlocks, ExtendFileAppendsZeros) {
  platform::ScratchDirForTests dir;
  // 20000 bytes span two full 8000-byte blocks and a 4000-byte rest.
  EXPECT_EQ(ExtendFile(dir / "x", 20000), 0);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(dir / "x", text), 0);
  EXPECT_EQ(text, std::string(20000, '\0'));

  ASSERT_EQ(platform::WriteWholeFile(dir / "y", "data"), 0);
  EXPECT_EQ(ExtendFile(dir / "y", 2), 0);  // longer already: unchanged
  EXPECT_EQ(ExtendFile(dir / "y", 6), 0);
  ASSERT_EQ(platform::ReadWholeFile(dir / "y", text), 0);
  EXPECT_EQ(text, std::string("data\0\0", 6));
}
