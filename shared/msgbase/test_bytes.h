#pragma once
// What the message-base tests share to build fixture files byte by byte and
// to look into the files a base wrote (read with tests/support/test_files.h):
// little-endian words, length-prefixed strings and dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/znlib/zndate.h"

namespace testbytes {

using Bytes = std::vector<uint8_t>;

// Appending to a fixture.
inline void Le16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A text in a field of a fixed width, the rest filled with zeros.
inline void Text(Bytes& b, const std::string& s, size_t width) {
  b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), width - s.size(), 0);
}

// Reading a file a base wrote.
inline uint16_t U16At(const Bytes& b, size_t pos) {
  return static_cast<uint16_t>(b.at(pos) | b.at(pos + 1) << 8);
}
inline uint32_t U32At(const Bytes& b, size_t pos) {
  return static_cast<uint32_t>(U16At(b, pos) | U16At(b, pos + 2) << 16);
}
// A string of a length byte and that many bytes.
inline std::string PStringAt(const Bytes& b, size_t pos) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                     b.begin() + static_cast<std::ptrdiff_t>(pos) + 1 + b.at(pos));
}

// Changing bytes in place.
inline void PutU16(Bytes& b, size_t pos, uint16_t v) {
  b.at(pos) = static_cast<uint8_t>(v & 0xFF);
  b.at(pos + 1) = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(Bytes& b, size_t pos, uint32_t v) {
  PutU16(b, pos, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(b, pos + 2, static_cast<uint16_t>(v >> 16));
}
inline void PutPString(Bytes& b, size_t pos, const std::string& s) {
  b.at(pos) = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(pos) + 1);
}

inline zndate::TDateTime16 Date(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi,
                                uint16_t s = 0) {
  zndate::TDateTime16 dt;
  dt.Year = y;
  dt.Month = mo;
  dt.Day = d;
  dt.Hour = h;
  dt.Min = mi;
  dt.Sec = s;
  return dt;
}

}  // namespace testbytes
