/*
 * Tests the padding of known codes, the fallback text for codes without an entry, and that errno
 * values mapped through platform::OsErrorFromErrno land on the expected texts.
 */
#include "shared/fileio/dos_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os_error.h"


using fileutil::DosErrorText;

TEST(DosErrorText, KnownCodesArePaddedTo43Characters) {
  EXPECT_EQ(DosErrorText(32), "Sharing violation                          ");
  EXPECT_EQ(DosErrorText(2), "File not found" + std::string(29, ' '));
  EXPECT_EQ(DosErrorText(4), "Too many open files, no file handles left  ");
  EXPECT_EQ(DosErrorText(90).size(), 43u);
}

TEST(DosErrorText, UnknownCodesNameTheNumber) {
  EXPECT_EQ(DosErrorText(99), "DosFehler 99");
  EXPECT_EQ(DosErrorText(0), "DosFehler 0");
  // 81 falls in a gap of the table between 80 and 82.
  EXPECT_EQ(DosErrorText(81), "DosFehler 81");
}

TEST(DosErrorText, TextsOfErrnoCodes) {
  struct Case {
    int err;
    const char* text;
  } cases[] = {{ENOENT, "File not found"}, {EACCES, "Access denied"}, {ENOSPC, "Handle disk full"},
               {EEXIST, "File exists"},    {EXDEV, "Not same device"}};
  for (const Case& c : cases) {
    const std::string text = DosErrorText(platform::OsErrorFromErrno(c.err));
    // Trailing blanks are stripped before comparing, so a case need not know the padding of its
    // text.
    EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.text) << c.err;
  }
}
