/*
 * Tests that padding and centring never shorten a text, that centring rounds the front gap down,
 * and that trimming treats every byte below 0x21 as blank.
 */
#include "support/znlib/padtrim.h"

#include <gtest/gtest.h>

namespace {

TEST(PadTrim, PaddingNeverShortens) {
  EXPECT_EQ(znstring::PADCH("ab", '.', 5), "ab...");
  EXPECT_EQ(znstring::PADCH("abcde", '.', 5), "abcde");
  EXPECT_EQ(znstring::PADCH("abcdef", '.', 5), "abcdef");
  EXPECT_EQ(znstring::PAD("", 3), "   ");
  EXPECT_EQ(znstring::LEFTPADCH("7", '0', 3), "007");
  EXPECT_EQ(znstring::LEFTPADCH("1234", '0', 3), "1234");
  EXPECT_EQ(znstring::LEFTPAD("ab", 4), "  ab");
}

TEST(PadTrim, Center) {
  EXPECT_EQ(znstring::CENTERCH("ab", '*', 6), "**ab**");
  EXPECT_EQ(znstring::CENTERCH("ab", '*', 5), "*ab**");  // (5-2) div 2 in front
  // (4 - 3) div 2 is 0, so all fill goes behind.
  EXPECT_EQ(znstring::CENTERCH("abc", '*', 4), "abc*");
  EXPECT_EQ(znstring::CENTERCH("abcd", '*', 4), "abcd");
  EXPECT_EQ(znstring::CENTERCH("abcdef", '*', 4), "abcdef");
  EXPECT_EQ(znstring::CENTER("x", 3), " x ");
}

TEST(PadTrim, TrimRemovesAllControlCharacters) {
  EXPECT_EQ(znstring::TRIM(" \t\r\n a b \x01\x1F\x20"), "a b");
  EXPECT_EQ(znstring::TRIMLEAD("\t a \t"), "a \t");
  EXPECT_EQ(znstring::TRIMTRAIL("\t a \t"), "\t a");
  EXPECT_EQ(znstring::TRIM("   "), "");
  EXPECT_EQ(znstring::TRIM("!x!"), "!x!");                  // 0x21 is no blank
  EXPECT_EQ(znstring::TRIM("\xFF" "a\xFF"), "\xFF" "a\xFF");  // nor is anything above
}

TEST(PadTrim, TrimChar) {
  EXPECT_EQ(znstring::TRIMLEADCHAR("00100", '0'), "100");
  EXPECT_EQ(znstring::TRIMTRAILCHAR("00100", '0'), "001");
  EXPECT_EQ(znstring::TRIMCHAR("00100", '0'), "1");
  EXPECT_EQ(znstring::TRIMCHAR("0000", '0'), "");
  // Only Ch is removed, so the spaces at both ends shield the zero.
  EXPECT_EQ(znstring::TRIMCHAR(" 0 ", '0'), " 0 ");
}

}  // namespace
