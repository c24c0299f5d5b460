/*
 * Checks on a scratch directory how TakeExtractedPackets sorts an extracted bundle's contents and
 * how SetBundleAside steps through its error names. MessageProc is swapped for a lambda that
 * collects error lines and is put back right after the call, so only that call's errors are
 * counted.
 */
#include "shared/engine/arcmail/inbound_bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/test_files.h"

namespace {

TEST(InboundBundle, TakesOnlyRegularPacketsUnderFreeNames) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::MakeDirectory(dir / "in"), 0);
  // This older packet's name is matched in another case by the new one; it must keep its contents.
  ASSERT_EQ(platform::WriteWholeFile(dir / "in/0000AAAA.PKT", "older bundle"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "secret", "secret"), 0);
  std::string x = MakeBundleExtractDir(dir / "in");
  ASSERT_FALSE(x.empty());
  ASSERT_EQ(platform::WriteWholeFile(x + "/0000aaaa.pkt", "new one"), 0);  // same name, other case
  ASSERT_EQ(platform::WriteWholeFile(x + "/0000BBBB.Pkt", "second"), 0);
  ASSERT_EQ(platform::WriteWholeFile(x + "/readme.txt", "not a packet"), 0);
  // Two links, one to a real file outside the bundle and one dangling, plus a directory named like
  // a packet: none is a plain file, so none is taken.
  ASSERT_EQ(symlink((dir / "secret").c_str(), (x + "/link.pkt").c_str()), 0);
  ASSERT_EQ(symlink("/nowhere", (x + "/dangling.pkt").c_str()), 0);
  ASSERT_EQ(platform::MakeDirectory(x + "/dir.pkt"), 0);

  std::vector<std::string> errors;
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  std::vector<std::string> taken;
  const int moved = TakeExtractedPackets(x, dir / "in", taken, "/in/0000abcd.mo0");
  MessageProc = saved;
  // Only 0000aaaa.pkt and 0000BBBB.Pkt are moved, because readme.txt does not match *.pkt.
  EXPECT_EQ(moved, 2);
  // The links are dropped, and the log says so.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Fehler: /in/0000abcd.mo0 enthielt 2 symbolische(n) Link(s), nicht übernommen: "))
      << errors[0];
  EXPECT_NE(errors[0].find("link.pkt"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("dangling.pkt"), std::string::npos) << errors[0];
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_FALSE(platform::PathExists(x));
  // The older packet is untouched, so the new 0000aaaa.pkt went under a serial name counted from
  // the clock.
  EXPECT_EQ(testfiles::ReadText(dir / "in/0000AAAA.PKT"), "older bundle");
  EXPECT_EQ(testfiles::ReadText(dir / "in/0000BBBB.Pkt"), "second");
  std::vector<std::string> contents;
  for (const auto& t : taken) contents.push_back(testfiles::ReadText(t));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"new one", "second"}));
  // Everything in the inbound is a regular file: the packets and the older one.
  auto listing = platform::ListDirectory(dir / "in/*");
  // There are three entries: the older packet, 0000BBBB.Pkt under its own name and the renamed
  // packet. No link reached the inbound.
  EXPECT_EQ(listing.size(), 3u);
  EXPECT_EQ(testfiles::ReadText(dir / "secret"), "secret");
}

TEST(InboundBundle, FailedBundleSteppedThroughErrorNames) {
  platform::ScratchDirForTests dir;
  std::string bundle = dir / "12345678.MO0";
  ASSERT_EQ(platform::WriteWholeFile(bundle, "1"), 0);
  EXPECT_EQ(SetBundleAside(bundle), dir / "12345678.ERR");
  ASSERT_EQ(platform::WriteWholeFile(bundle, "2"), 0);
  // ERR is already taken, so the second bundle goes to ER0 and the third to ER1.
  EXPECT_EQ(SetBundleAside(bundle), dir / "12345678.ER0");
  ASSERT_EQ(platform::WriteWholeFile(bundle, "3"), 0);
  EXPECT_EQ(SetBundleAside(bundle), dir / "12345678.ER1");
  // Once ER2 to ER9 are filled, no name is free: SetBundleAside returns '' and the bundle keeps
  // its name and contents, while the first aside still holds 1.
  for (char d = '2'; d <= '9'; ++d)
    ASSERT_EQ(platform::WriteWholeFile(dir / (std::string("12345678.ER") + d), "x"), 0);
  ASSERT_EQ(platform::WriteWholeFile(bundle, "4"), 0);
  EXPECT_EQ(SetBundleAside(bundle), "");
  EXPECT_EQ(testfiles::ReadText(bundle), "4");
  EXPECT_EQ(testfiles::ReadText(dir / "12345678.ERR"), "1");
}

}  // namespace
