#include "shared/msgbase/file_mark.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/file.h"
#include "platform/os_error.h"

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

uint64_t Word(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

uint64_t Mix(uint64_t acc, uint64_t word) { return std::rotl(acc + word * kPrime2, 31) * kPrime1; }

// A hash of bytes that takes 32 of them at a time in four lanes, which the
// processor works on side by side: every message a scan sends is hashed
// when it is read and again before its mark, and a hash that takes the
// bytes one word after the other costs several times as long.
uint64_t HashBytes(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  for (; left >= 32; p += 32, left -= 32)
    for (int i = 0; i < 4; ++i) lanes[i] = Mix(lanes[i], Word(p + 8 * i));
  uint64_t hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
                  std::rotl(lanes[3], 18) + bytes.size();
  for (; left >= 8; p += 8, left -= 8) hash = std::rotl(hash ^ Mix(0, Word(p)), 27) * kPrime1 + kPrime3;
  for (; left > 0; ++p, --left) hash = std::rotl(hash ^ (static_cast<uint8_t>(*p) * kPrime3), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}

// A hash of the bytes between the unchecked ranges. It is only ever
// compared within the run that made it.
std::size_t HashOutside(std::string_view bytes, std::span<const TFileMark::TByteRange> unchecked) {
  std::size_t hash = 0;
  std::size_t from = 0;
  auto add = [&](std::size_t to) {
    if (to > from) hash = hash * 31 + HashBytes(bytes.substr(from, to - from));
  };
  for (const TFileMark::TByteRange& range : unchecked) {
    if (range.offset >= bytes.size()) break;
    add(range.offset);
    from = std::max(from, range.offset + range.length);
  }
  add(bytes.size());
  return hash;
}

}  // namespace

TFileMark::TReadContent TFileMark::TReadContent::Of(std::string_view bytes, bool wholeFile,
                                                    std::span<const TByteRange> unchecked) {
  return {bytes.size(), wholeFile, HashOutside(bytes, unchecked), unchecked};
}

bool TFileMark::TReadContent::Matches(std::string_view bytes) const {
  // A file read whole must not have grown; of a larger one only the part
  // that was read (and sent) counts.
  if (bytes.size() < length || (wholeFile && bytes.size() != length)) return false;
  return HashOutside(bytes.substr(0, length), unchecked) == hash;
}

int TFileMark::Write() {
  int rc = handle.IsOpen() ? platform::kOsOk : handle.OpenGuarded(path, platform::OpenMode::kReadWrite);
  if (rc == platform::kOsOk && read) {
    // One byte more than was read tells whether the file grew: asked in one
    // call, since a second one only to find the end costs as much again.
    std::string now(read->length + 1, '\0');
    size_t got = 0;
    rc = handle.ReadRegularAt(0, now.data(), now.size(), got);
    if (rc == platform::kOsOk && !read->Matches(std::string_view(now).substr(0, got))) {
      handle.Close();
      return kChangedSinceRead;
    }
  }
  if (rc == platform::kOsOk) rc = handle.WriteAt(offset, bytes.data(), bytes.size());
  const int closed = handle.Close();
  return rc != platform::kOsOk ? rc : closed;
}
