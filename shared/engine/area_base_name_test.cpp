/*
 * Checks the naming rules with fixed inputs: which characters a stem keeps, the hexadecimal
 * fallback with its cut to four digits per part, and the three kinds of tries.
 */
#include "shared/engine/area_base_name.h"

#include <gtest/gtest.h>

namespace {

TEST(AreaBaseName, StemIsTheTagsLettersAndDigitsUpToEight) {
  const struct {
    const char* tag;
    const char* stem;
  } cases[] = {
      {"fido.ger", "FIDOGER"},
      {"R24.Sysop-Talk", "R24SYSOP"},
      {"A_B C", "ABC"},
      {"\xE4rger.2", "RGER2"},  // no letter outside A to Z
  };
  for (const auto& c : cases) EXPECT_EQ(NewAreaStem(c.tag, 0x1234, 7), c.stem) << c.tag;
}

TEST(AreaBaseName, TagWithoutLettersOrDigitsGetsTimeAndAreaCount) {
  EXPECT_EQ(NewAreaStem("-.-", 0xBEEF, 42), "BEEF002A");
  // 0x1BEEF and 0x10042 lose everything above the low 16 bits, giving "BEEF" and "0042".
  EXPECT_EQ(NewAreaStem("", 0x1BEEF, 0x10042), "BEEF0042");  // four digits each
}

TEST(AreaBaseName, TriesTheStemThenShortenedThenTimeAndBoard) {
  const struct {
    int attempt;
    const char* name;
  } cases[] = {
      {0, "FIDOGER"}, {1, "FIDO0001"}, {15, "FIDO000F"}, {16, "0E100019"}, {17, "0E10001A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AreaBaseNameTry("FIDOGER", c.attempt, 3600, 9), c.name) << c.attempt;
  // A stem shorter than four characters is kept whole before the attempt digits.
  EXPECT_EQ(AreaBaseNameTry("AB", 2, 0, 0), "AB0002");
}

}  // namespace
