/*
 * Opens a folder as an O_PATH descriptor for opening files in it by their bare names. Close resets
 * every field, so a failed Open leaves the handle closed with no stale path.
 */
#include "platform/folder_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/foreign_write.h"
#include "platform/os_error.h"

namespace platform {

FolderHandle::~FolderHandle() { Close(); }

void FolderHandle::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
  othersMayWrite_ = false;
}

int FolderHandle::Open(const std::string& path) {
  Close();
  if (path.empty()) return kOsPathNotFound;
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  std::string resolved = path;
  int fd = open(resolved.c_str(), kFlags);
  // The literal path is tried first; case resolution runs only when a component is missing, so an
  // exact spelling costs one open.
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    resolved = ResolvePath(path);
    fd = open(resolved.c_str(), kFlags);
  }
  if (fd < 0) return OsErrorFromErrno(errno);
  fd_ = fd;
  path_ = resolved.back() == '/' ? resolved : resolved + '/';
  const ForeignWrite::Who who = ForeignWriteOf(path_).who;
  othersMayWrite_ = who != ForeignWrite::Who::NoOne && who != ForeignWrite::Who::Missing;
  return kOsOk;
}

}  // namespace platform
