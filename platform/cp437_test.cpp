#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437ToUtf8, ConvertsAndMasksControlBytes) {
  // Inputs and results as escapes: the sources are compiled to CP437.
  struct Case {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"plain text 123", "plain text 123"},
      {"\x84", "\xC3\xA4"},                    // a umlaut
      {"\x94\x81\x8E\x99\x9A\xE1", "\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
      {"\xC4", "\xE2\x94\x80"},                // horizontal box line
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},  // shade, full block
      {"\xFF", "\xC2\xA0"},                    // no-break space
      {"\x80", "\xC3\x87"},
      {"a\tb", "a\tb"},                        // TAB kept
      {"\x1B[2J", "?[2J"},                     // ESC cannot drive the terminal
      {"\x7F", "?"},
      {"line\r\n", "line??"},
      {std::string("\x00\x01\x1F", 3), "???"},
      {" ~", " ~"},
      {"Gr\x94\xE1" "e\tund\x1B mehr\x7F" "Ende", "Gr\xC3\xB6\xC3\x9F" "e\tund? mehr?Ende"},  // runs between
      {"exportiere aus Area GR\x8EN          \x1F", "exportiere aus Area GR\xC3\x84N          ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8) << c.cp437;
}

// Runs are found several bytes at a time: every byte in every place of a
// run must still end it or not as it would alone.
TEST(SameInUtf8Length, EveryByteInEveryPlaceOfARun) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool same = (byte >= 0x20 && byte < 0x7F) || byte == '\t';
    for (std::size_t place = 0; place < 20; ++place) {
      std::string text(20, 'a');
      text[place] = static_cast<char>(byte);
      EXPECT_EQ(SameInUtf8Length(text), same ? text.size() : place) << byte << " at " << place;
      EXPECT_EQ(SameInUtf8Length(std::string_view(text).substr(0, place + 1)), same ? place + 1 : place)
          << byte << " ending " << place;
    }
  }
  EXPECT_EQ(SameInUtf8Length(""), 0u);
}

TEST(Cp437ToUtf8, UmlautLiteralsInSourcesAreCp437) {
  EXPECT_EQ(Cp437ToUtf8("Größe"), "Gr\xC3\xB6\xC3\x9F" "e");
}

TEST(Cp437GlyphToUtf8, ShowsCellPicturesOfEveryByte) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  } cases[] = {
      {'A', "A"},
      {0x00, " "},
      {0x11, "\xE2\x97\x84"},  // left-pointing triangle of an Enter hint
      {0x19, "\xE2\x86\x93"},  // down arrow of a history button
      {0x1E, "\xE2\x96\xB2"},
      {0x7F, "\xE2\x8C\x82"},
      {0xC9, "\xE2\x95\x94"},
      {0xFB, "\xE2\x88\x9A"},  // check mark of a marked list row
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437GlyphToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(UnicodeToCp437, TypedCharactersAndOnesOutsideTheCodePage) {
  EXPECT_EQ(UnicodeToCp437(U'a'), 'a');
  EXPECT_EQ(UnicodeToCp437(U'\u00E4'), 0x84);  // a umlaut
  EXPECT_EQ(UnicodeToCp437(U'\u00DF'), 0xE1);  // sharp s
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);    // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\x1B'), -1);
}

}  // namespace
}  // namespace platform
