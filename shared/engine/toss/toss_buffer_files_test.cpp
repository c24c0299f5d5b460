/*
 * Checks the buffer names on a scratch directory. Reservation takes the lowest free name and
 * creates it empty, and it skips the set-aside number even when that file is absent. It fails when
 * nothing is free or the directory is missing. Listing keeps only regular files whose names match
 * the buffer pattern in any case.
 */
#include "shared/engine/toss/toss_buffer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

TEST(TossBufferFiles, ReservesTheFirstFreeNameByCreatingItEmpty) {
  platform::ScratchDirForTests dir;
  const std::string work = dir / "";
  EXPECT_EQ(ReserveTossBufferName(work), work + "localpkt.000");
  EXPECT_EQ(ReserveTossBufferName(work), work + "localpkt.001");
  // Reserving creates the file, so the second call already saw 000 as taken.
  EXPECT_EQ(platform::FileSize(work + "localpkt.000"), 0);
  // A name TOSSII freed is taken again before later ones.
  ASSERT_EQ(platform::RemoveFile(work + "localpkt.000"), 0);
  EXPECT_EQ(ReserveTossBufferName(work), work + "localpkt.000");
  ASSERT_EQ(platform::WriteWholeFile(work + "localpkt.002", "waiting"), 0);
  // 002 exists, so it is skipped and its contents are left as they were.
  EXPECT_EQ(ReserveTossBufferName(work), work + "localpkt.003");
  std::string text;
  platform::ReadWholeFile(work + "localpkt.002", text);
  EXPECT_EQ(text, "waiting");
}

TEST(TossBufferFiles, NoNameWhenAllAreTakenOrTheDirectoryIsMissing) {
  platform::ScratchDirForTests dir;
  const std::string work = dir / "";
  char name[16];
  for (int n = 0; n < 0x1000; ++n) {
    std::snprintf(name, sizeof name, "localpkt.%03X", n);
    // Created by their exact names: a lookup ignoring case for each new
    // name would read the growing directory 4096 times.
    ASSERT_TRUE(std::ofstream(work + name).good()) << name;
  }
  EXPECT_EQ(ReserveTossBufferName(work), "");
  // The name of a set-aside packet is never given to a buffer.
  ASSERT_EQ(platform::RemoveFile(work + "localpkt.BAD"), 0);
  // Number 0xBAD is never tried, so removing that file frees no name.
  EXPECT_EQ(ReserveTossBufferName(work), "");
  ASSERT_EQ(platform::RemoveFile(work + "localpkt.FFF"), 0);
  // FFF, the last number, is still found once it is freed.
  EXPECT_EQ(ReserveTossBufferName(work), work + "localpkt.FFF");
  // The name cannot be created in a directory that does not exist.
  EXPECT_EQ(ReserveTossBufferName(dir / "missing/"), "");
}

TEST(TossBufferFiles, ListsOnlyRegularBufferFiles) {
  platform::ScratchDirForTests dir;
  const std::string work = dir / "";
  ASSERT_EQ(platform::WriteWholeFile(work + "localpkt.000", "a"), 0);
  ASSERT_EQ(platform::WriteWholeFile(work + "localpkt.01F", "b"), 0);
  ASSERT_EQ(platform::WriteWholeFile(work + "0000ABCD.PKT", "inbound"), 0);
  // This name is listed, because the name check lowercases before it compares.
  ASSERT_EQ(platform::WriteWholeFile(work + "LOCALPKT.abc", "c"), 0);
  // A directory with a buffer name is left out, since only regular files count.
  ASSERT_EQ(platform::MakeDirectory(work + "localpkt.dir"), 0);
  // Packets set aside, and names no buffer has.
  for (const char* other : {"localpkt.BAD", "localpkt.bad", "localpkt_1.BAD", "localpkt.XXX", "localpkt.0001",
                            "localpkt.01", "localpkt.000.BAD"})
    ASSERT_EQ(platform::WriteWholeFile(work + other, "x"), 0) << other;
  std::vector<std::string> list = ListTossBuffers(work);
  // Sorted because the directory listing gives no order.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{work + "LOCALPKT.abc", work + "localpkt.000", work + "localpkt.01F"}));
  EXPECT_TRUE(ListTossBuffers("").empty());
  EXPECT_TRUE(ListTossBuffers(dir / "missing/").empty());
}

}  // namespace
