#include "shared/engine/toss/forward_room.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// The bytes the file takes on the disk (not its size: it may be sparse).
int64_t ForwardRoomTaken(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

TEST(ForwardRoom, TakesTheRoomOnTheDiskAndGivesItBack) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "held/room.tmp";
  TForwardRoom room(file);
  EXPECT_TRUE(room.Empty());
  ASSERT_TRUE(room.Grow(100000));
  ASSERT_TRUE(room.Grow(300000));
  EXPECT_FALSE(room.Empty());
  EXPECT_GE(ForwardRoomTaken(file), 400000);
  room.Release();
  EXPECT_TRUE(room.Empty());
  EXPECT_FALSE(platform::PathExists(file));
}

// A batch that asked for room message by message: the next takes as much
// at its first message, in one step rather than in many.
TEST(ForwardRoom, TheNextBatchTakesWhatTheLastOneAskedForAtOnce) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "room.tmp";
  TForwardRoom room(file);
  for (int message = 0; message < 300; ++message) ASSERT_TRUE(room.Grow(4000));
  room.Release();
  ASSERT_TRUE(room.Grow(4000));
  EXPECT_GE(ForwardRoomTaken(file), 300 * 4000);
  room.Release();
  EXPECT_FALSE(platform::PathExists(file));
}

// A settled batch passes its room on: the file stays as large, and the next
// batch keeps what it asks for in it without taking more from the disk.
TEST(ForwardRoom, ASettledBatchPassesItsRoomOnToTheNext) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "room.tmp";
  TForwardRoom room(file);
  ASSERT_TRUE(room.Grow(400000));
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  room.PassOn();
  EXPECT_TRUE(room.Empty());
  ASSERT_TRUE(room.Grow(300000));
  ASSERT_TRUE(room.Grow(100000));
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0) << file << " went with the batch";
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  EXPECT_FALSE(room.Empty());
  room.Release();
  EXPECT_FALSE(platform::PathExists(file));
}

// More than any disk has: nothing is kept, and what was kept stays.
TEST(ForwardRoom, RefusesWhatTheDiskHasNoRoomFor) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "room.tmp";
  TForwardRoom room(file);
  ASSERT_TRUE(room.Grow(1000));
  EXPECT_FALSE(room.Grow(int64_t{1} << 60));
  EXPECT_TRUE(room.Grow(1000));
  EXPECT_GE(ForwardRoomTaken(file), 2000);
}

}  // namespace
