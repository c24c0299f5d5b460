#include "support/znlib/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t L(uint32_t v) { return static_cast<int32_t>(v); }

// Expected values from zlib: UPDCRC32(o, C) = ~zlib.crc32(bytes([o]), ~C).
TEST(Crc32, SingleSteps) {
  struct Case { uint8_t octet; uint32_t crc; uint32_t want; };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0x77073096},
      {0xFF, 0, 0x2D02EF8D},
      // A register with its top bit set: the shift must still fill with zeros.
      {0, 0xFFFFFFFF, 0x2DFD1072},
      {0x31, 0xFFFFFFFF, 0x7C231048},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crc32::UPDCRC32(c.octet, L(c.crc)), L(c.want))
        << "octet " << int(c.octet) << " crc " << std::hex << c.crc;
}

// Expected registers come from zlib: JCRC32(buf, len, C) = ~zlib.crc32(buf, ~C).
TEST(Crc32, BufferLoopMatchesZlib) {
  struct Case { std::string text; uint32_t start; uint32_t want; };
  const Case cases[] = {
      {"123456789", 0xFFFFFFFF, 0x340BC6D9},  // ~0xCBF43926, the usual check value
      {"123456789", 0x00000000, 0x2DFD2D88},
      {"123456789", 0x12345678, 0xE7FD94D5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crc32::JCRC32(c.text.data(), static_cast<uint16_t>(c.text.size()), L(c.start)),
              L(c.want))
        << c.text << " from " << std::hex << c.start;
}

TEST(Crc32, EmptyBufferReturnsStartValue) {
  const char byte = 'x';
  for (uint32_t start : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0xDEADBEEFu})
    EXPECT_EQ(crc32::JCRC32(&byte, 0, L(start)), L(start));
}

TEST(Crc32, BufferLoopCanBeContinued) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const int32_t whole = crc32::JCRC32(text.data(), static_cast<uint16_t>(text.size()), -1);
  const int32_t first = crc32::JCRC32(text.data(), 10, -1);
  EXPECT_EQ(crc32::JCRC32(text.data() + 10, static_cast<uint16_t>(text.size() - 10), first), whole);
  EXPECT_EQ(~whole, L(0x414FA339));  // zlib.crc32 of the sentence
}

}  // namespace
