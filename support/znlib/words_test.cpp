#include "support/znlib/words.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using znstring::CharSet;

// All words of S by EXTRACTWORD, checked against WORDCOUNT.
std::vector<std::string> Words(const std::string& s, const CharSet& delims) {
  std::vector<std::string> words;
  uint8_t n = znstring::WORDCOUNT(s, delims);
  for (int i = 1; i <= n; ++i) words.push_back(znstring::EXTRACTWORD(static_cast<uint8_t>(i), s, delims));
  EXPECT_EQ(znstring::EXTRACTWORD(static_cast<uint8_t>(n + 1), s, delims), "") << s;
  return words;
}

TEST(Words, SeparatorRule) {
  struct Case { std::string text; std::string delims; std::vector<std::string> want; };
  const Case cases[] = {
      {"  a  b ", " ", {"a", "b"}},
      {"a,,b", ",", {"a", "", "b"}},          // two non-space delimiters enclose an empty word
      {"a, b", ", ", {"a", "b"}},             // ", " is one separator
      {"a ,b", ", ", {"a", "", "b"}},         // " ," encloses an empty word
      {",a", ",", {"a"}},                     // a single delimiter at the start opens no word
      {",,a", ",", {"", "a"}},
      {"a,", ",", {"a"}},                     // nor does one at the end
      {"a,,", ",", {"a", ""}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"one", " ", {"one"}},
      {"AREA ECHO.GER /r", " ", {"AREA", "ECHO.GER", "/r"}},
      {"x;y@z", ";@", {"x", "y", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.text, CharSet(c.delims)), c.want) << c.text;
}

TEST(Words, ExtractWordOutOfRange) {
  CharSet blank(" ");
  EXPECT_EQ(znstring::EXTRACTWORD(0, "a b", blank), "");
  EXPECT_EQ(znstring::EXTRACTWORD(3, "a b", blank), "");
}

TEST(Words, WordWrap) {
  struct Case { std::string in; uint8_t margin; bool pad; std::string out, overlap; };
  const Case cases[] = {
      {"short", 10, false, "short", ""},
      {"short", 10, true, "short     ", ""},
      {"exactly10!", 10, false, "exactly10!", ""},
      {"hello world", 5, false, "hello", "world"},      // the word ends at the margin
      {"hello world", 6, false, "hello", "world"},      // a space at the margin
      {"hello world", 8, false, "hello", "world"},      // "world" runs past the margin
      {"hello world", 8, true, "hello   ", "world"},
      {"hello    world  again", 12, false, "hello", "world  again"},
      {"abcdefghij", 4, false, "abcd", "efghij"},        // no space: hard break
      {"ab   ", 2, false, "ab", ""},                     // only spaces follow
      {"a bcdefghij", 4, false, "a", "bcdefghij"},
      {"   abcdefgh", 4, false, "", "abcdefgh"},         // only leading spaces in front of the word
      {"", 0, false, "", ""},
  };
  for (const Case& c : cases) {
    std::string out = "old", overlap = "old";
    znstring::WORDWRAP(c.in, out, overlap, c.margin, c.pad);
    EXPECT_EQ(out, c.out) << c.in << " @" << int(c.margin);
    EXPECT_EQ(overlap, c.overlap) << c.in << " @" << int(c.margin);
  }
}

TEST(Words, WordWrapMayWriteIntoItsInput) {
  std::string line = "alpha beta gamma", rest;
  znstring::WORDWRAP(line, line, rest, 10, false);
  EXPECT_EQ(line, "alpha beta");
  EXPECT_EQ(rest, "gamma");
}

}  // namespace
