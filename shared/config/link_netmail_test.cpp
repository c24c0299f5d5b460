/*
 * Tests TLink::SendNetmail against a FidoMsg netmail folder created in a scratch home directory.
 * SetUp gives the link a destination, a UseAka and a sysop, and points the MSGID serials at the
 * same home. Each test then either reads message 1 back to check its header, attributes, kludges
 * and body, or checks that a missing or broken folder yields false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/config/link.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

class SendNetmail : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    serials_.SetStateDir(home_);
    folder_ = home_ + "netmail/";
    netmail_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folder_, 0);
    ASSERT_NE(netmail_, nullptr);
    link_.Rec.Address = {2, 240, 1, 0};
    link_.Rec.UseAka = {2, 240, 5, 0};
    link_.Rec.Sysop = "Otto Normal";
  }
  void TearDown() override {
    CloseMsgBase(netmail_);
    ScratchHomeTest::TearDown();
  }

  // Message n of the netmail folder, read through a base of its own.
  bool ReadBack(int32_t n, TMemMsg& msg) {
    std::unique_ptr<TMsgBase> folder = OpenMsgBase(MsgBaseType::FidoMsg, folder_, 0);
    if (!folder) return false;
    folder->SeekMsg(n);
    return folder->Found() && folder->ReadMsg(&msg) == 0;
  }
  static std::string Kludge(TMemMsg& msg, const char* name) {
    std::string value;
    msg.GetKludge(name, value);
    return value;
  }

  TMsgIdSerials serials_;
  std::unique_ptr<TMsgBase> netmail_;
  std::string folder_;
  TLink link_;
};

TEST_F(SendNetmail, BundleNoticeToTheSysop) {
  link_.SetNetmailStatus(4);  // crash
  ASSERT_TRUE(link_.SendNetmail("", "", "Wichtige Mitteilung", "Das Bundle ist zu alt.",
                                netmail_.get(), serials_));

  TMemMsg msg;
  ASSERT_TRUE(ReadBack(1, msg));
  const TMsgHeader& h = msg.Header;
  // With from left empty, the sender is the program name; with to empty, the recipient is the
  // link's sysop.
  EXPECT_EQ(h.FromName, "Tavrix");
  EXPECT_EQ(h.ToName, "Otto Normal");
  EXPECT_EQ(h.Subject, "Wichtige Mitteilung");
  EXPECT_TRUE(znstring::SAMEADDR(h.OrigAddr, TNodeAddr{2, 240, 5, 0}));
  EXPECT_TRUE(znstring::SAMEADDR(h.DestAddr, TNodeAddr{2, 240, 1, 0}));
  for (TMsgAttr attr : {MsgAttr::Local, MsgAttr::Private, MsgAttr::KillSent, MsgAttr::Crash})
    EXPECT_TRUE(msg.TestAttr(attr)) << attr;
  // Netmail status 4 gives Crash alone; Hold and Direct stay clear.
  EXPECT_FALSE(msg.TestAttr(MsgAttr::Hold | MsgAttr::Direct));

  // INTL names the link's address first, then the UseAka the message is sent from.
  EXPECT_EQ(Kludge(msg, "\x01INTL"), "2:240/1 2:240/5");
  EXPECT_EQ(Kludge(msg, "\x01PID:"), "Tavrix v2.40B01");
  const std::string msgId = Kludge(msg, "\x01MSGID:");
  // MSGID begins with the origin aka and a space, followed by an eight-character serial from
  // serials_.
  EXPECT_EQ(msgId.rfind("2:240/5 ", 0), 0u) << msgId;
  EXPECT_EQ(msgId.size(), std::string("2:240/5 ").size() + 8);
  // The serials keep their state in the directory they were given.
  EXPECT_TRUE(std::filesystem::exists(root_ / "txrmsgid.dat"));
  std::string body;
  msg.ReadBodyLine(body, 255);
  EXPECT_EQ(body, "Das Bundle ist zu alt.");
}

// The configuration program unsubscribes an area it drops.
TEST_F(SendNetmail, AreaManagerRequest) {
  link_.Rec.MgrPwd = "GEHEIM";
  link_.SetNetmailStatus(1);  // hold
  // The area-manager request carries the manager password as its subject and the command
  // "-FIDO.GER" as its body.
  ASSERT_TRUE(link_.SendNetmail("", "Areamgr", link_.Rec.MgrPwd, "-FIDO.GER",
                                netmail_.get(), serials_));
  TMemMsg msg;
  ASSERT_TRUE(ReadBack(1, msg));
  EXPECT_EQ(msg.Header.ToName, "Areamgr");
  EXPECT_EQ(msg.Header.Subject, "GEHEIM");
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Hold));
  EXPECT_FALSE(msg.TestAttr(MsgAttr::Crash | MsgAttr::Direct));
}

TEST_F(SendNetmail, NamesFallBack) {
  // With both the sysop name and to empty, the recipient falls back to "Sysop".
  link_.Rec.Sysop = "";
  ASSERT_TRUE(link_.SendNetmail("Der Sysop", "", "s", "t", netmail_.get(), serials_));
  TMemMsg msg;
  ASSERT_TRUE(ReadBack(1, msg));
  EXPECT_EQ(msg.Header.ToName, "Sysop");
  EXPECT_EQ(msg.Header.FromName, "Der Sysop");
}

TEST_F(SendNetmail, NothingWithoutNetmailFolder) {
  CloseMsgBase(netmail_);
  // After CloseMsgBase, SendNetmail must report false and leave no message 1 behind.
  EXPECT_FALSE(link_.SendNetmail("", "", "s", "t", netmail_.get(), serials_));
  TMemMsg msg;
  EXPECT_FALSE(ReadBack(1, msg));
}

// The folder vanished: the netmail was not written and the caller hears so.
TEST_F(SendNetmail, AFailedWriteIsNoSuccess) {
  std::filesystem::remove_all(root_ / "netmail");
  // A plain file now stands where the folder was, so the write fails and SendNetmail must return
  // false.
  Write("netmail", "in the way");
  EXPECT_FALSE(link_.SendNetmail("", "", "s", "t", netmail_.get(), serials_));
}

}  // namespace
