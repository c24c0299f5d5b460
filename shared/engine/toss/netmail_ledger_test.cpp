#include "shared/engine/toss/netmail_ledger.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

class NetmailLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir_ / "netmail/", 0);
    ASSERT_TRUE(folder_);
    for (const std::string& packet : {packet_, otherPacket_}) ASSERT_EQ(platform::WriteWholeFile(packet, "PKT"), 0);
  }
  void TearDown() override { CloseMsgBase(folder_); }

  static TMemMsg Netmail(const std::string& from, const std::string& msgid) {
    TMemMsg m;
    m.Clear(MsgType::Netmail);
    m.SetFrom(from);
    m.SetSubject("Betreff");
    m.PutString((msgid.empty() ? "" : "\x01MSGID: " + msgid + "\r") + "Hallo\r");
    return m;
  }

  platform::ScratchDirForTests dir_;
  std::unique_ptr<TMsgBase> folder_;
  const std::string record_ = dir_ / "txrtoss.nml";
  const std::string packet_ = dir_ / "0000AB01.PKT";
  const std::string otherPacket_ = dir_ / "0000AB02.PKT";
};

// A run noted two netmails of a packet and was killed after storing the
// first: the next run finds that one in the folder, by MSGID and sender,
// and only for that packet; the other was noted, not stored.
TEST_F(NetmailLedger, ANetmailNotedBeforeAKillIsRecognisedOnlyWhenTheFolderHoldsIt) {
  TMemMsg stored = Netmail("Hans Muster", "2:240/5 0000abcd");
  TMemMsg notStored = Netmail("Hans Muster", "2:240/5 0000abce");
  {
    TNetmailLedger killed;
    killed.Load(record_);
    killed.NoteStoring(packet_, stored);
    ASSERT_EQ(folder_->WriteMsg(&stored), 0);
    killed.NoteStoring(packet_, notStored);
  }
  TNetmailLedger next;
  next.Load(record_);
  EXPECT_TRUE(next.StoredBefore(packet_, stored, folder_.get()));
  EXPECT_FALSE(next.StoredBefore(packet_, notStored, folder_.get()));
  EXPECT_FALSE(next.StoredBefore(otherPacket_, stored, folder_.get())) << "another packet's netmail";
  TMemMsg otherSender = Netmail("Eva Empfang", "2:240/5 0000abcd");
  EXPECT_FALSE(next.StoredBefore(packet_, otherSender, folder_.get())) << "the same MSGID from another writer";
  EXPECT_FALSE(next.StoredBefore(packet_, stored, nullptr)) << "no folder to look in";
}

// The record keeps what a later run may need: entries of packets still
// there. Once their packets are gone it goes; a netmail without a MSGID is
// never noted.
TEST_F(NetmailLedger, TheRecordGoesWithThePacketsItNames) {
  TMemMsg withId = Netmail("Hans Muster", "2:240/5 00001111");
  TMemMsg withoutId = Netmail("Hans Muster", "");
  TNetmailLedger run;
  run.Load(record_);
  run.NoteStoring(otherPacket_, withoutId);
  EXPECT_FALSE(platform::PathExists(record_));
  run.NoteStoring(packet_, withId);
  ASSERT_EQ(folder_->WriteMsg(&withId), 0);
  EXPECT_EQ(run.Prune(), 0);
  EXPECT_TRUE(platform::PathExists(record_)) << "its packet is still there";

  TNetmailLedger next;
  next.Load(record_);
  EXPECT_TRUE(next.StoredBefore(packet_, withId, folder_.get()));
  ASSERT_EQ(platform::RemoveFile(packet_), 0);
  EXPECT_EQ(next.Prune(), 0);
  EXPECT_FALSE(platform::PathExists(record_));
}

}  // namespace
