/*
 * Pins the output of DosErrorText: a known code gives a text padded with spaces to 43 characters,
 * and any other code gives "DosFehler" and the number, unpadded.
 */
#include "shared/config/dos_error_text.h"

#include <gtest/gtest.h>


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
  EXPECT_EQ(DosErrorText(81), "DosFehler 81");
}
