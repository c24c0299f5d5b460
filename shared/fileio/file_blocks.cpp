/*
 * Wraps one positioned read, one positioned write or one zero-fill of a named file into a single
 * call each. Every function opens a platform::File, positions it, transfers the data and closes it
 * through CloseKeepingFirstError, so the file stays open only for the call. The Start variants
 * pass offset 0 to the Block functions. Results are the platform's OS codes, with kOsOk on
 * success.
 */
#include "shared/fileio/file_blocks.h"

#include <algorithm>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"

namespace fileutil {
namespace {

// Size of each zero write in ExtendFile. For example, growing an empty file to 20000 bytes takes
// writes of 8000, 8000 and 4000.
constexpr int64_t kExtendBlockSize = 8000;

// The first failure wins; a failing close still counts when all else went well.
int CloseKeepingFirstError(platform::File& file, int result) {
  const int closed = file.Close();
  return result != platform::kOsOk ? result : closed;
}

}  // namespace

int ReadFileBlock(const std::string& Name, void* Buf, uint16_t Count, int32_t Offset, size_t* Done) {
  if (Done != nullptr) *Done = 0;
  // Checked before Open so that a missing file reports kOsFileNotFound itself.
  if (!platform::PathExists(Name)) return platform::kOsFileNotFound;
  platform::File file;
  int result = file.Open(Name, platform::OpenMode::kRead);
  if (result != platform::kOsOk) return result;
  result = file.Seek(Offset);
  size_t done = 0;
  if (result == platform::kOsOk) result = file.Read(Buf, Count, done);
  // Done is set even after a failed seek or read, from the count left in done, which is 0 when
  // Read was never reached.
  if (Done != nullptr) *Done = done;
  return CloseKeepingFirstError(file, result);
}

int ReadFileStart(const std::string& Name, void* Buf, uint16_t Count, size_t* Done) {
  return ReadFileBlock(Name, Buf, Count, 0, Done);
}

int WriteFileBlock(const std::string& Name, const void* Buf, uint16_t Count, int32_t Offset) {
  platform::File file;
  int result = file.Open(Name, platform::OpenMode::kOpenOrCreate);
  if (result != platform::kOsOk) return result;
  result = file.Seek(Offset);
  // A count of 0 skips Write, but the file is still opened (created when missing) and positioned.
  if (result == platform::kOsOk && Count != 0) result = file.Write(Buf, Count);
  return CloseKeepingFirstError(file, result);
}

int WriteFileStart(const std::string& Name, const void* Buf, uint16_t Count) {
  return WriteFileBlock(Name, Buf, Count, 0);
}

int ExtendFile(const std::string& Name, int32_t Size) {
  platform::File file;
  int result = file.Open(Name, platform::OpenMode::kOpenOrCreate);
  if (result != platform::kOsOk) return result;
  result = file.SeekToEnd();
  const std::vector<char> zeros(kExtendBlockSize, 0);
  int64_t length = file.Size();
  // A negative size stops the loop before any write.
  if (length < 0) result = platform::kOsGeneralFailure;
  // A file already Size bytes or longer never enters the loop and is left unchanged.
  while (result == platform::kOsOk && length < Size) {
    const int64_t block = std::min<int64_t>(Size - length, kExtendBlockSize);
    result = file.Write(zeros.data(), static_cast<size_t>(block));
    length += block;
  }
  return CloseKeepingFirstError(file, result);
}

}  // namespace fileutil
