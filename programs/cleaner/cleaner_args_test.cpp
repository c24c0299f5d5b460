/*
 * Checks ParseCleanerArgs against a table of command lines, comparing every field of the result,
 * and checks which words end up in Unknown. Each failed expectation is tagged with the first
 * argument of its case.
 */
#include "programs/cleaner/cleaner_args.h"

#include <gtest/gtest.h>

namespace {

// One row per command line: the command flags, the tag, then the format switches and /NEW.
struct ArgsCase {
  std::vector<std::string> args;
  bool pack, packAll, packOne, index, link, any;
  std::string tag;
  bool jam, hmb, squish, msg, isNew;
};

TEST(CleanerArgs, Table) {
  // Rows with no format switch expect all four formats on. A single switch such as "/jam" turns
  // the other three off.
  const ArgsCase cases[] = {
      {{"pack"}, true, false, false, false, false, true, "", true, true, true, true, false},
      {{"PACK", "/jam"}, true, false, false, false, false, true, "", true, false, false, false,
       false},
      {{"packall", "-JAM", "/Squish"}, false, true, false, false, false, true, "", true, false,
       true, false, false},
      {{"packone:tavrix.ger"}, false, false, true, false, false, true, "TAVRIX.GER", true, true,
       true, true, false},
      // PACKONE: without a tag is no command.
      {{"PACKONE:"}, false, false, false, false, false, false, "", true, true, true, true, false},
      {{"link", "/new"}, false, false, false, false, true, true, "", true, true, true, true, true},
      // The switch /LINK links while packing but is no command.
      {{"/link"}, false, false, false, false, true, false, "", true, true, true, true, false},
      {{"pack", "/link", "/msg", "/hmb"}, true, false, false, false, true, true, "", false, true,
       false, true, false},
      {{"index"}, false, false, false, true, false, true, "", true, true, true, true, false},
      {{"putzen"}, false, false, false, false, false, false, "", true, true, true, true, false},
  };
  for (const ArgsCase& c : cases) {
    const CleanerArgs a = ParseCleanerArgs(c.args);
    const std::string line = c.args.front();
    EXPECT_EQ(a.Pack, c.pack) << line;
    EXPECT_EQ(a.PackAll, c.packAll) << line;
    EXPECT_EQ(a.PackOne, c.packOne) << line;
    EXPECT_EQ(a.Index, c.index) << line;
    EXPECT_EQ(a.Link, c.link) << line;
    EXPECT_EQ(a.AnyCommand, c.any) << line;
    EXPECT_EQ(a.PackOneTag, c.tag) << line;
    EXPECT_EQ(a.Jam, c.jam) << line;
    EXPECT_EQ(a.Hmb, c.hmb) << line;
    EXPECT_EQ(a.Squish, c.squish) << line;
    EXPECT_EQ(a.Msg, c.msg) << line;
    EXPECT_EQ(a.New, c.isNew) << line;
  }
}

// A command word in switch form, or a switch the cleaner does not read, is
// no switch: the run names it instead of doing nothing.
TEST(CleanerArgs, UnknownSwitchesAreNamed) {
  // "-PACK" and "/PACK" match no command word because of their prefix, and PACK is no switch, so
  // each is named.
  for (const std::string word : {"-PACK", "/PACK", "-Sqush"})
    EXPECT_EQ(ParseCleanerArgs({word, "/jam"}).Unknown, word) << word;
  // Switches of every program ("-Debug", "/NoZip") and a /LINK carrying a value count as known, so
  // Unknown stays empty.
  EXPECT_EQ(ParseCleanerArgs({"pack", "-Debug", "/NoZip", "-link:x"}).Unknown, "");
}

}  // namespace
