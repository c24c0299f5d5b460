#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

int OsErrorFromErrno(int err) {
  switch (err) {
    case 0: return kOsOk;
    case ENOENT: return kOsFileNotFound;
    case ENOTDIR:
    case ELOOP: return kOsPathNotFound;
    case EMFILE:
    case ENFILE: return kOsTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY: return kOsAccessDenied;
    case EBADF: return kOsInvalidHandle;
    case ENOMEM: return kOsNotEnoughMemory;
    case EXDEV: return kOsNotSameDevice;
    case EBUSY:
    case ETXTBSY: return kOsSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kOsDiskFull;
    case EEXIST: return kOsFileExists;
    case EINVAL: return kOsInvalidParameter;
    case ENAMETOOLONG: return kOsFilenameTooLong;
    default: return kOsGeneralFailure;
  }
}

std::string ErrnoText(int err) {
  char buf[256];
  // GNU strerror_r may return a static text instead of filling buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  return text ? std::string(text) : std::string();
}

}  // namespace platform
