#pragma once
// One record of a bulletin-board program's area file, held as its bytes.
// The exporters change only the fields they own; every other byte keeps
// what the file held. Fields are read and written little-endian at their
// offsets through the byte codec; a field outside the record reads as zero
// and is not written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TBoardRecord {
 public:
  explicit TBoardRecord(size_t size) : Bytes(size, 0) {}

  std::vector<uint8_t> Bytes;

  size_t Size() const { return Bytes.size(); }
  void Clear() { Bytes.assign(Bytes.size(), 0); }
  bool IsEmpty() const;

  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  // Length byte plus capacity bytes.
  std::string PString(size_t offset, size_t capacity) const;
  // Zero-terminated text in width bytes.
  std::string ZString(size_t offset, size_t width) const;
  TNodeAddr Addr(size_t offset) const;

  void SetU8(size_t offset, uint8_t value);
  void SetU16(size_t offset, uint16_t value);
  void SetU32(size_t offset, uint32_t value);
  // Cut to the capacity, zeroed behind the text.
  void SetPString(size_t offset, size_t capacity, std::string_view text);
  // At most width-1 characters, zeroed up to width.
  void SetZString(size_t offset, size_t width, std::string_view text);
  void Fill(size_t offset, size_t width, uint8_t value);

 private:
  void Put(size_t offset, const std::vector<uint8_t>& field);
};
