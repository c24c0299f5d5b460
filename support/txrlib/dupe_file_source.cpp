/*
 * Serves the bytes of a duplicate-check file either from an open platform file or from a vector,
 * with the size fixed once at construction; a file whose size comes back negative is taken as
 * empty.
 */
#include "support/txrlib/dupe_file_source.h"

#include <cstring>
#include <utility>

namespace txrcrc {

DupeFileSource::DupeFileSource(platform::File file) : file_(std::move(file)) {
  size_ = file_.IsOpen() ? file_.Size() : 0;
  if (size_ < 0) size_ = 0;
}

DupeFileSource::DupeFileSource(std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)), size_(static_cast<int64_t>(bytes_.size())) {}

bool DupeFileSource::ReadAt(int64_t at, uint8_t* out, size_t count) const {
  // at is checked before the subtraction, so size_ - at never goes negative here; a read of zero
  // bytes at the very end passes.
  if (at < 0 || at > size_ || static_cast<int64_t>(count) > size_ - at) return false;
  if (!file_.IsOpen()) {
    if (count > 0) std::memcpy(out, bytes_.data() + at, count);
    return true;
  }
  size_t done = 0;
  return file_.ReadAt(at, out, count, done) == 0 && done == count;
}

}  // namespace txrcrc
