#include "support/txrlib/dupe_file_writer.h"

#include <utility>

#include "support/txrlib/dupe_file.h"

namespace txrcrc {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

DupeFileWriter::DupeFileWriter(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferBytes); }

void DupeFileWriter::Flush() {
  if (error_ == 0 && !buffer_.empty()) error_ = sink_(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void DupeFileWriter::Put(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) buffer_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void DupeFileWriter::Begin() {
  const std::vector<uint8_t> frame = DupeFileFrame();
  Raw(frame.data(), frame.size());
}

void DupeFileWriter::Area(int32_t area_crc, int32_t hit_count, int32_t block_count) {
  if (buffer_.size() + kDupeAreaRecordBytes > kBufferBytes) Flush();
  Put(area_crc);
  Put(hit_count);
  Put(block_count);
}

void DupeFileWriter::Block(const DupeBlock& block) {
  if (buffer_.size() + kDupeBlockBytes > kBufferBytes) Flush();
  Put(block.Count);
  Put(block.Date);
  for (int32_t crc : block.Crcs) Put(crc);
}

void DupeFileWriter::Raw(const uint8_t* data, size_t size) {
  if (buffer_.size() + size > kBufferBytes) Flush();
  if (size >= kBufferBytes) {
    if (error_ == 0) error_ = sink_(data, size);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

int DupeFileWriter::End() {
  Area(0, 0, 0);
  Begin();
  Flush();
  return error_;
}

}  // namespace txrcrc
