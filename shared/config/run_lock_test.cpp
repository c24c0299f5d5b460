/*
 * Checks the run lock against a scratch home: a held lock refuses a second taker and keeps its
 * file, while a file that no process holds is removed on one refused call and taken on the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/config/scratch_home_for_tests.h"
#include "shared/config/run_lock.h"

namespace {

using RunLock = ScratchHomeTest;

TEST_F(RunLock, TakenWhenFreeRefusedWhileHeld) {
  const std::string path = home_ + "tavrix.bsy";
  platform::LockFile first;
  ASSERT_TRUE(TakeRunLock(first, path));
  EXPECT_TRUE(first.IsHeld());

  platform::LockFile second;
  EXPECT_FALSE(TakeRunLock(second, path));
  EXPECT_FALSE(second.IsHeld());
  EXPECT_TRUE(std::filesystem::exists(path));  // the holder's file stays

  first.Release();
  EXPECT_TRUE(TakeRunLock(second, path));
}

TEST_F(RunLock, AStaleFileIsRemovedAndTheNextRunTakesTheLock) {
  Write("tavrix.bsy", "");  // left by a killed run: no process holds it
  platform::LockFile lock;
  EXPECT_FALSE(TakeRunLock(lock, home_ + "tavrix.bsy"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.bsy"));
  // Only the second call takes the lock; the call that removed the stale file still returned
  // false.
  EXPECT_TRUE(TakeRunLock(lock, home_ + "tavrix.bsy"));
}

}  // namespace
