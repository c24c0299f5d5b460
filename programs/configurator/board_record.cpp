/*
 * Reads and writes fixed-offset fields of a record held as raw bytes. Each getter opens a byte
 * reader seeked to the offset and decodes one value. Each setter encodes its value into a fresh
 * byte writer and passes the bytes to Put, which copies them in place only when the whole field
 * fits; otherwise the record is left untouched.
 */
#include "programs/configurator/board_record.h"

#include <algorithm>

#include "platform/byte_codec.h"

namespace {

bytes::Reader At(const std::vector<uint8_t>& data, size_t offset) {
  bytes::Reader r(data);
  r.seek(offset);
  return r;
}

}  // namespace

bool TBoardRecord::IsEmpty() const {
  return std::all_of(Bytes.begin(), Bytes.end(), [](uint8_t b) { return b == 0; });
}

uint8_t TBoardRecord::U8(size_t offset) const { return At(Bytes, offset).u8(); }
uint16_t TBoardRecord::U16(size_t offset) const { return At(Bytes, offset).u16(); }
uint32_t TBoardRecord::U32(size_t offset) const { return At(Bytes, offset).u32(); }

std::string TBoardRecord::PString(size_t offset, size_t capacity) const {
  bytes::Reader r = At(Bytes, offset);
  return r.pstring(capacity);
}

std::string TBoardRecord::ZString(size_t offset, size_t width) const {
  bytes::Reader r = At(Bytes, offset);
  return r.zstring(width);
}

TNodeAddr TBoardRecord::Addr(size_t offset) const {
  bytes::Reader r = At(Bytes, offset);
  return ReadNodeAddr(r);
}

void TBoardRecord::Put(size_t offset, const std::vector<uint8_t>& field) {
  // The offset is checked first so that Bytes.size() - offset cannot wrap around. Example: size
  // 10, offset 8 and a 4-byte field give 4 > 2, so nothing is written.
  if (offset > Bytes.size() || field.size() > Bytes.size() - offset) return;
  std::copy(field.begin(), field.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void TBoardRecord::SetU8(size_t offset, uint8_t value) {
  bytes::Writer w;
  w.u8(value);
  Put(offset, w.data());
}

void TBoardRecord::SetU16(size_t offset, uint16_t value) {
  bytes::Writer w;
  w.u16(value);
  Put(offset, w.data());
}

void TBoardRecord::SetU32(size_t offset, uint32_t value) {
  bytes::Writer w;
  w.u32(value);
  Put(offset, w.data());
}

void TBoardRecord::SetPString(size_t offset, size_t capacity, std::string_view text) {
  bytes::Writer w;
  w.pstring(text, capacity);
  Put(offset, w.data());
}

void TBoardRecord::SetZString(size_t offset, size_t width, std::string_view text) {
  bytes::Writer w;
  w.zstring(text, width);
  Put(offset, w.data());
}

// A run that reaches past the end writes nothing, not a partial run, because Put rejects the whole
// vector.
void TBoardRecord::Fill(size_t offset, size_t width, uint8_t value) {
  Put(offset, std::vector<uint8_t>(width, value));
}
