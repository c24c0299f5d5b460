/*
 * Tests lookups on option lists built from explicit argument lines, mostly with an empty file
 * name. They cover every written form, the sorted search with equal lines merged, and a parameter
 * file with comments and includes found beside it.
 */
#include "shared/config/option_list.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

TEST(OptionList, OptionFormsAndValues) {
  struct Case {
    const char* line;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {"/Hold", "Hold", true, ""},
      {"-hold", "Hold", true, ""},
      {"HOLD=1", "Hold", true, "1"},
      {"Hold:1", "Hold", true, "1"},
      {"Hold 1", "Hold", true, "1"},
      {"HoldX", "Hold", false, ""},
      {"XHold", "Hold", false, ""},
      {"Address 2:240/100", "Address", true, "2:240/100"},
      {"NetFile C:\\FIDO\\IN", "NetFile", true, "C:\\FIDO\\IN"},
      {"  -Origin=  Mein System  ", "origin", true, "Mein System"},
      {"=x", "x", false, ""},
      {"h", "h", true, ""},
  };
  for (const Case& c : cases) {
    // The empty file name means the list holds only this one argument line.
    TOptionList list({c.line}, "");
    // Starting from "stale" checks that a failed lookup clears Value.
    std::string value = "stale";
    EXPECT_EQ(list.GetParam(c.name, value), c.found) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

TEST(OptionList, LinesAreSearchedSortedAndKeptOnce) {
  // "-x:1" sorts before "-x:2" and appears once, so two lines remain and "1" is found first.
  TOptionList list({"-x:2", "-x:1", "-x:1"}, "");
  EXPECT_EQ(list.Lines().size(), 2u);
  std::string value;
  EXPECT_TRUE(list.GetParam("X", value));
  EXPECT_EQ(value, "1");
}

TEST(OptionList, ParameterFileWithCommentsAndIncludes) {
  platform::ScratchDirForTests dir;
  const std::string main = dir / "post.par";
  ASSERT_EQ(platform::WriteWholeFile(main,
                                     "; header comment\r\n"
                                     "Area   ECHO.TEST   ; the area\r\n"
                                     "\r\n"
                                     "include more.par\r\n"
                                     "INCLUDE missing.par\r\n"),
            0);
  // The included file tries to include the main file again. That line must stay an ordinary line,
  // because includes are not followed inside included files.
  ASSERT_EQ(platform::WriteWholeFile(dir / "more.par", "From Hans ; sender\nINCLUDE post.par\n"), 0);

  // The argument "-Subj:Test" sits in the same set as the lines from the file.
  TOptionList list({"-Subj:Test"}, main);
  std::string value;
  EXPECT_TRUE(list.GetParam("Area", value));
  EXPECT_EQ(value, "ECHO.TEST");
  // "more.par" is not found as given, so it comes from the directory of post.par. The lower-case
  // "include" works because the keyword is compared in upper case.
  EXPECT_TRUE(list.GetParam("from", value));  // found through the include's directory
  EXPECT_EQ(value, "Hans");
  EXPECT_TRUE(list.GetParam("subj", value));
  EXPECT_EQ(value, "Test");
  // An INCLUDE line inside an included file is an ordinary line.
  EXPECT_TRUE(list.GetParam("include", value));
  EXPECT_EQ(value, "post.par");
  // The four lines are the argument, "Area ECHO.TEST", "From Hans" and the nested INCLUDE line.
  // Comment-only lines, empty lines and the two INCLUDE lines of the main file are not stored.
  EXPECT_EQ(list.Lines().size(), 4u);
}

TEST(OptionList, MissingParameterFileLeavesTheArguments) {
  TOptionList list({"-a"}, "/nonexistent/dir/file.par");
  EXPECT_EQ(list.Lines().size(), 1u);
  std::string value;
  EXPECT_FALSE(list.GetParam("b", value));
}
