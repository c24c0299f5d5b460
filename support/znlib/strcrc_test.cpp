#include "support/znlib/strcrc.h"

#include <gtest/gtest.h>

namespace {

// Expected values: ~zlib.crc32(text.upper()) with the text in code page 437.
TEST(StrCrc, ComplementOfCommonCrcOfUpperCasedText) {
  struct Case { std::string text; uint32_t want; };
  const Case cases[] = {
      {"", 0xFFFFFFFF},
      {"abc", 0x5C7CFCB7},
      {"ABC", 0x5C7CFCB7},
      {"aBc", 0x5C7CFCB7},
      {"echo.ger", 0x8AB80CB2},
      {"Straße", 0x583B1A62},  // ß is 0xE1 and has no upper case here
      {"STRAßE", 0x583B1A62},
      {"ä", 0xC728574B},
      {"Ä", 0x27FDBE55},
  };
  for (const Case& c : cases)
    EXPECT_EQ(znstring::STRCRC(c.text), static_cast<int32_t>(c.want)) << c.text;
}

TEST(StrCrc, EmptyTextIsMinusOne) { EXPECT_EQ(znstring::STRCRC(""), -1); }

TEST(StrCrc, UmlautsDoNotFold) {
  EXPECT_NE(znstring::STRCRC("ä"), znstring::STRCRC("Ä"));
}

}  // namespace
