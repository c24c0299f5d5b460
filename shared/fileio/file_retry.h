#pragma once
// Opens, transfers and region locks that are tried again while another
// program is in the way: an open or transfer refused with 5 (access denied)
// is repeated at once, a region lock refused with 33 (lock violation) after
// a delay (kRetryDelay milliseconds unless the caller gives its own);
// kRetryCount tries in all.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/file.h"

namespace fileutil {

inline constexpr uint16_t kRetryCount = 5;
inline constexpr uint16_t kRetryDelay = 100;  // ms
// Result of the last ResetRetry or transfer, for
// callers that log it (DosErrorText).
extern uint16_t LastIoError;

// Calls attempt up to tries times while it returns busyCode, waiting
// delayMs between two tries; returns the last result.
int RetryWhile(int busyCode, uint32_t delayMs, const std::function<int()>& attempt,
               uint16_t tries = kRetryCount);

// Opens Name in the given mode, tried again while access is denied.
bool ResetRetry(platform::File& F, const std::string& Name,
                platform::OpenMode Mode = platform::OpenMode::kReadWrite);
int BlockReadRetry(platform::File& F, void* Buf, size_t Count, size_t& Done);
int BlockWriteRetry(platform::File& F, const void* Buf, size_t Count);
// The same at Offset, without moving the file position: what the message
// bases read and write their records and batches with.
int ReadAtRetry(platform::File& F, int64_t Offset, void* Buf, size_t Count, size_t& Done);
int WriteAtRetry(platform::File& F, int64_t Offset, const void* Buf, size_t Count);
inline int WriteAtRetry(platform::File& F, int64_t Offset, std::span<const uint8_t> Data) {
  return WriteAtRetry(F, Offset, Data.data(), Data.size());
}
// Flushes what was written to the disk before the caller goes on (erasing
// the packet the data came from, for instance).
int CommitFile(platform::File& F);

// Exclusive lock of Length bytes from Offset (Length > 0): 0, 33 when
// another open file holds the region, else an OS error code.
int LockRegion(platform::File& F, int64_t Offset, int64_t Length);
int UnlockRegion(platform::File& F, int64_t Offset, int64_t Length);
int LockRegionRetry(platform::File& F, int64_t Offset, int64_t Length, uint32_t delayMs = kRetryDelay);

}  // namespace fileutil
