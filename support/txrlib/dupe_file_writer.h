#pragma once
// Writes a duplicate-check file "txrdupe.txr" piece by piece into a sink,
// through a buffer of bounded size, so a large store is written without
// its whole image in memory. The layout is described in dupe_file.cpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/txrlib/dupe_store.h"

namespace txrcrc {

class DupeFileWriter {
 public:
  // Takes the next bytes of the file: 0 or an OS error code.
  using Sink = std::function<int(const uint8_t* data, size_t size)>;

  explicit DupeFileWriter(Sink sink);

  // The header.
  void Begin();
  // An area's record; its `block_count` blocks follow (Block or Raw).
  void Area(int32_t area_crc, int32_t hit_count, int32_t block_count);
  void Block(const DupeBlock& block);
  // Bytes already in the file's layout (blocks copied from another file).
  void Raw(const uint8_t* data, size_t size);
  // The end record and the trailer, then everything goes to the sink.
  // 0, or the first error of the sink (nothing more went to it after that).
  int End();

 private:
  void Flush();
  // `size` bytes at the end of the buffer to fill, flushing it first when full.
  uint8_t* Room(size_t size);

  Sink sink_;
  std::vector<uint8_t> buffer_;
  int error_ = 0;
};

}  // namespace txrcrc
