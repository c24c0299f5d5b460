/*
 * Checks the fixed-buffer string helpers against hand-picked cases. STR2AZ must cut and terminate
 * without writing past the zero, and write nothing when MaxLen is 0. AZ2STR must stop at a zero
 * byte or at Len, and PAZ must terminate in place, including the cut at the length limit.
 */
#include "support/znlib/azstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AzString, Str2AzCutsToLeaveRoomForTheZero) {
  struct Case { const char* text; uint8_t maxLen; const char* want; };
  // With MaxLen 1, only the zero byte fits, so "ABC" becomes an empty text.
  const Case cases[] = {
      {"ABCDE", 4, "ABC"}, {"ABC", 4, "ABC"}, {"AB", 4, "AB"}, {"ABCD", 4, "ABC"},
      {"", 4, ""},         {"ABC", 1, ""},
  };
  for (const Case& c : cases) {
    char buf[8];
    // Filling with '#' makes any byte written past the terminator show up in the check on buf[n +
    // 1].
    std::memset(buf, '#', sizeof buf);
    znstring::STR2AZ(c.text, c.maxLen, buf);
    size_t n = std::strlen(c.want);
    EXPECT_EQ(std::string(buf, n), c.want) << c.text;
    EXPECT_EQ(buf[n], '\0') << c.text;
    EXPECT_EQ(buf[n + 1], '#') << c.text << ": wrote beyond the zero byte";
  }
}

TEST(AzString, Str2AzWithMaxLenZeroWritesNothing) {
  char buf[2] = {'#', '#'};
  znstring::STR2AZ("ABC", 0, buf);
  EXPECT_EQ(buf[0], '#');
}

TEST(AzString, Az2StrStopsAtZeroOrLen) {
  const char withZero[] = {'A', 'B', '\0', 'C', 'D'};
  const char noZero[] = {'A', 'B', 'C', 'D', 'E'};
  EXPECT_EQ(znstring::AZ2STR(withZero, 5), "AB");
  EXPECT_EQ(znstring::AZ2STR(noZero, 5), "ABCDE");
  EXPECT_EQ(znstring::AZ2STR(noZero, 3), "ABC");
  EXPECT_EQ(znstring::AZ2STR(noZero, 0), "");
}

TEST(AzString, PazTerminatesInPlace) {
  std::string s = "hello";
  char* p = znstring::PAZ(s);
  EXPECT_EQ(p, s.data());
  EXPECT_STREQ(p, "hello");

  std::string full(255, 'x');
  p = znstring::PAZ(full);
  EXPECT_EQ(std::strlen(p), 254u);  // the zero takes the last character's place
  // The string keeps its length; the zero replaces the last character.
  EXPECT_EQ(full.size(), 255u);
}

}  // namespace
