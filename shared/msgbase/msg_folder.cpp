#include "shared/msgbase/msg_folder.h"

#include <charconv>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/planted_file.h"

namespace {

constexpr const char* kLastReadName = "lastread";

// The number a file name stands for: 1 to 8 digits before the dot. Names
// that are not all digits, or 0, are no messages.
bool NumberOfName(const std::string& name, int32_t& n) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 8) return false;
  int32_t value = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + (name[i] - '0');
  }
  if (value == 0) return false;
  n = value;
  return true;
}

}  // namespace

TMsgFolder::TMsgFolder(std::string extension, int digits)
    : extension_(std::move(extension)), digits_(digits) {}

std::string TMsgFolder::Name(int32_t n) const {
  // Formatted by hand: a walk names every file, and the general formatter
  // costs more than the rest of the name.
  char number[16];
  char* end = std::to_chars(number, number + sizeof number, n).ptr;
  const size_t length = static_cast<size_t>(end - number);
  std::string name(digits_ > 0 && static_cast<size_t>(digits_) > length ? digits_ - length : 0, '0');
  name.append(number, length).append(1, '.').append(extension_);
  return name;
}

void TMsgFolder::Clear() {
  low_.reset();
  high_.clear();
  listed_ = true;
}

void TMsgFolder::Rescan() {
  Clear();
  listed_ = false;
}

void TMsgFolder::EnsureListed() const {
  if (listed_) return;
  listed_ = true;
  for (const std::string& name : platform::ListRegularFileNames(directory_ + "*." + extension_)) {
    int32_t n = 0;
    if (NumberOfName(name, n)) Note(n);
  }
}

void TMsgFolder::Note(int32_t n) const {
  if (n < 1) return;
  if (n < kBitmapLimit) low_.set(static_cast<size_t>(n));
  else high_.insert(n);
}

void TMsgFolder::Record(int32_t n) {
  EnsureListed();
  Note(n);
}

void TMsgFolder::Forget(int32_t n) {
  EnsureListed();
  if (n < 1) return;
  if (n < kBitmapLimit) low_.reset(static_cast<size_t>(n));
  else high_.erase(n);
}

bool TMsgFolder::Exists(int32_t n) {
  if (n < 1) return false;
  if (n < kBitmapLimit) {
    EnsureListed();
    return low_.test(static_cast<size_t>(n));
  }
  return platform::PathExists(FileName(n));
}

int32_t TMsgFolder::Next(int32_t n) const {
  EnsureListed();
  for (int32_t i = n < 0 ? 1 : n + 1; i < kBitmapLimit; ++i) {
    if (low_.test(static_cast<size_t>(i))) return i;
  }
  auto next = high_.upper_bound(n);
  return next != high_.end() ? *next : 0;
}

int32_t TMsgFolder::Prev(int32_t n) const {
  EnsureListed();
  auto below = high_.lower_bound(n);
  if (below != high_.begin()) return *std::prev(below);
  for (int32_t i = n > kBitmapLimit ? kBitmapLimit - 1 : n - 1; i >= 1; --i) {
    if (low_.test(static_cast<size_t>(i))) return i;
  }
  return 0;
}

int32_t TMsgFolder::High() const {
  EnsureListed();
  if (!high_.empty()) return *high_.rbegin();
  return Prev(kBitmapLimit);
}

int32_t TMsgFolder::Low() const {
  const int32_t first = Next(0);
  return first != 0 ? first : 0x7FFFFFFF;
}

int32_t TMsgFolder::Count() const {
  EnsureListed();
  return static_cast<int32_t>(low_.count() + high_.size());
}

int32_t TMsgFolder::WriteNext(std::string_view data) {
  for (int32_t n = High() + 1; n < kNumberLimit; ++n) {
    // Whole or not at all: a message file a kill left empty would be taken
    // away by the next reader, and its number given again to a message
    // stored after, below where that reader had read. A name taken, by a
    // message or by a link another user put there, is passed over.
    const int rc = platform::CreateNewFileWhole(FileName(n), data);
    if (rc == platform::kOsFileExists) {
      Record(n);
      continue;
    }
    if (rc != platform::kOsOk) return 0;
    Record(n);
    return n;
  }
  return 0;
}

bool TMsgFolder::Erase(int32_t n) {
  const std::string name = FileName(n);
  const bool existed = platform::PathExists(name);
  const bool erased = existed && platform::RemoveFile(name) == platform::kOsOk;
  if (erased || !existed) Forget(n);
  return erased;
}

int32_t TMsgFolder::GetLastRead(uint16_t user) const {
  platform::File file;
  if (file.OpenGuarded(directory_ + kLastReadName, platform::OpenMode::kRead) != platform::kOsOk) return 0;
  const int64_t offset = 4 * static_cast<int64_t>(user);
  if (file.Size() < offset + 4) return 0;
  uint8_t word[2] = {0, 0};
  size_t got = 0;
  if (file.Seek(offset) != platform::kOsOk || file.Read(word, 2, got) != platform::kOsOk ||
      got != 2) {
    return 0;
  }
  return word[0] | word[1] << 8;
}

void TMsgFolder::SetLastRead(uint16_t user, int32_t n) const {
  platform::File file;
  if (file.OpenGuarded(directory_ + kLastReadName, platform::OpenMode::kOpenOrCreate) != platform::kOsOk) {
    fileutil::ReportPlantedFile(directory_ + kLastReadName, "geschrieben", true);
    return;
  }
  const int64_t offset = 4 * static_cast<int64_t>(user);
  const int64_t size = file.Size();
  if (size < offset) {
    const std::string zeros(static_cast<size_t>(offset - size), '\0');
    if (file.SeekToEnd() != platform::kOsOk || file.Write(zeros) != platform::kOsOk) return;
  }
  const uint16_t value = static_cast<uint16_t>(n % 65535);
  const uint8_t slot[4] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8), 0, 0};
  // A new last slot is written whole: reading wants all 4 bytes of it.
  const size_t length = size < offset + 4 ? 4 : 2;
  if (file.Seek(offset) == platform::kOsOk) file.Write(slot, length);
}

bool TMsgFolder::EraseAll() {
  bool all = true;
  for (const std::string& name : platform::ListRegularFileNames(directory_ + "*." + extension_)) {
    int32_t n = 0;
    if (NumberOfName(name, n) && platform::RemoveFile(directory_ + name) != platform::kOsOk) all = false;
  }
  const int rc = platform::RemoveFile(directory_ + kLastReadName);
  if (rc != platform::kOsOk && rc != platform::kOsFileNotFound) all = false;
  Clear();
  return all;
}
