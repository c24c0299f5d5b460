#include "shared/engine/toss/retoss_stores.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area_collection.h"
#include "shared/engine/batch_record.h"
#include "shared/engine/toss/links_and_areas_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

class RetossStores : public ::testing::Test {
 protected:
  void SetUp() override {
    area_ = AddAreaForTests(areas_, "KILL.ECHO", AreaKind::Echomail, StoredBaseType::FromLetter('J'), path_);
  }
  void TearDown() override { areas_.CloseBases(nullptr, 0, {}); }

  static TMemMsg Echo(const std::string& subject, const std::string& serial) {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    // Written at one moment, whenever the test makes it: the date is part
    // of what tells messages apart.
    msg.Header.DateWritten = {2026, 12, 1, 10, 20, 30};
    msg.SetFrom("Hans Muster");
    msg.SetTo("Alle");
    msg.SetSubject(subject);
    msg.PutString("\x01MSGID: 2:240/5 " + serial + "\rText\r");
    return msg;
  }
  // Stores the messages of these subjects and MSGID serials in the area's base.
  void Store(const std::vector<std::pair<std::string, std::string>>& messages) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter('J'), path_, 0);
    ASSERT_TRUE(base) << path_;
    for (const auto& [subject, serial] : messages) {
      TMemMsg msg = Echo(subject, serial);
      ASSERT_EQ(base->WriteMsg(&msg), 0) << path_;
    }
    CloseMsgBase(base);
  }
  bool Holds(const std::string& subject, const std::string& serial) {
    TMemMsg msg = Echo(subject, serial);
    return stores_.Holds(*area_, {}, msg);
  }
  void Take(const std::string& subject, const std::string& serial) {
    TMemMsg msg = Echo(subject, serial);
    stores_.Take(*area_, {}, msg);
  }

  platform::ScratchDirForTests dir_;
  const std::string path_ = dir_ / "echo";
  const std::string notes_ = dir_ / "txrtoss.sto";
  TAreaCollection areas_;
  TArea* area_ = nullptr;
  TRetossStores stores_;
};

// The base held two messages when the first killed toss noted it, three
// when the second did: what lies above the lower mark was stored by them,
// each copy once; what lies below, or differs in its MSGID, was not.
TEST_F(RetossStores, WhatLiesAboveTheLowestMarkIsHeldOnceForEachCopyStored) {
  Store({{"A", "0001"}, {"B", "0002"}, {"C", "0003"}, {"C", "0003"}, {"D", "0004"}});
  ASSERT_EQ(platform::WriteWholeFile(notes_, "J 0 3 " + path_ + "\nJ 0 2 " + path_ + "\n"), 0);
  stores_.Load(notes_);

  EXPECT_FALSE(Holds("A", "0001")) << "below the mark";
  EXPECT_FALSE(Holds("B", "0002")) << "below the mark";
  EXPECT_FALSE(Holds("D", "0005")) << "another MSGID";
  EXPECT_FALSE(Holds("E", "0006")) << "never stored";
  for (int copy = 0; copy < 2; ++copy) {
    EXPECT_TRUE(Holds("C", "0003")) << "copy " << copy;
    Take("C", "0003");
  }
  EXPECT_FALSE(Holds("C", "0003")) << "both copies were taken";
  EXPECT_TRUE(Holds("D", "0004"));

  stores_.Finish(notes_);
  EXPECT_FALSE(platform::PathExists(notes_));
  EXPECT_FALSE(Holds("D", "0004"));
}

// A batch notes a base once, at its first write, with its highest number
// then; the run after a kill keeps the notes of the batches it cuts back
// and removes the packets they made.
TEST_F(RetossStores, TheRunAfterAKillKeepsWhereTheKilledBatchBeganInTheBase) {
  Store({{"A", "0001"}, {"B", "0002"}});
  const std::string stem = dir_ / "txrtoss", packet = dir_ / "0000AB01.PKT";
  std::string slot;
  {
    TBatchRecord record(stem);
    ASSERT_EQ(platform::WriteWholeFile(packet, "made by the batch"), 0);
    record.Writing(packet, 0, true);
    stores_.BeforeWrite(*area_, {}, record);
    Store({{"C", "0003"}});
    stores_.BeforeWrite(*area_, {}, record);
    // Killed here: the record stays as it is.
    ASSERT_EQ(platform::ReadWholeFile(stem + ".0", slot), 0);
  }
  ASSERT_EQ(platform::WriteWholeFile(stem + ".0", slot), 0);

  TBatchRecord::Recover(stem, "Toss");
  std::string notes;
  ASSERT_EQ(platform::ReadWholeFile(TBatchRecord::NotedFile(stem), notes), 0);
  EXPECT_EQ(notes, "J 0 2 " + path_ + "\n");
  EXPECT_FALSE(platform::PathExists(packet)) << "the packet the batch made stayed";
  EXPECT_FALSE(platform::PathExists(stem + ".0")) << "the record stayed";
}

// A toss after a kill takes a message the killed toss stored ("C") and
// stores a new one ("D"); once that batch is on the disk, the notes say so.
// Killed again later, the next toss does not take a duplicate of either
// for a message stored by a killed batch, but still finds what the second
// kill left ("E").
TEST_F(RetossStores, WhatABatchOnTheDiskStoredAfterAKillIsNotFoundAgain) {
  Store({{"A", "0001"}, {"C", "0003"}});
  const std::string stem = dir_ / "txrtoss";
  const std::string notes = TBatchRecord::NotedFile(stem);
  ASSERT_EQ(platform::WriteWholeFile(notes, "J 0 1 " + path_ + "\n"), 0);
  stores_.Load(notes);
  ASSERT_TRUE(Holds("C", "0003"));
  {
    TBatchRecord record(stem);
    TMemMsg taken = Echo("C", "0003"), stored = Echo("D", "0004");
    stores_.Take(*area_, {}, taken);
    stores_.Settling(*area_, {}, taken, record);
    Store({{"D", "0004"}});
    stores_.Settling(*area_, {}, stored, record);
    record.Settled(record.NextBatch());
    // The next batch stores E and is killed with its note.
    stores_.BeforeWrite(*area_, {}, record);
    Store({{"E", "0005"}});
    std::string slot;
    ASSERT_EQ(platform::ReadWholeFile(stem + ".1", slot), 0);
    ASSERT_EQ(platform::WriteWholeFile(stem + ".1.kept", slot), 0);
  }
  ASSERT_EQ(platform::RenamePath(stem + ".1.kept", stem + ".1"), 0);
  TBatchRecord::Recover(stem, "Toss");

  TRetossStores next;
  next.Load(notes);
  TMemMsg c = Echo("C", "0003"), d = Echo("D", "0004"), e = Echo("E", "0005");
  EXPECT_FALSE(next.Holds(*area_, {}, c)) << "taken by a batch on the disk";
  EXPECT_FALSE(next.Holds(*area_, {}, d)) << "stored by a batch on the disk";
  EXPECT_TRUE(next.Holds(*area_, {}, e)) << "stored by the batch killed";
}

}  // namespace
