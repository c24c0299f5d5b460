#pragma once
// Locks between processes. Whole-file locks are flock(2); message-base region
// locks are open-file-description locks (F_OFD_SETLK), which belong to the open
// file and not to the process, so two bases in one program do not share them.
// Busy locks report 33 (lock violation), as the system expects.
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace platform {

enum class LockKind { kShared, kExclusive };
enum class LockWait { kTry, kBlock };

// flock on an open descriptor: 0, 33 when another holder has it (kTry), else an OS code.
int FlockDescriptor(int fd, LockKind kind, LockWait wait);
// Drops the flock of a descriptor.
int UnflockDescriptor(int fd);

// Locks `length` bytes from `offset` of an open descriptor (length > 0):
// 0, 33 when another open file holds a conflicting lock (kTry), else an OS code.
int LockRegion(int fd, int64_t offset, int64_t length, LockKind kind, LockWait wait);
int UnlockRegion(int fd, int64_t offset, int64_t length);

// A file held with flock from Acquire to Release or destruction. Stores are
// replaced by renaming a new file over them, so a lock won on a file that was
// replaced meanwhile is taken again on the file now at the path.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens `path` (created empty when missing) and locks it: 0, 33 when busy (kTry), else an OS code.
  int Acquire(const std::string& path, LockKind kind, LockWait wait,
              unsigned permissions = kDefaultFileMode);
  void Release();
  bool IsHeld() const { return file_.IsOpen(); }
  // The locked file, for reading it through the same descriptor.
  File& LockedFile() { return file_; }

 private:
  File file_;
};

// The run's lock file: it exists only while a process holds it with flock, so a
// file left behind by a killed run can be told from a live one.
class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Creates the file at `path` already locked and holding `content`: 0, 80
  // when it exists, else an OS code.
  int Create(const std::string& path, const std::string& content = "");
  // Removes the file and drops the lock.
  int Release();
  bool IsHeld() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }

 private:
  File file_;
  std::string path_;
};

// True when the lock file at `path` exists and a live process holds its flock.
bool IsLockFileHeld(const std::string& path);
// Removes the lock file at `path` unless a process holds it:
// 0 when removed or absent, 33 when held, else an OS code. With a `mark`,
// only a file whose content starts with it is removed (33 for another's).
int RemoveLockFileIfUnheld(const std::string& path, const std::string& mark = "");
// LockFile::Create makes its file under a temporary name first; a run killed
// in between leaves "<name><suffix>.tmpXXXXXX" behind. Removes those in
// `directory` that no process holds and that start with `mark`, or are
// empty and older than a minute (a live run fills its own at once). The
// number removed.
int RemoveStaleLockTemps(const std::string& directory, const std::string& suffix, const std::string& mark);

}  // namespace platform
