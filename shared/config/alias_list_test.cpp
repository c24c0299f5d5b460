/*
 * Tests TAliasList against files written into the scratch home of ScratchHomeTest, using its Write
 * and Read helpers and its reports_ list. The tests cover parsing (comments, CRLF, short names,
 * unknown areas), the rule that a missing file keeps the aliases, the cap of 100, the last-match
 * lookup and the write/read round trip.
 */
#include <gtest/gtest.h>

#include "shared/config/alias_list.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

class AliasList : public ScratchHomeTest {
 protected:
  // The area list of these tests has one area.
  void ReadAliasCfg() { aliases_.Read(home_ + "txralias.cfg", known_); }
  bool AddAlias(const std::string& name, const std::string& area) { return aliases_.Add(name, area, known_); }

  TAliasList aliases_;
  // Only PRIVATE.MAIL is known; the tag is compared in upper case because Read upper-cases each
  // line before Add sees it.
  TAliasList::AreaKnown known_ = [](const std::string& tag) { return tag == "PRIVATE.MAIL"; };
};

TEST_F(AliasList, ReadsNamesAndAreasInUpperCase) {
  // A comment line, a CRLF line with a trailing comment, a two-character name, an unknown area and
  // a blank line together leave exactly three aliases.
  Write("txralias.cfg",
        "; Tavrix aliases\n"
        "John Doe\n"
        "j. doe, private.mail ; mail to this name goes there\r\n"
        "Jo\n"
        "Sysop, NO.SUCH.AREA\n"
        "   \n");
  ReadAliasCfg();

  ASSERT_EQ(aliases_.Count(), 3u);
  EXPECT_EQ(aliases_.Name(1), "JOHN DOE");
  EXPECT_EQ(aliases_.Area(1), "");
  EXPECT_EQ(aliases_.Name(2), "J. DOE");
  EXPECT_EQ(aliases_.Area(2), "PRIVATE.MAIL");
  EXPECT_EQ(aliases_.Name(3), "SYSOP");
  EXPECT_EQ(aliases_.Area(3), "");  // its area does not exist
  for (int n : {0, -1, 4}) {
    EXPECT_EQ(aliases_.Name(n), "") << n;
    EXPECT_EQ(aliases_.Area(n), "") << n;
  }
  // The single report comes from SYSOP's unknown area; the skipped lines report nothing.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_EQ(reports_[0].text, "Alias-Area nicht vorhanden :NO.SUCH.AREA");
}

// The first Read finds no file and keeps "Someone"; the second Read clears the list and replaces
// it with the file's one alias.
TEST_F(AliasList, AMissingFileKeepsTheAliases) {
  ASSERT_TRUE(AddAlias("Someone", ""));
  ReadAliasCfg();
  EXPECT_EQ(aliases_.Count(), 1u);
  Write("txralias.cfg", "Other One\n");
  ReadAliasCfg();
  ASSERT_EQ(aliases_.Count(), 1u);
  EXPECT_EQ(aliases_.Name(1), "OTHER ONE");
}

TEST_F(AliasList, AtMostOneHundredAliases) {
  std::string lines;
  // Of the 101 lines, the last is dropped by the cap, so Find cannot see "NAME 101".
  for (int i = 1; i <= 101; ++i) lines += "Name " + std::to_string(i) + "\n";
  Write("txralias.cfg", lines);
  ReadAliasCfg();
  ASSERT_EQ(aliases_.Count(), 100u);
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(aliases_.Name(n), "NAME " + std::to_string(n));
  EXPECT_FALSE(AddAlias("One Too Many", ""));
  EXPECT_EQ(aliases_.Count(), 100u);
  EXPECT_EQ(aliases_.Find("name 101"), "");
}

TEST_F(AliasList, FindAliasTakesTheLastEqualName) {
  // An empty name is refused before the area is looked at.
  EXPECT_FALSE(AddAlias("", "PRIVATE.MAIL"));
  ASSERT_TRUE(AddAlias("Joe", "PRIVATE.MAIL"));
  ASSERT_TRUE(AddAlias("Ann", "PRIVATE.MAIL"));
  // "ann" is stored as "ANN", so Find("Ann") returns this later entry, which has no area.
  ASSERT_TRUE(AddAlias("ann", ""));
  struct Case {
    const char* name;
    const char* area;
  } cases[] = {
      {"joe", "PRIVATE.MAIL"},
      {"JOE", "PRIVATE.MAIL"},
      {"Ann", ""},  // the later alias has no area
      {"Nobody", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(aliases_.Find(c.name), c.area) << c.name;
}

TEST_F(AliasList, WritesOneAliasALineAndReadsItBack) {
  ASSERT_TRUE(AddAlias("John Doe", ""));
  ASSERT_TRUE(AddAlias("J. Doe", "PRIVATE.MAIL"));
  aliases_.Write(home_ + "txralias.cfg");
  // An area follows its name after ", "; an alias without an area is the bare name.
  EXPECT_EQ(Read("txralias.cfg"), "JOHN DOE\nJ. DOE, PRIVATE.MAIL\n");

  aliases_.Clear();
  ReadAliasCfg();
  ASSERT_EQ(aliases_.Count(), 2u);
  EXPECT_EQ(aliases_.Find("j. doe"), "PRIVATE.MAIL");
}

}  // namespace
