/*
 * Repeats file operations while the platform reports a busy code, with RetryWhile as the only
 * loop. Opens, transfers and positioned transfers retry at once on kOsAccessDenied and store their
 * last result in the shared LastIoError, so a caller can log the code after a failure. Region
 * locks check the handle and range before the platform call and try without waiting;
 * LockRegionRetry repeats them with a delay on kOsLockViolation. The lock functions and CommitFile
 * leave LastIoError untouched.
 */
#include "shared/fileio/file_retry.h"

#include "platform/clock.h"
#include "platform/locks.h"
#include "platform/os_error.h"

namespace fileutil {

// Shared by the open and transfer wrappers. Each call overwrites it, so it holds only the latest
// result.
uint16_t LastIoError = 0;

int RetryWhile(int busyCode, uint32_t delayMs, const std::function<int()>& attempt, uint16_t tries) {
  int result = attempt();
  // tried counts the calls already made, so tries 5 gives at most 5 calls and 4 waits. A tries of
  // 0 or 1 still makes the first call.
  for (int tried = 1; result == busyCode && tried < tries; ++tried) {
    // The wait comes only between two attempts, never after the last one.
    if (delayMs > 0) platform::SleepMilliseconds(delayMs);
    result = attempt();
  }
  return result;
}

bool ResetRetry(platform::File& F, const std::string& Name, platform::OpenMode Mode) {
  // With delay 0, a denied open is repeated immediately.
  const int result = RetryWhile(platform::kOsAccessDenied, 0, [&] { return F.Open(Name, Mode); });
  LastIoError = static_cast<uint16_t>(result);
  return result == platform::kOsOk;
}

int BlockReadRetry(platform::File& F, void* Buf, size_t Count, size_t& Done) {
  const int result = RetryWhile(platform::kOsAccessDenied, 0, [&] { return F.Read(Buf, Count, Done); });
  LastIoError = static_cast<uint16_t>(result);
  return result;
}

int BlockWriteRetry(platform::File& F, const void* Buf, size_t Count) {
  const int result = RetryWhile(platform::kOsAccessDenied, 0, [&] { return F.Write(Buf, Count); });
  LastIoError = static_cast<uint16_t>(result);
  return result;
}

// Offset goes to ReadAt, so the file's current position is neither used nor moved, as the tests
// check.
int ReadAtRetry(platform::File& F, int64_t Offset, void* Buf, size_t Count, size_t& Done) {
  const int result =
      RetryWhile(platform::kOsAccessDenied, 0, [&] { return F.ReadAt(Offset, Buf, Count, Done); });
  LastIoError = static_cast<uint16_t>(result);
  return result;
}

int WriteAtRetry(platform::File& F, int64_t Offset, const void* Buf, size_t Count) {
  const int result =
      RetryWhile(platform::kOsAccessDenied, 0, [&] { return F.WriteAt(Offset, Buf, Count); });
  LastIoError = static_cast<uint16_t>(result);
  return result;
}

int CommitFile(platform::File& F) { return F.Sync(); }

int LockRegion(platform::File& F, int64_t Offset, int64_t Length) {
  if (!F.IsOpen()) return platform::kOsInvalidHandle;
  // Zero or negative lengths and negative offsets are refused before the platform is called.
  if (Length <= 0 || Offset < 0) return platform::kOsInvalidParameter;
  // kTry makes a held region fail at once instead of blocking; any waiting is done by
  // LockRegionRetry.
  return platform::LockRegion(F.Descriptor(), Offset, Length, platform::LockKind::kExclusive,
                              platform::LockWait::kTry);
}

int UnlockRegion(platform::File& F, int64_t Offset, int64_t Length) {
  if (!F.IsOpen()) return platform::kOsInvalidHandle;
  if (Length <= 0 || Offset < 0) return platform::kOsInvalidParameter;
  return platform::UnlockRegion(F.Descriptor(), Offset, Length);
}

int LockRegionRetry(platform::File& F, int64_t Offset, int64_t Length, uint32_t delayMs) {
  return RetryWhile(platform::kOsLockViolation, delayMs,
                    [&] { return LockRegion(F, Offset, Length); });
}

}  // namespace fileutil
