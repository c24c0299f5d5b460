#pragma once
// The one encoder/decoder of binary records: little-endian fields at explicit
// offsets, never packed structs. Strings are the two stored forms of the
// system: a length byte plus N bytes zeroed behind the text ("pstring"), and
// N bytes holding a zero-terminated text ("zstring").
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bytes {

// Reads fields from a byte range. Every read is bounds-checked: reading past
// the end yields zero/empty values and clears ok(), so a short or corrupt
// record can never make the caller read outside its buffer.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit Reader(const std::vector<uint8_t>& v) : Reader(v.data(), v.size()) {}
  explicit Reader(std::string_view s)
      : Reader(reinterpret_cast<const uint8_t*>(s.data()), s.size()) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  void seek(size_t pos) {
    if (pos > size_) { ok_ = false; pos_ = size_; } else pos_ = pos;
  }
  void skip(size_t n) { seek(pos_ + n); }

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // Length byte plus `capacity` bytes; a length above the capacity is cut.
  std::string pstring(size_t capacity) {
    size_t len = u8();
    std::string s = raw(capacity);
    if (len > s.size()) len = s.size();
    s.resize(len);
    return s;
  }
  // `width` bytes holding a text up to the first zero byte.
  std::string zstring(size_t width) {
    std::string s = raw(width);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
  // Zero-terminated text of unknown length, at most `limit` bytes.
  std::string cstring(size_t limit) {
    std::string s;
    while (pos_ < size_ && s.size() < limit) {
      char c = static_cast<char>(data_[pos_++]);
      if (c == '\0') return s;
      s.push_back(c);
    }
    if (pos_ < size_ && data_[pos_] == 0) ++pos_;
    return s;
  }
  std::string raw(size_t n) {
    if (n > remaining()) { ok_ = false; n = remaining(); }
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  uint64_t take(size_t n) {
    if (n > remaining()) { ok_ = false; pos_ = size_; return 0; }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends fields to a growing byte vector, or overwrites at a position.
class Writer {
 public:
  Writer() = default;
  explicit Writer(size_t reserve) { buf_.reserve(reserve); }

  const std::vector<uint8_t>& data() const { return buf_; }
  std::vector<uint8_t> release() { return std::move(buf_); }
  size_t size() const { return buf_.size(); }
  // Empty again, keeping the memory for the next record.
  void clear() { buf_.clear(); }

  void u8(uint8_t v) { put(v, 1); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void i16(int16_t v) { put(static_cast<uint16_t>(v), 2); }
  void i32(int32_t v) { put(static_cast<uint32_t>(v), 4); }

  void pstring(std::string_view s, size_t capacity) {
    size_t len = s.size() < capacity ? s.size() : capacity;
    if (len > 255) len = 255;
    buf_.reserve(buf_.size() + 1 + capacity);
    u8(static_cast<uint8_t>(len));
    raw(s.substr(0, len));
    zeros(capacity - len);
  }
  // Text in `width` bytes, zero-padded; at most width-1 characters so the
  // field always ends in a zero byte.
  void zstring(std::string_view s, size_t width) {
    if (width == 0) return;
    size_t len = s.size() < width - 1 ? s.size() : width - 1;
    raw(s.substr(0, len));
    zeros(width - len);
  }
  void cstring(std::string_view s) { raw(s); u8(0); }
  // Copied as bytes, whole, not char by char.
  void raw(std::string_view s) { raw(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  void raw(const uint8_t* p, size_t n) { buf_.insert(buf_.end(), p, p + n); }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }

  // Overwrite a field already written (e.g. a count known only at the end).
  void patch_u16(size_t pos, uint16_t v) { buf_[pos] = v & 0xFF; buf_[pos + 1] = v >> 8; }
  void patch_u32(size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_[pos + i] = (v >> (8 * i)) & 0xFF;
  }

 private:
  void put(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> buf_;
};

}  // namespace bytes
