/*
 * Checks IsAcceptableAreaTag against a table. The length limit lets 60 characters pass and refuses
 * 61 and the empty tag. Printable punctuation passes. A space, a control byte, DEL, a byte above
 * 0x7E, an embedded NUL (built with an explicit length so it stays in the string) or any refused
 * character is rejected.
 */
#include "shared/config/area_tag.h"

#include <gtest/gtest.h>

#include <string>

TEST(AreaTag, AcceptableTags) {
  struct Case {
    std::string tag;
    bool ok;
  } cases[] = {
      {"TAVRIX.GER", true},
      {"A", true},
      {std::string(60, 'X'), true},
      {std::string(61, 'X'), false},
      {"", false},
      {"FIDO-NEWS_2!", true},
      {"~{}|<>()&$#@!'`^+-.:", true},
      {"TWO WORDS", false},
      {"TAB\tTAG", false},
      {"LINE\nBREAK", false},
      {"DEL\x7F", false},
      {"UML\x84UT", false},  // a CP437 umlaut
      {"[SECTION]", false},
      {"A]", false},
      {"QUOTE\"", false},
      {"SEMI;COLON", false},
      {"KEY=VALUE", false},
      {"A,B", false},
      {"../ETC", false},
      {"..\\ETC", false},
      {"WILD*", false},
      {"WILD?", false},
      {"PER%CENT", false},
      {std::string("NUL\0X", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAcceptableAreaTag(c.tag), c.ok) << c.tag;
}
