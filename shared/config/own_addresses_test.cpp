/*
 * Tests the own-address list. It checks that AddAka refuses duplicates and zoneless addresses,
 * that GetAka clamps its 1-based position, and how ReadAkaFile handles a comment line, a comma
 * field, an unparsable line, a trailing comment, a too-short line and a missing file.
 */
#include "shared/config/own_addresses.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

TEST(OwnAddresses, AddGetAndLookup) {
  TAkaList akas;
  EXPECT_TRUE(AddAka(akas, {2, 240, 1, 0}));
  EXPECT_FALSE(AddAka(akas, {2, 240, 1, 0}));  // listed already
  EXPECT_TRUE(AddAka(akas, {2, 240, 1, 1}));   // the point counts
  EXPECT_FALSE(AddAka(akas, {0, 240, 2, 0}));  // no zone
  EXPECT_EQ(akas.size(), 2u);
  TNodeAddr a;
  // Position 0 falls back to the first address.
  EXPECT_TRUE(GetAka(akas, 0, a));
  EXPECT_EQ(a, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_TRUE(GetAka(akas, 2, a));
  EXPECT_EQ(a, (TNodeAddr{2, 240, 1, 1}));
  EXPECT_FALSE(GetAka(akas, 3, a));
}

TEST(OwnAddresses, OlderAddressFile) {
  platform::ScratchDirForTests dir;
  std::vector<std::string> errors;
  // MessageProc is swapped for a collector of error reports and put back right after reading, so
  // the only report checked is the one for the malformed line.
  TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  ASSERT_EQ(platform::WriteWholeFile(dir / "TXRAKA.CFG",
                                     "; own addresses\r\n2:240/100, main\r\n1:2/3\n"
                                     "x:y/z\n  21:1/2.5 ; point\n1:2\n"),
            0);
  // The preset entry must vanish because reading clears the list first. Of the five address lines,
  // "x:y/z" fails and "1:2" is too short, which leaves three.
  TAkaList akas = {{9, 9, 9, 9}};
  EXPECT_EQ(ReadAkaFile(dir / "TXRAKA.CFG", akas), 0);
  MessageProc = saved;
  ASSERT_EQ(akas.size(), 3u);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(akas[0]), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(akas[2]), "21:1/2.5");
  EXPECT_EQ(errors, std::vector<std::string>{"Fehler in TXRAKA.CFG Line: x:y/z"});

  TAkaList kept = {{2, 2, 2, 0}};
  // A missing file succeeds and keeps the list as it was.
  EXPECT_EQ(ReadAkaFile(dir / "missing.cfg", kept), 0);
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
