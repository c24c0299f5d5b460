/*
 * Rewrites a file's start with new content and cuts the file behind it without allocating a copy.
 * The steps are: open for writing, check that the data fits, pwrite in a loop, fsync, ftruncate,
 * fsync again, close. The first error is returned and later steps are skipped, but the descriptor
 * is always closed.
 */
#include "platform/shrink_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

namespace platform {

int ShrinkFileInPlace(const std::string& path, std::string_view data) {
  const int fd = open(ResolvePath(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return OsErrorFromErrno(errno);
  int rc = kOsOk;
  struct stat st;
  if (fstat(fd, &st) != 0) rc = OsErrorFromErrno(errno);
  else if (static_cast<uint64_t>(st.st_size) < data.size()) rc = kOsInvalidParameter;
  // pwrite at offset done may write less than asked, so the loop resumes where it stopped. It
  // retries on EINTR and turns a write of 0 bytes into kOsGeneralFailure, so it cannot loop
  // forever.
  for (size_t done = 0; rc == kOsOk && done < data.size();) {
    const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) rc = n < 0 ? OsErrorFromErrno(errno) : kOsGeneralFailure;
    else done += static_cast<size_t>(n);
  }
  // The new content is on the disk before the old bytes behind it go.
  if (rc == kOsOk && fsync(fd) != 0) rc = OsErrorFromErrno(errno);
  if (rc == kOsOk && ftruncate(fd, static_cast<off_t>(data.size())) != 0) rc = OsErrorFromErrno(errno);
  // The second fsync makes the truncation itself durable before 0 is returned.
  if (rc == kOsOk && fsync(fd) != 0) rc = OsErrorFromErrno(errno);
  // A failing close counts only when nothing failed before it.
  if (close(fd) != 0 && rc == kOsOk) rc = OsErrorFromErrno(errno);
  return rc;
}

}  // namespace platform
