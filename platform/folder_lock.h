#pragma once
// A folder held with flock from Acquire to Release or destruction, by
// programs that agree on it: a base kept as a folder of numbered files has
// no file of its own to lock, so the folder itself is locked. A process that
// ends, killed or not, lets go of it.
#include <string>

#include "platform/locks.h"

namespace platform {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder at `path` (found case-insensitively): 0, 33 when
  // another holder has it (kTry), else an OS code.
  int Acquire(const std::string& path, LockKind kind, LockWait wait);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
