/*
 * Tests the letter checks case by case. Base types pass in either case, area kinds only in upper
 * case, and blanks and unknown letters fail. Each message names the key, the letter and the
 * allowed letters.
 */
#include "shared/config/area_letters.h"

#include <gtest/gtest.h>

TEST(AreaLetters, KnownBaseTypesInEitherCase) {
  for (char c : std::string("HJSNELRKPhjsnelrkp"))
    EXPECT_TRUE(IsKnownBaseType(StoredBaseType::FromLetter(c))) << c;
  // '\0' and ' ' are rejected like unknown letters. The failure output prints the letter as a
  // number so a NUL stays visible.
  for (char c : {'\0', ' ', 'Q', 'X', 'q', '1', '*'})
    EXPECT_FALSE(IsKnownBaseType(StoredBaseType::FromLetter(c))) << int(c);
}

TEST(AreaLetters, KnownAreaKindsInUpperCase) {
  for (char c : std::string("ENLBD*")) EXPECT_TRUE(IsKnownAreaKind(c)) << c;
  // Lower-case kind letters fail: unlike base types, they are not folded to upper case.
  for (char c : {'\0', ' ', 'X', 'e', 'b', 'J'}) EXPECT_FALSE(IsKnownAreaKind(c)) << int(c);
}

TEST(AreaLetters, SlipsNameTheKeyTheLetterAndTheLettersAllowed) {
  struct Case {
    std::string said, expected;
  };
  const Case cases[] = {
      {BaseTypeSlip(MsgBaseType::Jam), ""},
      {BaseTypeSlip(StoredBaseType::FromLetter('Q')), "Basetyp=Q ist unbekannt (erlaubt: H J S N E L R K P)"},
      {BaseTypeSlip(StoredBaseType::FromLetter(' ')), "Basetyp fehlt (erlaubt: H J S N E L R K P)"},
      {AreaKindSlip('E'), ""},
      {AreaKindSlip('X'), "Typ=X ist unbekannt (erlaubt: E N L B D *)"},
      {AreaKindSlip('\0'), "Typ fehlt (erlaubt: E N L B D *)"},
  };
  // A known letter gives an empty text. A blank gives "fehlt", and any other letter gives "=X ist
  // unbekannt".
  for (const Case& c : cases) EXPECT_EQ(c.said, c.expected);
}

TEST(AreaLetters, UpperTurnsOnlyAsciiLetters) {
  const struct {
    char in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'J', 'J'}, {'*', '*'}, {'\0', '\0'}, {'`', '`'}, {'{', '{'},
               {static_cast<char>(0x84), static_cast<char>(0x84)}};
  for (const auto& c : cases) EXPECT_EQ(Upper(c.in), c.out) << int(c.in);
}
