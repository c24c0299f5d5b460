/*
 * Exercises WriteFlo in a scratch home: a file is listed only once, it is queued again after a
 * sent mark, points and foreign zones get their own paths, and missing files and busy nodes are
 * refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/config/flow_file.h"
#include "shared/config/outbound_names.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

// An outbound whose main zone is 2.
class FlowFile : public ScratchHomeTest {
 protected:
  // Sets the outbound to home_ + "out/" and the main zone to 2, so zone-2 addresses go straight
  // into out/.
  bool WriteFlo(const std::string& fileName, const TNodeAddr& addr, uint8_t flavour, uint8_t action) {
    return ::WriteFlo(home_ + "out/", 2, fileName, addr, flavour, action);
  }
};

TEST_F(FlowFile, WriteFloListsAnArchiveOnce) {
  Write("6d05f002.mo0", "bundle");
  const std::string bundle = home_ + "6d05f002.mo0";
  const TNodeAddr node{2, 240, 1, 0};
  EXPECT_TRUE(WriteFlo(bundle, node, Flavour::Hold, FloAction::Truncate));
  EXPECT_TRUE(WriteFlo(bundle, node, Flavour::Hold, FloAction::Truncate));
  EXPECT_EQ(Read("out/00F00001.HLO"), "#" + bundle + "\n");
  EXPECT_FALSE(std::filesystem::exists(root_ / "out/00f00001.bsy"));  // released after writing

  // A line the mailer marked as sent does not count: the new bundle of the
  // same name is queued again.
  Write("out/00F00001.HLO", "~" + bundle + "\r\n/other/file");
  // The '~' line for the same path does not count as a listing, so a new line is appended; the
  // unterminated last line first gets its newline.
  EXPECT_TRUE(WriteFlo(bundle, node, Flavour::Hold, FloAction::Truncate));
  EXPECT_EQ(Read("out/00F00001.HLO"), "~" + bundle + "\r\n/other/file\n#" + bundle + "\n");

  // Zone 1 differs from the main zone 2, so the flow file goes to out.001 inside the point's
  // directory, and flavour 0 gives the .FLO name.
  EXPECT_TRUE(WriteFlo(bundle, {1, 2, 3, 4}, 0, FloAction::Delete));
  EXPECT_EQ(Read("out.001/00020003.pnt/00000004.FLO"), "^" + bundle + "\n");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FlowFile, WriteFloRefusesMissingFilesAndBusyNodes) {
  // The missing file is refused before any lock or directory is made, which is why out/ never
  // appears.
  EXPECT_FALSE(WriteFlo(home_ + "missing.mo0", {2, 240, 1, 0}, 0, 0));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_NE(reports_[0].text.find(" (" + home_ + "missing.mo0)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root_ / "out"));

  Write("b.mo0", "bundle");
  std::filesystem::create_directories(root_ / "out");
  Write("out/00f00001.bsy", "");  // the mailer is talking to the node
  EXPECT_FALSE(WriteFlo(home_ + "b.mo0", {2, 240, 1, 0}, 0, 0));
  EXPECT_TRUE(Reported("Node 2:240/1 ist online"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "out/00F00001.FLO"));
  // A busy file that another holder created is left in place.
  EXPECT_TRUE(std::filesystem::exists(root_ / "out/00f00001.bsy"));
}

}  // namespace
