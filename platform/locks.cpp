#include "platform/locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/os_error.h"
#include "platform/temp_file.h"

namespace platform {
namespace {

int LockError(int err) {
  return (err == EWOULDBLOCK || err == EAGAIN || err == EACCES) ? kOsLockViolation
                                                                 : OsErrorFromErrno(err);
}

// True when the open descriptor still is the file named `path`.
bool StillAtPath(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int SetRegionLock(int fd, short type, int64_t offset, int64_t length, bool wait) {
  if (offset < 0 || length <= 0) return kOsInvalidParameter;
  struct flock region = {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  region.l_pid = 0;  // required for open-file-description locks
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &region);
  } while (rc != 0 && errno == EINTR && wait);
  return rc == 0 ? kOsOk : LockError(errno);
}

}  // namespace

int FlockDescriptor(int fd, LockKind kind, LockWait wait) {
  int operation = (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) |
                  (wait == LockWait::kTry ? LOCK_NB : 0);
  int rc;
  do {
    rc = flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? kOsOk : LockError(errno);
}

int UnflockDescriptor(int fd) {
  return flock(fd, LOCK_UN) == 0 ? kOsOk : OsErrorFromErrno(errno);
}

int LockRegion(int fd, int64_t offset, int64_t length, LockKind kind, LockWait wait) {
  return SetRegionLock(fd, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length,
                       wait == LockWait::kBlock);
}

int UnlockRegion(int fd, int64_t offset, int64_t length) {
  return SetRegionLock(fd, F_UNLCK, offset, length, false);
}

int FileLock::Acquire(const std::string& path, LockKind kind, LockWait wait,
                      unsigned permissions) {
  Release();
  for (;;) {
    int rc = file_.Open(path, OpenMode::kOpenOrCreate, permissions);
    // A shared lock needs no write access; flock works on read-only files too.
    if (rc == kOsAccessDenied && kind == LockKind::kShared) rc = file_.Open(path, OpenMode::kRead);
    if (rc != kOsOk) return rc;
    rc = FlockDescriptor(file_.Descriptor(), kind, wait);
    if (rc != kOsOk) {
      file_.Close();
      return rc;
    }
    if (StillAtPath(file_.Descriptor(), file_.Path())) return kOsOk;
    file_.Close();  // replaced or removed while we waited: lock the file there now
  }
}

void FileLock::Release() { file_.Close(); }

int LockFile::Create(const std::string& path, const std::string& content) {
  Release();
  if (path.empty()) return kOsPathNotFound;
  std::string target = ResolvePath(path);
  // The file is locked before it gets its name (a hard link of a locked
  // temporary file), so no other process can see it unlocked and call it stale.
  File temp;
  std::string tempPath;
  int rc = CreateTempFileBeside(target, kDefaultFileMode, temp, tempPath);
  if (rc != kOsOk) return rc;
  rc = FlockDescriptor(temp.Descriptor(), LockKind::kExclusive, LockWait::kTry);
  if (rc == kOsOk && !content.empty()) rc = temp.Write(content);
  int linkError = rc == kOsOk && link(tempPath.c_str(), target.c_str()) != 0 ? errno : 0;
  unlink(tempPath.c_str());
  if (rc != kOsOk) return rc;
  if (linkError == 0) {
    file_ = std::move(temp);
    path_ = target;
    return kOsOk;
  }
  if (linkError != EPERM && linkError != ENOTSUP && linkError != EMLINK) {
    return OsErrorFromErrno(linkError);
  }
  // A file system without hard links: create and lock at once.
  temp.Close();
  rc = file_.Open(target, OpenMode::kCreateNew);
  if (rc != kOsOk) return rc;
  rc = FlockDescriptor(file_.Descriptor(), LockKind::kExclusive, LockWait::kTry);
  if (rc == kOsOk && !content.empty()) rc = file_.Write(content);
  if (rc != kOsOk) {
    file_.Close();
    unlink(target.c_str());
    return rc;
  }
  path_ = target;
  return kOsOk;
}

int LockFile::Release() {
  if (!file_.IsOpen()) return kOsOk;
  int rc = kOsOk;
  // Remove it while still holding the lock, and only if it is still ours.
  if (StillAtPath(file_.Descriptor(), path_) && unlink(path_.c_str()) != 0) {
    rc = OsErrorFromErrno(errno);
  }
  file_.Close();
  path_.clear();
  return rc;
}

bool IsLockFileHeld(const std::string& path) {
  File file;
  if (file.Open(path, OpenMode::kRead) != kOsOk) return false;
  return FlockDescriptor(file.Descriptor(), LockKind::kExclusive, LockWait::kTry) ==
         kOsLockViolation;
}

int RemoveLockFileIfUnheld(const std::string& path, const std::string& mark) {
  File file;
  int rc = file.Open(path, OpenMode::kRead);
  if (rc == kOsFileNotFound) return kOsOk;
  if (rc != kOsOk) return rc;
  rc = FlockDescriptor(file.Descriptor(), LockKind::kExclusive, LockWait::kTry);
  if (rc != kOsOk) return rc;
  if (!mark.empty()) {
    std::string head(mark.size(), '\0');
    size_t got = 0;
    if (file.Read(head.data(), head.size(), got) != kOsOk || got != head.size() || head != mark)
      return kOsLockViolation;
  }
  // Someone may have replaced it between our open and our lock; that one is not stale.
  if (!StillAtPath(file.Descriptor(), file.Path())) return kOsLockViolation;
  return unlink(file.Path().c_str()) == 0 ? kOsOk : OsErrorFromErrno(errno);
}

int RemoveStaleLockTemps(const std::string& directory, const std::string& suffix, const std::string& mark) {
  constexpr int64_t kSecondsAnEmptyOneMayBeNew = 60;
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  int removed = 0;
  for (const FileInfo& entry : ListDirectory(dir + "*" + suffix + ".tmp??????")) {
    if (!entry.isRegular || entry.isLink) continue;
    const std::string path = dir + entry.name;
    const bool oldAndEmpty =
        entry.size == 0 && SystemTime() - entry.modifyTime > kSecondsAnEmptyOneMayBeNew;
    if (RemoveLockFileIfUnheld(path, oldAndEmpty ? "" : mark) == kOsOk) ++removed;
  }
  return removed;
}

}  // namespace platform
