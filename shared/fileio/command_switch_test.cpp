/*
 * Tests the switch parser on argument lists given directly and on the stored program arguments.
 * The FindSwitch cases cover both prefixes, any case, values after the first ':' being trimmed,
 * paths that begin with '/', the last non-empty value winning, and the "@" name. The
 * IsSwitchArgument and IsKnownSwitch tables check that '/' counts only before a known name, while
 * '-' always marks the switch form.
 */
#include "shared/fileio/command_switch.h"

#include <gtest/gtest.h>

#include "shared/fileio/program_arguments.h"

using fileutil::FindSwitch;
using fileutil::IsKnownSwitch;
using fileutil::IsSwitchArgument;

TEST(FindSwitch, TableOfArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {{"-debug"}, "Debug", true, ""},
      {{"/debug"}, "Debug", true, ""},
      {{"-DEBUG"}, "debug", true, ""},
      {{"TOSS", "/nozip"}, "NoZip", true, ""},
      {{"/NoZip"}, "NoZip", true, ""},
      {{"-Debug:x"}, "Debug", true, "x"},
      {{"-f:value"}, "f", true, "value"},
      {{"-subj: Hallo_Welt "}, "subj", true, "Hallo_Welt"},  // trimmed, case kept
      {{"-dest:2:240/100"}, "dest", true, "2:240/100"},      // value is all behind the first ':'
      {{"/tmp/x"}, "tmp", false, ""},                         // a path, not a switch
      {{"/nozip/file.pkt"}, "NoZip", false, ""},
      {{"-debugx"}, "Debug", false, ""},
      {{"debug"}, "Debug", false, ""},                        // a word, not a switch
      {{"-"}, "", false, ""},
      {{"-to:A", "-to:", "-to:B"}, "to", true, "B"},          // last non-empty value decides
      {{"-to:A", "-to:"}, "to", true, "A"},
      {{"@"}, "@", true, ""},
      {{"@:list.txt"}, "@", true, "list.txt"},
      {{"-@"}, "@", false, ""},
  };
  for (const Case& c : cases) {
    // value starts as "stale", so each case also shows that FindSwitch clears it, even when
    // nothing is found.
    std::string value = "stale";
    EXPECT_EQ(FindSwitch(c.args, c.name, value), c.found) << c.args[0] << " / " << c.name;
    EXPECT_EQ(value, c.value) << c.args[0] << " / " << c.name;
  }
}

TEST(FindSwitch, ReadsTheStoredProgramArguments) {
  const char* argv[] = {"txr2", "TOSS", "-Debug:2"};
  SetProgramArguments(3, argv);
  std::string value;
  EXPECT_TRUE(FindSwitch("debug", value));
  EXPECT_EQ(value, "2");
  // TOSS has no leading '-' or '/', so SwitchName yields an empty name that never matches.
  EXPECT_FALSE(FindSwitch("TOSS", value));  // a command word is not a switch
  // Storing no arguments resets the shared list so that later tests see none, and FindSwitch then
  // finds nothing.
  SetProgramArguments(0, nullptr);
  EXPECT_FALSE(FindSwitch("debug", value));
}

TEST(IsSwitchArgument, SlashOnlyBeforeAKnownName) {
  const std::vector<std::string> known = {"JAM", "New", "Link"};
  struct Case {
    const char* arg;
    bool isSwitch;
  } cases[] = {
      {"/jam", true},    {"/NEW", true},   {"/link:x", true}, {"-anything", true},
      {"/tmp/x", false}, {"/jam/x", false}, {"/", false},     {"PACK", false},
      {"file.txt", false},
  };
  // '-anything' counts although it is not in the known list, while '/jam/x' does not, because its
  // name part is "JAM/X".
  for (const Case& c : cases) EXPECT_EQ(IsSwitchArgument(c.arg, known), c.isSwitch) << c.arg;
}

TEST(IsKnownSwitch, OnlyTheKnownNamesInEitherForm) {
  const std::vector<std::string> known = {"NoZip", "ALL"};
  struct Case {
    const char* arg;
    bool known;
  } cases[] = {
      {"-NoZip", true},  {"/nozip", true}, {"-all:x", true}, {"-TOSS", false}, {"/TOSS", false},
      {"-", false},      {"/", false},     {"NoZip", false}, {"/nozip/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownSwitch(c.arg, known), c.known) << c.arg;
}
