/*
 * Checks MakeArcmailName in both forms against worked names, StepArcmailName through the digit and
 * base-character steps to exhaustion, and IsArcmailName on paths, case and malformed extensions.
 */
#include "shared/config/arcmail_name.h"

#include <gtest/gtest.h>

TEST(ArcmailName, Arcmail060UsesAddressDifferences) {
  ArcmailNameInput in;
  in.UseAka = {2, 240, 100, 0};
  in.Address = {2, 240, 5, 0};
  in.Arcmail060 = true;
  in.Weekday = 1;
  // Net difference 240-240 gives "0000" and node difference 100-5=95 gives "005F".
  EXPECT_EQ(MakeArcmailName(in), "0000005F.MO0");
  in.Address = {2, 240, 100, 7};  // a point: its number in place of the node difference
  in.Weekday = 3;
  // The point number 7 stands where the node difference would be: "0007".
  EXPECT_EQ(MakeArcmailName(in), "00000007.WE0");
  in.Address = {2, 241, 101, 0};  // differences are 16-bit
  EXPECT_EQ(MakeArcmailName(in), "FFFFFFFF.WE0");
}

TEST(ArcmailName, LongFormShortenedByZeroRules) {
  struct Case {
    TNodeAddr address;
    uint16_t day, month, weekday;
    bool fill;
    const char* expect;
  } cases[] = {
      // "6" 000D 0005 00F0 0002
      {{2, 240, 5, 0}, 13, 4, 1, false, "6D05F002.MO0"},
      // FILLARCMAIL: the month, and always Monday's code
      {{2, 240, 5, 0}, 13, 4, 5, true, "6405F002.MO0"},
      // a point: "1", the point number in place of the node
      {{2, 240, 5, 7}, 1, 1, 6, false, "1107F002.SA0"},
      // node 0: "B"
      {{1, 5020, 0, 0}, 31, 12, 0, false, "B1F139C1.SU0"},
  };
  // The first case runs "6"+"000D"+"0005"+"00F0"+"0002"; the zero rules shorten it to "6D05F002".
  for (const auto& c : cases) {
    ArcmailNameInput in;
    in.UseAka = {2, 240, 100, 0};
    in.Address = c.address;
    in.Day = c.day;
    in.Month = c.month;
    in.Weekday = c.weekday;
    in.FillArcmail = c.fill;
    EXPECT_EQ(MakeArcmailName(in), c.expect) << znstring::ADDRTOADDRSTR(c.address);
  }
}

TEST(ArcmailName, StepsDigitThenBaseCharactersFromTheRight) {
  std::string name = "6D05F002.MO0";
  int stepped = 0;
  ASSERT_TRUE(StepArcmailName(name, stepped));
  EXPECT_EQ(name, "6D05F002.MO1");
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(StepArcmailName(name, stepped));
  EXPECT_EQ(name, "6D05F002.MO9");
  ASSERT_TRUE(StepArcmailName(name, stepped));
  // After '9' the last base character '2' steps to '3' and the digit restarts at '0'.
  EXPECT_EQ(name, "6D05F003.MO0");
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(StepArcmailName(name, stepped));
  ASSERT_TRUE(StepArcmailName(name, stepped));
  // The second overflow steps the next character to the left ('0' to '1'); the last character
  // keeps its '3'.
  EXPECT_EQ(name, "6D05F013.MO0");
}

TEST(ArcmailName, StepWrapsCharactersAndEndsAfterTheFirst) {
  std::string name = "ZZZZZZZ9.FR9";
  int stepped = 0;
  ASSERT_TRUE(StepArcmailName(name, stepped));
  // The digit is already '9', so the first call steps the last base character at once.
  EXPECT_EQ(name, "ZZZZZZZA.FR0");  // '9' steps to 'A'
  int more = 0;
  while (StepArcmailName(name, stepped)) ++more;
  // 9 more digits on the last character, then 7 characters with 10 names each
  EXPECT_EQ(more, 9 + 7 * 10);
  EXPECT_EQ(name, "0000000A.FR9");  // 'Z' wraps to '0'
}

TEST(ArcmailName, RecognisesBundleNames) {
  struct Case {
    const char* name;
    bool expect;
  } cases[] = {
      {"00000001.MO0", true}, {"abc.sa9", true},      {"x.FRZ", true},
      {"x.MOX1", true},       {"/in/bound/x.tu5", true}, {"x.MO", false},
      {"x.XX0", false},       {"x.MO#", false},       {"x.pkt", false},
      {"MO0", false},         {"x.mo0/y", false},
  };
  // "MO0" has no dot, and in "x.mo0/y" the slash strips everything before "y", which has no dot.
  for (const auto& c : cases) EXPECT_EQ(IsArcmailName(c.name), c.expect) << c.name;
}
