/*
 * Tests AnnounceBundle against a *.MSG netmail folder in a scratch home. One test writes notices
 * and reads them back to check the sender, recipient, subject, attributes and kludges. The other
 * checks that a missing folder is reported and left unopened.
 */
#include "shared/config/arcmail_notice.h"

#include <gtest/gtest.h>

#include "shared/config/main_config.h"
#include "shared/config/outbound_names.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

class ArcmailNotice : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    settings_.NetmailBaseTyp = MsgBaseType::FidoMsg;
    settings_.NetmailPath = home_ + "netmail/";
    // reports_ is cleared after the base set-up so only this test's reports count.
    reports_.clear();
  }
  void TearDown() override {
    // Closes the folder that AnnounceBundle may have left open in folder_.
    CloseMsgBase(folder_);
    ScratchHomeTest::TearDown();
  }
  bool Announce(const std::string& fileName, const std::string& toName, uint8_t flavour) {
    return AnnounceBundle(folder_, settings_, serials_, fileName, toName, {2, 240, 1, 0},
                          {2, 240, 5000, 0}, flavour);
  }

  TMainConfig settings_;
  std::unique_ptr<TMsgBase> folder_;  // the netmail folder while it is open
  TMsgIdSerials serials_;
};

TEST_F(ArcmailNotice, IsAFileAttachFromArcmail) {
  // The directory must exist; the other test shows that without it the folder does not open.
  std::filesystem::create_directories(root_ / "netmail");
  Write("6d05f002.mo0", "bundle");
  // Both "" and "X" are shorter than two characters and become "Sysop".
  for (const char* to : {"", "X"}) EXPECT_TRUE(Announce(home_ + "6d05f002.mo0", to, Flavour::Crash));
  EXPECT_TRUE(Announce(home_ + "6d05f002.mo0", "Hans Bauer", 0));
  // The missing bundle writes nothing, so the folder holds three messages.
  EXPECT_FALSE(Announce(home_ + "missing.mo0", "", 0));
  // Closing first lets the fresh OpenMsgBase read everything that was appended.
  CloseMsgBase(folder_);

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
    // Scanned is masked out and TruncFile is not expected; only the first two notices were sent
    // with Crash.
    EXPECT_EQ(msg.Header.Attr & ~MsgAttr::Scanned, flags | (i < 2 ? MsgAttr::Crash : 0));
    std::string value;
    msg.GetKludge("FLAGS", value);
    EXPECT_EQ(value, "TFS XMA");
    msg.GetKludge("TID:", value);
    EXPECT_EQ(value, ProgName + " v" + ProgVersion);
    msg.GetKludge("INTL", value);
    // INTL carries the destination first and the origin second.
    EXPECT_EQ(value, "2:240/1 2:240/5000");
  }
}

TEST_F(ArcmailNotice, NoneWithoutANetmailFolder) {
  settings_.NetmailPath = home_ + "none/";
  Write("6d05f002.mo0", "bundle");
  EXPECT_FALSE(Announce(home_ + "6d05f002.mo0", "", 0));
  // The failed open leaves folder_ empty.
  EXPECT_EQ(folder_, nullptr);
  EXPECT_TRUE(Reported("Error: Netmailfolder open error, ARCmail nicht geschrieben " + home_ +
                       "6d05f002.mo0"));
}

}  // namespace
