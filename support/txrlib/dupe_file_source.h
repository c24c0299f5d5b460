#pragma once
// Where the bytes of a duplicate-check file are read from: the file itself,
// read at offsets as they are needed, so a large store need not be held in
// memory, or bytes already in memory. Reads at offsets change nothing in
// the source, so two threads may read at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace txrcrc {

class DupeFileSource {
 public:
  // The file as it is now; its size is taken once.
  explicit DupeFileSource(platform::File file);
  explicit DupeFileSource(std::vector<uint8_t> bytes);

  int64_t Size() const { return size_; }
  // Reads exactly `count` bytes at `at`: false when the source holds fewer
  // there or cannot be read.
  bool ReadAt(int64_t at, uint8_t* out, size_t count) const;

 private:
  // Only read at offsets, which leaves its position alone.
  mutable platform::File file_;
  std::vector<uint8_t> bytes_;
  int64_t size_ = 0;
};

}  // namespace txrcrc
