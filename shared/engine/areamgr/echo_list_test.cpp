/*
 * Checks that list lines lose comments, tabs and CRs, and that a tag matches only as a line's
 * first word: "THE" appears only inside a description and is not found, while "LONE", with nothing
 * behind it, yields an empty description.
 */
#include "shared/engine/areamgr/echo_list.h"

#include <gtest/gtest.h>

namespace {

TEST(EchoList, LinesLoseCommentsAndTabs) {
  EXPECT_EQ(ListLine("  FOO\tFoo area ; note\r"), "FOO Foo area");
  EXPECT_EQ(ListLine("; only a comment"), "");
}

TEST(EchoList, TheTagIsTheFirstWordAndTheRestItsDescription) {
  const std::string list = "; backbone\nFOO\tThe foo area\nbar.x   Bar ; why\nLONE\n";
  std::string desc;
  EXPECT_TRUE(EchoListDescription(list, "FOO", desc));
  EXPECT_EQ(desc, "The foo area");
  EXPECT_TRUE(EchoListDescription(list, "BAR.X", desc));
  EXPECT_EQ(desc, "Bar");
  EXPECT_TRUE(EchoListDescription(list, "LONE", desc));
  EXPECT_EQ(desc, "");
  EXPECT_FALSE(EchoListDescription(list, "THE", desc));
}

}  // namespace
