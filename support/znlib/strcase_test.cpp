/*
 * Tests that only ASCII letters change case and that CHARSTR repeats one character.
 */
#include "support/znlib/strcase.h"

#include <gtest/gtest.h>

namespace {

TEST(StrCase, OnlyAsciiLettersChange) {
  // The neighbours of the letter ranges, @ [ ` and {, check both bounds.
  EXPECT_EQ(znstring::STUPCASE("abz ÄäöüßAZ 09{}`@"), "ABZ ÄäöüßAZ 09{}`@");
  EXPECT_EQ(znstring::STLOCASE("ABZ ÄäÖöÜü az [\\]@"), "abz ÄäÖöÜü az [\\]@");
  EXPECT_EQ(znstring::LOCASE('A'), 'a');
  EXPECT_EQ(znstring::LOCASE('Z'), 'z');
  EXPECT_EQ(znstring::LOCASE('['), '[');
  EXPECT_EQ(znstring::LOCASE('@'), '@');
  EXPECT_EQ(znstring::LOCASE(static_cast<char>(0x8E)), static_cast<char>(0x8E));  // Ä
}

TEST(StrCase, CharStr) {
  EXPECT_EQ(znstring::CHARSTR('-', 0), "");
  EXPECT_EQ(znstring::CHARSTR('-', 3), "---");
  // 255, the largest uint8_t, is the longest CHARSTR can build.
  EXPECT_EQ(znstring::CHARSTR('x', 255).size(), 255u);
}

}  // namespace
