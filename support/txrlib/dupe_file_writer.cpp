/*
 * Gathers the pieces of a duplicate-check file in a buffer of at most 64 KB and hands the buffer
 * to the sink whenever the next piece would overflow it. Once the sink returns an error, later
 * flushes drop their bytes, and End returns that first code.
 */
#include "support/txrlib/dupe_file_writer.h"

#include <utility>

#include "support/txrlib/dupe_file.h"

namespace txrcrc {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

void PutLong(uint8_t*& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

DupeFileWriter::DupeFileWriter(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferBytes); }

void DupeFileWriter::Flush() {
  if (error_ == 0 && !buffer_.empty()) error_ = sink_(buffer_.data(), buffer_.size());
  buffer_.clear();
}

uint8_t* DupeFileWriter::Room(size_t size) {
  // Records are 12 or 68 bytes, so flushing first keeps the buffer within the 64 KB reserved for
  // it.
  if (buffer_.size() + size > kBufferBytes) Flush();
  const size_t at = buffer_.size();
  buffer_.resize(at + size);
  return buffer_.data() + at;
}

void DupeFileWriter::Begin() {
  const std::vector<uint8_t> frame = DupeFileFrame();
  Raw(frame.data(), frame.size());
}

void DupeFileWriter::Area(int32_t area_crc, int32_t hit_count, int32_t block_count) {
  uint8_t* out = Room(kDupeAreaRecordBytes);
  for (int32_t value : {area_crc, hit_count, block_count}) PutLong(out, value);
}

void DupeFileWriter::Block(const DupeBlock& block) {
  uint8_t* out = Room(kDupeBlockBytes);
  PutLong(out, block.Count);
  PutLong(out, block.Date);
  for (int32_t crc : block.Crcs) PutLong(out, crc);
}

void DupeFileWriter::Raw(const uint8_t* data, size_t size) {
  if (buffer_.size() + size > kBufferBytes) Flush();
  // A piece of 64 KB or more goes past the buffer, which was flushed just above, so the sink still
  // gets the bytes in file order.
  if (size >= kBufferBytes) {
    if (error_ == 0) error_ = sink_(data, size);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

int DupeFileWriter::End() {
  // An area record of zeros ends the areas, and Begin then writes the header again as the trailer.
  Area(0, 0, 0);
  Begin();
  Flush();
  return error_;
}

}  // namespace txrcrc
