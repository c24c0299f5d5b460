/*
 * Table-driven tests of the request parser: each test walks a vector of cases and checks every
 * result, streaming the input into the failure message so a failing row names itself. Nothing here
 * touches the outlet, the links or a message base; every test runs on strings alone.
 */
#include "shared/engine/areamgr/areamgr_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AreaMgrParse, NamesOfTheAreaManager) {
  struct Case {
    const char* name;
    bool mgr;
  };
  // "  tavrix" matches only because the name is trimmed and upper-cased, "areafix bitte" because
  // only the first word counts, "Areamanager" through the extra name passed below, while
  // "AREAFIXER" fails the exact comparison.
  const std::vector<Case> cases{
      {"Areafix", true},     {"AREAMGR", true},  {"  tavrix", true},    {"Areamanager", true},
      {"areafix bitte", true}, {"Hans Muster", false}, {"", false},     {"AREAFIXER", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAreaMgrNameOf(c.name, "Areamanager"), c.mgr) << c.name;
}

// Values that go into a store line: no control byte, DEL included.
TEST(AreaMgrParse, StorableValues) {
  struct Case {
    std::string value;
    bool storable;
  };
  // "Um\x84laut" passes because bytes from 0x80 up are no control bytes; the three-byte
  // std::string keeps its embedded zero byte, which a plain C string would cut off.
  const std::vector<Case> cases{
      {"GEHEIM", true},      {"mit Blank", true},  {"Um\x84laut", true}, {"~!#", true},
      {"AB\nCD", false},     {"AB\tCD", false},    {"AB\x7F" "CD", false}, {"\x7F", false},
      {std::string("A\0B", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStorableMgrValue(c.value), c.storable) << c.value;
}

TEST(AreaMgrParse, RequestLines) {
  struct Case {
    const char* raw;
    TMgrLine::Kind kind;
    const char* text;
  };
  // A leading 0x01 is skipped before trimming, the empty and the comment-only line give Skip,
  // anything starting with "---" ends the request, and a bare tag counts as a connect.
  const std::vector<Case> cases{
      {"", TMgrLine::Kind::Skip, ""},
      {"   ; nur ein Kommentar", TMgrLine::Kind::Skip, ""},
      {"\x01MSGID: 2:240/5 1234", TMgrLine::Kind::Skip, ""},
      {"---", TMgrLine::Kind::End, ""},
      {"--- GoldED", TMgrLine::Kind::End, ""},
      {"%list", TMgrLine::Kind::Command, "LIST"},
      {"  %Rescan=10 ; alle", TMgrLine::Kind::Command, "RESCAN=10"},
      {"+echo,r=50", TMgrLine::Kind::Connect, "ECHO,R=50"},
      {"+ other ", TMgrLine::Kind::Connect, "OTHER"},
      {"-Echo", TMgrLine::Kind::Disconnect, "ECHO"},
      {"-*", TMgrLine::Kind::Disconnect, "*"},
      {"plain.tag", TMgrLine::Kind::Connect, "PLAIN.TAG"},
  };
  for (const Case& c : cases) {
    const TMgrLine line = ParseMgrLine(c.raw);
    EXPECT_EQ(line.kind, c.kind) << c.raw;
    EXPECT_EQ(line.text, c.text) << c.raw;
  }
}

TEST(AreaMgrParse, SubjectSwitches) {
  // "L" without its dash names no switch, and the unknown "-X" gives the empty string.
  const std::vector<std::pair<const char*, const char*>> cases{
      {"-L", "%LIST"},   {"-Q", "%QUERY"},  {"-H", "%HELP"},  {"-?", "%HELP"}, {"-U", "%UNLINKED"},
      {"-S", "%STATUS"}, {"-P", "%PAUSE"},  {"-A", "%ACTIV"}, {"-X", ""},      {"L", ""},
  };
  for (const auto& [word, cmd] : cases) EXPECT_EQ(SubjectSwitchCommand(word), cmd) << word;
}

TEST(AreaMgrParse, PercentCommands) {
  struct Case {
    const char* text;
    TMgrCmd cmd;
    const char* arg;
    int32_t number;
  };
  // "LISTE" and "UNBEKANNT" stay None because commands match whole words; "RESCAN=X" still names
  // Rescan, with 0 as the number does not convert, and bare "COMPRESS" and "DAYS" give an empty
  // argument and 0.
  const std::vector<Case> cases{
      {"LIST", TMgrCmd::List, "", 0},
      {"L", TMgrCmd::List, "", 0},
      {"LISTE", TMgrCmd::None, "", 0},
      {"QUERY", TMgrCmd::Query, "", 0},
      {"UNLINKED", TMgrCmd::Unlinked, "", 0},
      {"AVAIL", TMgrCmd::Avail, "", 0},
      {"AVAILABLE", TMgrCmd::Avail, "", 0},
      {"STATUS", TMgrCmd::Status, "", 0},
      {"HELP", TMgrCmd::Help, "", 0},
      {"HILFE", TMgrCmd::Help, "", 0},
      {"PAUSE", TMgrCmd::Pause, "", 0},
      {"RESUME", TMgrCmd::Resume, "", 0},
      {"ACTIV", TMgrCmd::Resume, "", 0},
      {"ACTIVE", TMgrCmd::Resume, "", 0},
      {"COMPRESS ZIP", TMgrCmd::Compress, "ZIP", 0},
      {"COMPRESS=ARJ", TMgrCmd::Compress, "ARJ", 0},
      {"COMPRESS", TMgrCmd::Compress, "", 0},
      {"PWD NEUES", TMgrCmd::Pwd, "NEUES", 0},
      {"PKTPWD=ABC", TMgrCmd::PktPwd, "ABC", 0},
      {"NEWAREAINFO-", TMgrCmd::NewAreaInfoOff, "", 0},
      {"NEWAREAINFO", TMgrCmd::NewAreaInfoOn, "", 0},
      {"NEWAREAINFO+", TMgrCmd::NewAreaInfoOn, "", 0},
      {"ALL", TMgrCmd::ConnectAll, "", 0},
      {"+ALL", TMgrCmd::ConnectAll, "", 0},
      {"+*", TMgrCmd::ConnectAll, "", 0},
      {"-ALL", TMgrCmd::DisconnectAll, "", 0},
      {"-*", TMgrCmd::DisconnectAll, "", 0},
      {"RESCAN", TMgrCmd::Rescan, "", 0},
      {"RESCAN=25", TMgrCmd::Rescan, "", 25},
      {"RESCAN=X", TMgrCmd::Rescan, "", 0},
      {"DAYS 7", TMgrCmd::Days, "", 7},
      {"DAYS:14", TMgrCmd::Days, "", 14},
      {"DAYS=3", TMgrCmd::Days, "", 3},
      {"DAYS", TMgrCmd::Days, "", 0},
      {"UNBEKANNT", TMgrCmd::None, "", 0},
  };
  for (const Case& c : cases) {
    const TMgrCommand got = ParseMgrCommand(c.text);
    EXPECT_EQ(got.cmd, c.cmd) << c.text;
    EXPECT_EQ(got.arg, c.arg) << c.text;
    EXPECT_EQ(got.number, c.number) << c.text;
  }
}

TEST(AreaMgrParse, ConnectLinesWithOptions) {
  struct Case {
    const char* line;
    const char* tag;
    bool hasOptions;
    int32_t count;  // after the line, starting from -1
    int32_t days;   // likewise
  };
  // Starting both values at -1 shows which option wrote them: "ECHO,R" writes 0, "ECHO,D" writes
  // nothing, and in "ECHO,X=1,R=2,R=3" only the second and third words are read, so the count ends
  // at 2.
  const std::vector<Case> cases{
      {"ECHO", "ECHO", false, -1, -1},
      {"ECHO,R=50", "ECHO", true, 50, -1},
      {"ECHO,R", "ECHO", true, 0, -1},
      {"ECHO/R:10/D=5", "ECHO", true, 10, 5},
      {"ECHO , D=5", "ECHO", false, -1, 5},
      {"ECHO,D", "ECHO", false, -1, -1},
      {"ECHO,X=1,R=2,R=3", "ECHO", true, 2, -1},
  };
  for (const Case& c : cases) {
    int32_t count = -1, days = -1;
    const TConnectLine got = ParseConnectLine(c.line, count, days);
    EXPECT_EQ(got.tag, c.tag) << c.line;
    EXPECT_EQ(got.hasOptions, c.hasOptions) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
    EXPECT_EQ(days, c.days) << c.line;
  }
}

TEST(AreaMgrParse, Wildcards) {
  struct Case {
    const char* pattern;
    const char* tag;
    bool connect;
    bool disconnect;
  };
  // The rows where connect and disconnect differ pin the two end rules: "*ECHO" in "ECHO" is found
  // at 0, which is the tag's end for a connect but not past its first character for a disconnect;
  // in "ABC.ECHO.X" it is the other way round. For "AB*CD" the part before the star is dropped, so
  // "XYCD" matches.
  const std::vector<Case> cases{
      {"ECH*", "ECHO", true, true},
      {"ECH*", "ECHO.ABC", true, true},
      {"ECH*", "MY.ECHO", false, false},
      {"*ECHO", "MY.ECHO", true, true},
      {"*ECHO", "ECHO", true, false},
      {"*ECHO", "ABC.ECHO.X", false, true},
      {"*ECHO", "ECHO.ABC", false, false},
      {"*ECHO", "ECHO.ECHO", false, false},
      {"AB*CD", "XYCD", true, true},
      {"*", "ANY", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectWildcardMatch(c.pattern, c.tag), c.connect) << c.pattern << " " << c.tag;
    EXPECT_EQ(DisconnectWildcardMatch(c.pattern, c.tag), c.disconnect) << c.pattern << " " << c.tag;
  }
  // Only a pattern that leaves nothing besides the '*' matches all.
  EXPECT_TRUE(WildcardMatchesAll("*"));
  EXPECT_FALSE(WildcardMatchesAll("A*"));
  EXPECT_FALSE(WildcardMatchesAll("*A"));
}

}  // namespace
