/*
 * Tests for the locks layer that put the second holder in a forked child process. LockingChild
 * forks; the child takes its lock and writes 'L' or 'F' on the ready pipe, then blocks reading the
 * release pipe until the parent closes its end. Finish closes that end and reaps the child, and
 * ending the child drops whatever it held. Holds must come before Finish, because Finish closes
 * the ready pipe.
 */
#include "platform/locks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

// A second process that takes a lock, reports "held" through a pipe and keeps
// it until told to end (or ends at once, leaving what it held behind).
class LockingChild {
 public:
  explicit LockingChild(const std::function<int()>& takeLock) {
    // When either pipe fails, pid_ stays -1, so Holds reports false and Finish does nothing.
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    // Each side closes the pipe ends it does not use, so the child's read on release_ sees end of
    // file once the parent closes release_[1].
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      char status = takeLock() == 0 ? 'L' : 'F';
      if (write(ready_[1], &status, 1) != 1) _exit(2);
      char ignored;
      // Loops until read returns 0 (the parent closed its end) or fails.
      while (read(release_[0], &ignored, 1) > 0) {
      }
      // _exit skips static destructors, so a static LockFile taken in takeLock is left in place as
      // after a killed run; its flock goes only because the process ends.
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
  }
  ~LockingChild() { Finish(); }

  // True when the child reports that it holds its lock.
  bool Holds() {
    char status = 0;
    // Blocks until the child writes its status; 'F', or a child that ended without writing (read
    // gives 0), yields false.
    return pid_ > 0 && read(ready_[0], &status, 1) == 1 && status == 'L';
  }
  // Lets the child end and waits for it.
  void Finish() {
    if (pid_ <= 0) return;
    // Closing the write end makes the child's read return 0 and the child exit; waitpid ensures
    // its descriptors and locks are gone before Finish returns.
    close(release_[1]);
    close(ready_[0]);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
};

TEST(FileLock, HeldBySecondProcessIsBusyUntilItEnds) {
  ScratchDirForTests dir;
  std::string store = dir / "txrdupe.txr";
  LockingChild child([&] {
    static FileLock lock;  // kept until the child process ends
    return lock.Acquire(store, LockKind::kExclusive, LockWait::kBlock);
  });
  ASSERT_TRUE(child.Holds());

  FileLock mine;
  // The differently cased name is expected to reach the same locked file.
  EXPECT_EQ(mine.Acquire(dir / "TXRDUPE.TXR", LockKind::kExclusive, LockWait::kTry),
            kOsLockViolation);
  EXPECT_EQ(mine.Acquire(store, LockKind::kShared, LockWait::kTry), kOsLockViolation);
  // A failed Acquire closes the file again, so nothing is held.
  EXPECT_FALSE(mine.IsHeld());
  child.Finish();
  // The child was reaped by Finish, so its flock is gone.
  EXPECT_EQ(mine.Acquire(store, LockKind::kExclusive, LockWait::kTry), 0);
  EXPECT_TRUE(mine.IsHeld());
}

TEST(FileLock, SharedLocksCoexist) {
  ScratchDirForTests dir;
  // Each FileLock opens the file on its own, so an exclusive try fails while either shared lock
  // remains.
  FileLock first, second, writer;
  ASSERT_EQ(first.Acquire(dir / "f", LockKind::kShared, LockWait::kTry), 0);
  EXPECT_EQ(second.Acquire(dir / "f", LockKind::kShared, LockWait::kTry), 0);
  EXPECT_EQ(writer.Acquire(dir / "f", LockKind::kExclusive, LockWait::kTry), kOsLockViolation);
  first.Release();
  second.Release();
  EXPECT_EQ(writer.Acquire(dir / "f", LockKind::kExclusive, LockWait::kTry), 0);
}

TEST(FileLock, WaiterReadsTheStoreWrittenBackByTheHolder) {
  ScratchDirForTests dir;
  std::string store = dir / "store.txr";
  ASSERT_EQ(WriteWholeFile(store, "old"), 0);
  FileLock holder;
  ASSERT_EQ(holder.Acquire(store, LockKind::kExclusive, LockWait::kTry), 0);

  int seen[2];
  ASSERT_EQ(pipe(seen), 0);
  pid_t pid = fork();
  if (pid == 0) {
    holder.Release();  // the inherited descriptor would share the parent's lock
    FileLock waiter;
    std::string content;
    // The waiter blocks on whichever file it opened until the parent releases; StillAtPath then
    // finds a replaced file and Acquire locks the one now at the path, so it reads "new" rather
    // than "old".
    if (waiter.Acquire(store, LockKind::kExclusive, LockWait::kBlock) != 0 ||
        waiter.LockedFile().ReadRest(content) != 0) {
      _exit(1);
    }
    _exit(write(seen[1], content.data(), content.size()) == 3 ? 0 : 1);
  }
  close(seen[1]);
  // The holder writes back by replacing the file, then lets go.
  ASSERT_EQ(ReplaceFileAtomically(store, "new"), 0);
  holder.Release();
  char content[4] = {};
  // The parent closed its write end, so a child that ends without writing makes this read return 0
  // instead of hanging.
  EXPECT_EQ(read(seen[0], content, 3), 3);
  EXPECT_STREQ(content, "new");
  close(seen[0]);
  int status;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RegionLock, HeldBySecondProcessCoversOnlyItsBytes) {
  ScratchDirForTests dir;
  std::string jhr = dir / "area.jhr";
  ASSERT_EQ(WriteWholeFile(jhr, "JAM\0header"), 0);
  LockingChild child([&] {
    static File file;
    if (file.Open(jhr, OpenMode::kReadWrite) != 0) return -1;
    return LockRegion(file.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kBlock);
  });
  ASSERT_TRUE(child.Holds());

  File mine;
  ASSERT_EQ(mine.Open(jhr, OpenMode::kReadWrite), 0);
  EXPECT_EQ(LockRegion(mine.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kTry),
            kOsLockViolation);
  EXPECT_EQ(LockRegion(mine.Descriptor(), 0, 1, LockKind::kShared, LockWait::kTry),
            kOsLockViolation);
  // Bytes 1 to 4 do not overlap the child's byte 0, so this lock is granted.
  EXPECT_EQ(LockRegion(mine.Descriptor(), 1, 4, LockKind::kExclusive, LockWait::kTry), 0);
  EXPECT_EQ(UnlockRegion(mine.Descriptor(), 1, 4), 0);
  child.Finish();
  EXPECT_EQ(LockRegion(mine.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kTry), 0);
  // A zero length is rejected before fcntl, where it would otherwise mean up to the end of the
  // file.
  EXPECT_EQ(LockRegion(mine.Descriptor(), 0, 0, LockKind::kExclusive, LockWait::kTry),
            kOsInvalidParameter);
}

TEST(RegionLock, TwoOpenFilesOfOneProcessExcludeEachOther) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "b.jhr", "JAM"), 0);
  File first, second;
  ASSERT_EQ(first.Open(dir / "b.jhr", OpenMode::kReadWrite), 0);
  ASSERT_EQ(second.Open(dir / "b.jhr", OpenMode::kReadWrite), 0);
  ASSERT_EQ(LockRegion(first.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kTry), 0);
  // Open-file-description locks conflict between two opens of one process, unlike classic
  // process-owned record locks.
  EXPECT_EQ(LockRegion(second.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kTry),
            kOsLockViolation);
  first.Close();  // closing drops its locks
  EXPECT_EQ(LockRegion(second.Descriptor(), 0, 1, LockKind::kExclusive, LockWait::kTry), 0);
}

TEST(LockFile, ExistsOnlyOnceAndIsRemovedOnRelease) {
  ScratchDirForTests dir;
  std::string bsy = dir / "tavrix.bsy";
  LockFile lock;
  ASSERT_EQ(lock.Create(bsy), 0);
  EXPECT_TRUE(PathExists(bsy));
  // Create with no content writes nothing, so the file stays empty.
  EXPECT_EQ(FileSize(bsy), 0);
  EXPECT_TRUE(IsLockFileHeld(dir / "TAVRIX.BSY"));
  // The try-lock inside RemoveLockFileIfUnheld fails, so the held file is not removed.
  EXPECT_EQ(RemoveLockFileIfUnheld(bsy), kOsLockViolation);

  LockFile other;
  // link onto an existing name fails with EEXIST, which maps to 80.
  EXPECT_EQ(other.Create(dir / "TAVRIX.BSY"), kOsFileExists);
  EXPECT_FALSE(other.IsHeld());

  EXPECT_EQ(lock.Release(), 0);
  EXPECT_FALSE(PathExists(bsy));
  EXPECT_FALSE(IsLockFileHeld(bsy));
  EXPECT_EQ(RemoveLockFileIfUnheld(bsy), 0);
  // No temporary file is left behind.
  EXPECT_TRUE(ListDirectory(dir / "*").empty());
}

TEST(LockFile, OneLeftByAKilledRunIsNotHeldAndCanBeRemoved) {
  ScratchDirForTests dir;
  std::string bsy = dir / "tavrix.bsy";
  LockingChild child([&] {
    static LockFile lock;
    return lock.Create(bsy);
  });
  ASSERT_TRUE(child.Holds());
  EXPECT_TRUE(IsLockFileHeld(bsy));
  EXPECT_EQ(RemoveLockFileIfUnheld(bsy), kOsLockViolation);
  child.Finish();  // ends without releasing, like a killed run

  EXPECT_TRUE(PathExists(bsy));
  // The ended process dropped the flock, so the try-lock in IsLockFileHeld succeeds.
  EXPECT_FALSE(IsLockFileHeld(bsy));
  EXPECT_EQ(RemoveLockFileIfUnheld(bsy), 0);
  EXPECT_FALSE(PathExists(bsy));
  LockFile next;
  EXPECT_EQ(next.Create(bsy), 0);
}

}  // namespace
}  // namespace platform
