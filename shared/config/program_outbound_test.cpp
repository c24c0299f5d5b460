/*
 * Tests the program base's outbound side in a scratch home whose main AKA is 2:240/5000. It checks
 * flow and packet names built from that address, ARCmail file-attach notices written to a *.MSG
 * netmail folder and then read back with their header, attributes and kludges, and AKAs taken from
 * the older address file when tavrix.ini names none.
 */
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "shared/config/outbound_names.h"
#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

class ProgramOutbound : public ProgramBaseTestHome {
 protected:
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    base_ = std::make_unique<TProgramBase>(InstallerMode);
    // The first AKA gives the main zone 2, which decides the plain out/ directory.
    base_->AkaList = {{2, 240, 5000, 0}};
    base_->OutBound = home_ + "out/";
    reports_.clear();
  }
  void TearDown() override {
    base_.reset();
    ProgramBaseTestHome::TearDown();
  }
  std::unique_ptr<TProgramBase> base_;
};

TEST_F(ProgramOutbound, OutboundNameFromTheMainAddress) {
  // Net 240 is F0 in hex, which gives 00F00001. An extension given with or without a dot ends up
  // as .HLO or .PKT. Point 7 goes into a .pnt directory named after the boss node in lower case.
  EXPECT_EQ(base_->OutboundName({2, 240, 1, 0}, "HLO", false), home_ + "out/00F00001.HLO");
  EXPECT_EQ(base_->OutboundName({1, 1, 1, 0}, ".PKT", false), home_ + "out.001/00010001.PKT");
  EXPECT_EQ(base_->OutboundName({2, 240, 1, 7}, ".FLO", false),
            home_ + "out/00f00001.pnt/00000007.FLO");
}

TEST_F(ProgramOutbound, ArcmailNoticeIsAFileAttachFromArcmail) {
  std::filesystem::create_directories(root_ / "netmail");
  base_->NetmailBaseTyp = MsgBaseType::FidoMsg;
  base_->NetmailPath = home_ + "netmail/";
  // With no open base, ArcmailNotice must open the folder at NetmailPath itself.
  base_->NetmailBase.reset();
  Write("6d05f002.mo0", "bundle");
  // Both "" and "X" are shorter than two characters, so both notices go to "Sysop".
  for (const char* to : {"", "X"})
    EXPECT_TRUE(base_->ArcmailNotice(home_ + "6d05f002.mo0", to, {2, 240, 1, 0},
                                     {2, 240, 5000, 0}, Flavour::Crash));
  EXPECT_TRUE(base_->ArcmailNotice(home_ + "6d05f002.mo0", "Hans Bauer", {2, 240, 1, 0},
                                   {2, 240, 5000, 0}, 0));
  // A missing file is refused after the base is open, so no third message is written by this call
  // and the folder holds three.
  EXPECT_FALSE(base_->ArcmailNotice(home_ + "missing.mo0", "", {2, 240, 1, 0},
                                    {2, 240, 5000, 0}, 0));
  // The program's handle is dropped before the folder is opened a second time for reading.
  base_->NetmailBase.reset();

  std::unique_ptr<TMsgBase> folder = OpenMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->MsgCount(), 3);
  folder->SeekMsg(folder->LowMsgNum());
  const char* expectedTo[] = {"Sysop", "Sysop", "Hans Bauer"};
  for (int i = 0; i < 3; ++i, folder->SeekNext()) {
    ASSERT_TRUE(folder->Found());
    TMemMsg msg;
    folder->LoadMsg(msg);
    EXPECT_EQ(msg.GetFrom(), "ARCmail");
    EXPECT_EQ(msg.GetTo(), expectedTo[i]);
    EXPECT_EQ(msg.GetSubject(), home_ + "6d05f002.mo0");
    // A *.MSG attribute word has no truncate bit: FLAGS TFS carries it.
    const TMsgAttr flags =
        MsgAttr::Local | MsgAttr::Private | MsgAttr::KillSent | MsgAttr::FileAttach;
    // Scanned is masked out because the stored message may carry it. TruncFile is absent, and only
    // the first two notices were sent with Crash flavour.
    EXPECT_EQ(msg.Header.Attr & ~MsgAttr::Scanned, flags | (i < 2 ? MsgAttr::Crash : 0));
    std::string value;
    msg.GetKludge("FLAGS", value);
    EXPECT_EQ(value, "TFS XMA");
    msg.GetKludge("TID:", value);
    EXPECT_EQ(value, ProgName + " v" + ProgVersion);
    msg.GetKludge("INTL", value);
    // The INTL kludge names the destination first, then the origin.
    EXPECT_EQ(value, "2:240/1 2:240/5000");
  }
}

}  // namespace

namespace {

using ProgramAkas = ProgramBaseTestHome;

// The three AKAs come from TXRAKA.CFG. FindBestAka prefers a match on zone and net, then falls
// back to the first AKA of the zone, and fails for a zone with no AKA.
TEST_F(ProgramAkas, OlderAddressFileWhenTavrixIniNamesNone) {
  Write("TXRAKA.CFG", "2:240/1\n2:241/5\n1:1/1\n");
  TProgramBase base(InstallerMode);
  EXPECT_EQ(base.AkaCount(), 3);
  TNodeAddr aka;
  EXPECT_TRUE(base.FindBestAka({2, 241, 7, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 241, 5, 0}));
  EXPECT_TRUE(base.FindBestAka({2, 999, 1, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_FALSE(base.FindBestAka({3, 1, 1, 0}, aka));
  // 1:1/1 is already listed, so AddAka refuses it and the count stays 3.
  EXPECT_FALSE(base.AddAka({1, 1, 1, 0}));
  EXPECT_EQ(base.AkaCount(), 3);
  EXPECT_TRUE(base.IsOwnAka({1, 1, 1, 0}));
  // GetAka counts from 1, so index 1 is the first line of the file.
  EXPECT_TRUE(base.GetAka(1, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 240, 1, 0}));
}

}  // namespace
