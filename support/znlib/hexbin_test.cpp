/*
 * Checks the hex, binary and flag texts against fixed values and round trips: every byte through
 * the flag text and back, a byte string with a zero byte through HEXBYTES and HEXBYTES2STR, and
 * the refusal of odd-length and non-hex input.
 */
#include "support/znlib/hexbin.h"

#include <gtest/gtest.h>

namespace {

TEST(HexBin, HexTexts) {
  EXPECT_EQ(znstring::HEXB(0x0F), "0F");
  EXPECT_EQ(znstring::HEXB(0xA0), "A0");
  EXPECT_EQ(znstring::HEXW(0x1A2B), "1A2B");
  EXPECT_EQ(znstring::HEXW(0x000F), "000F");
  EXPECT_EQ(znstring::HEXL(0x12AB34CD), "12AB34CD");
  // A negative value must give its full 32-bit pattern, not a sign.
  EXPECT_EQ(znstring::HEXL(-1), "FFFFFFFF");
  EXPECT_EQ(znstring::HEXL(0), "00000000");
}

TEST(HexBin, BinaryTexts) {
  EXPECT_EQ(znstring::BINARYB(0x81), "10000001");
  EXPECT_EQ(znstring::BINARYB(0x06), "00000110");
  EXPECT_EQ(znstring::BINARYW(0x8001), "1000000000000001");
  EXPECT_EQ(znstring::BINARYL(-2), "11111111111111111111111111111110");
  EXPECT_EQ(znstring::BINARYL(5), "00000000000000000000000000000101");
}

TEST(HexBin, Str2Bin) {
  struct Case { const char* text; uint8_t want; };
  // The cases cover trimming of blanks and tabs, other characters read as 0 ("1x1" is 101, so 5)
  // and a ninth digit dropped.
  const Case cases[] = {
      {"", 0},          {"1", 1},           {"11", 3},        {"  110 ", 6},
      {"10000000", 128}, {"11111111", 255}, {"1x1", 5},       // other characters count as 0
      {"100000001", 128},                                      // beyond the eighth: ignored
      {"\t01\t", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::STR2BIN(c.text), c.want) << c.text;
}

TEST(HexBin, ByteFlagsRoundTripBitZeroFirst) {
  EXPECT_EQ(znstring::BYTEFLAG2STR(0x01), "X-------");
  EXPECT_EQ(znstring::BYTEFLAG2STR(0x82), "-X-----X");
  EXPECT_EQ(znstring::BYTEFLAG2STR(0), "--------");
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(znstring::STR2BYTEFLAG(znstring::BYTEFLAG2STR(static_cast<uint8_t>(b))), b);
}

TEST(HexBin, Str2ByteFlagRightAlignsShortText) {
  struct Case { const char* text; uint8_t want; };
  // "XX" is padded to "------XX", setting bits 6 and 7 (0xC0); lower-case 'x' counts, any other
  // letter does not.
  const Case cases[] = {
      {"XX", 0xC0}, {"x", 0x80}, {" X------- ", 0x01}, {"", 0}, {"X-x-X-x-", 0x55},
      {"Y-------", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::STR2BYTEFLAG(c.text), c.want) << c.text;
}

TEST(HexBin, BytesToHexAndBack) {
  // The length 6 is given because the text starts with a zero byte, which would end a plain C
  // string at once.
  const std::string bytes("\x00\x0F\xA5\xFF z", 6);
  EXPECT_EQ(znstring::HEXBYTES(bytes), "000FA5FF207A");
  std::string appended = "F ";
  znstring::APPENDHEXBYTES(bytes, appended);
  EXPECT_EQ(appended, "F 000FA5FF207A") << "appended behind what the text held";
  std::string back;
  ASSERT_TRUE(znstring::HEXBYTES2STR("000FA5FF207A", back));
  EXPECT_EQ(back, bytes);
  ASSERT_TRUE(znstring::HEXBYTES2STR("000fa5ff207a", back)) << "lower case, as older files hold it";
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(znstring::HEXBYTES2STR("0F0", back));
  EXPECT_FALSE(znstring::HEXBYTES2STR("0G", back));
  EXPECT_FALSE(znstring::HEXBYTES2STR("0 ", back));
}

}  // namespace
