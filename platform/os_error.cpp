/*
 * Maps errno values to the OS/2 codes and keeps a process-wide count of EMFILE and ENFILE
 * failures. OsErrorFromErrno counts each shortage it maps, so callers that go through it need no
 * separate NoteDescriptorShortage call.
 */
#include "platform/os_error.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Relaxed ordering is enough: the counter guards no other memory, only grows, and readers compare
// two loads.
std::atomic<uint64_t> descriptorShortages{0};

}  // namespace

void NoteDescriptorShortage(int err) {
  if (err == EMFILE || err == ENFILE) descriptorShortages.fetch_add(1, std::memory_order_relaxed);
}

uint64_t DescriptorShortages() { return descriptorShortages.load(std::memory_order_relaxed); }

int OsErrorFromErrno(int err) {
  NoteDescriptorShortage(err);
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
  // A null result gives an empty text.
  return text ? std::string(text) : std::string();
}

}  // namespace platform
