/*
 * Checks the letter mapping in both directions, and StoredBaseType's rule that it keeps the very
 * byte it read while comparisons against a kind go by that kind.
 */
#include "shared/msgbase/msg_base_type.h"

#include <gtest/gtest.h>

namespace {

struct Named {
  MsgBaseType type;
  char letter;
};

// The nine kinds with their stored letters; Unknown is left out because it has no letter.
const Named kTypes[] = {
    {MsgBaseType::Hudson, 'H'}, {MsgBaseType::FidoMsg, 'N'}, {MsgBaseType::Jam, 'J'},
    {MsgBaseType::Squish, 'S'}, {MsgBaseType::Ezycom, 'E'},  {MsgBaseType::Pkt, 'K'},
    {MsgBaseType::Html, 'L'},   {MsgBaseType::HdrDat, 'R'},  {MsgBaseType::Passthrough, 'P'},
};

TEST(MsgBaseType, EachTypeIsStoredAsItsLetterAndReadInEitherCase) {
  for (const Named& n : kTypes) {
    EXPECT_EQ(StoredLetterOf(n.type), n.letter);
    EXPECT_EQ(BaseTypeOfLetter(n.letter), n.type) << n.letter;
    // Lower case is made by shifting within ASCII, so 'H' - 'A' + 'a' gives 'h'.
    EXPECT_EQ(BaseTypeOfLetter(static_cast<char>(n.letter - 'A' + 'a')), n.type) << n.letter;
  }
}

TEST(MsgBaseType, AnyOtherLetterIsUnknownAndUnknownHasNoLetter) {
  // 'A' and 'Q' are upper-case letters no kind uses, and '\xE4' is a byte above ASCII.
  for (char c : {'\0', ' ', '*', '1', 'A', 'Q', 'q', 'x', 'Z', '\xE4'})
    EXPECT_EQ(BaseTypeOfLetter(c), MsgBaseType::Unknown) << int(c);
  EXPECT_EQ(StoredLetterOf(MsgBaseType::Unknown), '\0');
}

TEST(StoredBaseType, KeepsTheLetterReadAndDecidesByTheType) {
  const struct {
    char letter;
    MsgBaseType type;
    bool blank;
  } cases[] = {{'J', MsgBaseType::Jam, false},     {'j', MsgBaseType::Jam, false},
               {'p', MsgBaseType::Passthrough, false}, {'Q', MsgBaseType::Unknown, false},
               {' ', MsgBaseType::Unknown, true},  {'\0', MsgBaseType::Unknown, true},
               {'\t', MsgBaseType::Unknown, true}};
  for (const auto& c : cases) {
    const StoredBaseType stored = StoredBaseType::FromLetter(c.letter);
    EXPECT_EQ(stored.Letter(), c.letter) << int(c.letter);
    EXPECT_EQ(stored.Type(), c.type) << int(c.letter);
    EXPECT_TRUE(stored == c.type) << int(c.letter);
    // Blank covers '\0', the space and the tab, but not an unknown printable letter such as 'Q'.
    EXPECT_EQ(stored.IsBlank(), c.blank) << int(c.letter);
  }
  // Set from a type it holds the upper-case letter; records compare by letter.
  EXPECT_EQ(StoredBaseType(MsgBaseType::Squish).Letter(), 'S');
  EXPECT_EQ(StoredBaseType().Letter(), '\0');
  EXPECT_TRUE(StoredBaseType::FromLetter('s') == MsgBaseType::Squish);
  // Both records name Squish, yet they differ, since record equality compares the stored letters
  // 's' and 'S'.
  EXPECT_FALSE(StoredBaseType::FromLetter('s') == StoredBaseType(MsgBaseType::Squish));
}

}  // namespace
