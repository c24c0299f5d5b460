/*
 * Tests bytes::Writer and bytes::Reader: fields round-trip in little-endian order, reads past the
 * end return zero and clear ok(), and string fields never exceed their capacity.
 */
#include "platform/byte_codec.h"

#include <gtest/gtest.h>

TEST(ByteCodec, RoundTripsLittleEndianFields) {
  bytes::Writer w;
  w.u8(0xAB);
  w.u16(0x1234);
  w.u32(0xDEADBEEF);
  w.i16(-2);
  w.pstring("Hallo", 8);
  w.zstring("Welt", 6);
  // i16(-2) is written as FE FF. pstring("Hallo", 8) gives length 5, five bytes and three zeros.
  // zstring("Welt", 6) pads with two zeros.
  const std::vector<uint8_t> expect = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF,
                                       5,    'H',  'a',  'l',  'l',  'o',  0,    0,    0,
                                       'W',  'e',  'l',  't',  0,    0};
  EXPECT_EQ(w.data(), expect);

  bytes::Reader r(w.data());
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.u32(), 0xDEADBEEFu);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.pstring(8), "Hallo");
  EXPECT_EQ(r.zstring(6), "Welt");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteCodec, ReadingPastTheEndFailsSafely) {
  const std::vector<uint8_t> data = {1, 2, 3};
  bytes::Reader r(data);
  EXPECT_EQ(r.u16(), 0x0201);
  // Only one byte remains, so u32 returns 0, clears ok() and moves to the end.
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteCodec, StringFieldsAreBoundedByTheirCapacity) {
  // A length byte larger than the field never reads past the field.
  const std::vector<uint8_t> data = {200, 'a', 'b', 'c', 'x'};
  bytes::Reader r(data);
  EXPECT_EQ(r.pstring(3), "abc");
  EXPECT_EQ(r.u8(), 'x');

  bytes::Writer w;
  w.zstring("abcdef", 4);  // keeps the terminating zero
  EXPECT_EQ(w.data(), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
  bytes::Writer p;
  // Capacity 2 cuts the text to "ab" with length byte 2 and leaves no padding.
  p.pstring("abcdef", 2);
  EXPECT_EQ(p.data(), (std::vector<uint8_t>{2, 'a', 'b'}));
}
