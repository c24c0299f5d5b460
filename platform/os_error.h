#pragma once
// The system reports file-system failures with the OS/2 error codes (its logs
// and callers know 2 "File not found", 5 "Access denied" ...). Every call of
// this layer returns such a code, 0 meaning success.
#include <cstdint>
#include <string>

namespace platform {

// OS/2 error codes this layer produces.
enum OsError : int {
  kOsOk = 0,
  kOsFileNotFound = 2,
  kOsPathNotFound = 3,
  kOsTooManyOpenFiles = 4,
  kOsAccessDenied = 5,
  kOsInvalidHandle = 6,
  kOsNotEnoughMemory = 8,
  kOsNotSameDevice = 17,
  kOsGeneralFailure = 31,
  kOsSharingViolation = 32,
  kOsLockViolation = 33,
  kOsDiskFull = 39,
  kOsFileExists = 80,
  kOsInvalidParameter = 87,
  kOsFilenameTooLong = 206,
};

// Maps an errno value to the OS/2 code; 0 stays 0, unknown values give 31.
// A descriptor refused (EMFILE, ENFILE) is counted as well.
int OsErrorFromErrno(int err);

// Counts err when it is a descriptor the system refused (EMFILE, ENFILE):
// for calls that fail without giving an OS code (directory listings).
void NoteDescriptorShortage(int err);
// The descriptors refused this process so far, on any thread: work that
// must not pass over what it left undone for want of them (the scan of an
// area) compares the count before and after it.
uint64_t DescriptorShortages();

// The C library's text for an errno value, for log lines of our own.
std::string ErrnoText(int err);

}  // namespace platform
