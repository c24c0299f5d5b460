/*
 * Takes disk room ahead of need: it opens the file, creating it when missing, and has
 * posix_fallocate allocate its first size bytes. A negative size is refused before any file is
 * touched.
 */
#include "platform/reserve_room.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/file.h"
#include "platform/os_error.h"

namespace platform {

int ReserveRoom(const std::string& path, int64_t size) {
  if (size < 0) return kOsInvalidParameter;
  const int fd = open(ResolvePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kDefaultFileMode);
  if (fd < 0) return OsErrorFromErrno(errno);
  const int rc = posix_fallocate(fd, 0, static_cast<off_t>(size));
  close(fd);
  // posix_fallocate returns its error number instead of setting errno, so rc itself is converted.
  return rc == 0 ? kOsOk : OsErrorFromErrno(rc);
}

}  // namespace platform
