/*
 * Tests how attach subjects are split and which file parts SafeFilePart keeps or drops.
 */
#include "shared/engine/netmail/attach_names.h"

#include <gtest/gtest.h>

namespace {

TEST(AttachNames, SplitAtBlanksCommasAndSemicolons) {
  EXPECT_EQ(AttachNames("  A.ZIP,B.ZIP;;C.ZIP  D.ZIP "),
            (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}));
  EXPECT_TRUE(AttachNames(" ,; ").empty());
}

// "files/" is dropped because its file part is empty, "..x" is kept because only a part exactly
// ".." is refused, and "D:NODELIST.Z42" shows ':' splitting like a slash.
TEST(AttachNames, OnlyTheFilePartOfASafeNameIsTaken) {
  const struct {
    const char* name;
    const char* part;  // "" when dropped
  } cases[] = {
      {"A.ZIP", "A.ZIP"},
      {"/etc/passwd", "passwd"},
      {"C:\\FILES\\A.ZIP", "A.ZIP"},
      {"D:NODELIST.Z42", "NODELIST.Z42"},
      {"..\\..\\x", ""},
      {"in/../../etc/passwd", ""},
      {"..", ""},
      {".", ""},
      {"files/", ""},
      {"A\x01.ZIP", ""},
      {"A\x7F.ZIP", ""},
      {"..x", "..x"},  // a name that only starts with dots is a file name
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFilePart(c.name), c.part) << c.name;
}

}  // namespace
