#include "support/znlib/crc32.h"

#include <array>

namespace crc32 {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x77073096u);

// The shift must fill with zeros, so the register is worked on unsigned.
uint32_t Step(uint32_t reg, uint8_t octet) { return kTable[(reg ^ octet) & 0xFFu] ^ (reg >> 8); }

}  // namespace

int32_t UPDCRC32(uint8_t Octet, int32_t Crc) {
  return static_cast<int32_t>(Step(static_cast<uint32_t>(Crc), Octet));
}

int32_t JCRC32(const void* Buf, uint16_t Len, int32_t Crc) {
  // Byte by byte in here: an exported UPDCRC32 is called, not inlined.
  const auto* bytes = static_cast<const uint8_t*>(Buf);
  uint32_t reg = static_cast<uint32_t>(Crc);
  for (uint16_t i = 0; i < Len; ++i) reg = Step(reg, bytes[i]);
  return static_cast<int32_t>(reg);
}

}  // namespace crc32
