#include "platform/folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

namespace platform {

int FolderLock::Acquire(const std::string& path, LockKind kind, LockWait wait) {
  Release();
  if (path.empty()) return kOsPathNotFound;
  // flock needs a descriptor opened for reading, not a bare path handle.
  const int fd = open(ResolvePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OsErrorFromErrno(errno);
  const int rc = FlockDescriptor(fd, kind, wait);
  if (rc != kOsOk) {
    close(fd);
    return rc;
  }
  fd_ = fd;
  return kOsOk;
}

void FolderLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace platform
