/*
 * Checks both line splitters side by side on one table of texts, and checks ListText on control,
 * printable and high bytes; each failure prints its input text.
 */
#include "shared/config/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// TextLines ends a line at LF only, dropping a CR before it; LinesAtAnyBreak
// at CR LF, a lone CR or a lone LF.
TEST(TextLines, BothSplittersOnTheSameTexts) {
  // Each case carries what both splitters should give, so the cases where they differ sit
  // together: for example, "a\rb\nc" gives two lines to TextLines and three to LinesAtAnyBreak.
  const struct {
    const char* text;
    Lines textLines;
    Lines anyBreak;
  } cases[] = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a"}, {"a"}},
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
      {"\n", {""}, {""}},
      {"\r\n", {""}, {""}},
      {"a\rb\nc", {"a\rb", "c"}, {"a", "b", "c"}},
      {"a\r\r\n", {"a\r"}, {"a", ""}},
      {"a\n\rb", {"a", "\rb"}, {"a", "", "b"}},
      {"a\r\r", {"a\r"}, {"a", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLines(c.text), c.textLines) << c.text;
    EXPECT_EQ(LinesAtAnyBreak(c.text), c.anyBreak) << c.text;
  }
}

TEST(ListText, ControlBytesBecomeBlanksOtherBytesStay) {
  // The fields are std::string, so the three-byte case keeps its NUL; bytes 0x80 and above stay as
  // they are.
  const struct {
    std::string text, expected;
  } cases[] = {
      {"", ""},
      {"FIDO.GER", "FIDO.GER"},
      {"a\rb\nc", "a b c"},
      {std::string("x\0y", 3), "x y"},
      {"\x1F\x7F", "  "},
      {"\x20\x7E\x80\x8E", "\x20\x7E\x80\x8E"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListText(c.text), c.expected) << c.text;
}
