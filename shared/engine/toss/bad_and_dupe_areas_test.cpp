/*
 * Tests TBadAndDupeAreas on a fixture that adds a bad area first and a duplicate area second, both
 * with 'N' bases. The filing object holds references to the fixture's areas, flags, board
 * directories, counters, open-file budget, pending tosses and notices, so a test that changes
 * flags_ or areas_ affects the next call. Echo() builds an echomail of TEST.ECHO with Scanned and
 * Read set. Stored reads each message back, expects Scanned cleared, and returns its ORIGAREA
 * kludges. The tests cover filing, missing areas, kill flags, the per-sender bound, unconfirmed
 * duplicates, gathering with a packetAt of 0 or more, and the cached area lookup.
 */
#include "shared/engine/toss/bad_and_dupe_areas.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/config/processor_flags.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/toss_units_for_tests.h"

namespace {

using TFiling = TBadAndDupeAreas::TFiling;

class BadAndDupeAreas : public TTossUnitsForTests {
 protected:
  void SetUp() override {
    TTossUnitsForTests::SetUp();
    bad_ = AddArea("BAD", AreaKind::Bad, 'N', dir_ / "bad");
    dupes_ = AddArea("DUPES", AreaKind::Dupes, 'N', dir_ / "dupes");
  }
  static TMemMsg Echo() {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    msg.SetArea("TEST.ECHO");
    msg.PutString("AREA:TEST.ECHO\rHallo\r");
    // These attributes are set so the tests can see that filing clears them on the copy while the
    // message handed in keeps them.
    msg.SetAttr(MsgAttr::Scanned | MsgAttr::Read, true);
    return msg;
  }
  // The area each message stored in the area's base is marked with.
  static std::vector<std::string> Stored(const TArea& area) {
    std::vector<std::string> origins;
    auto base = OpenMsgBase(area.Rec.BaseTyp, area.Rec.Path, 0);
    if (!base) return origins;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&msg);
      EXPECT_FALSE(msg.TestAttr(MsgAttr::Scanned)) << "a filed message is to be scanned again";
      std::string origin;
      msg.GetKludge("\x01ORIGAREA:", origin);
      origins.push_back(origin);
    }
    CloseMsgBase(base);
    return origins;
  }

  uint32_t badCount_ = 0, dupeCount_ = 0;
  TPendingTosses pending_;
  TBadAndDupeAreas filing_{areas_, flags_, hudson_, ezycom_, badCount_, dupeCount_, openFiles_, pending_, notices_};
  TArea* bad_ = nullptr;
  TArea* dupes_ = nullptr;
};

TEST_F(BadAndDupeAreas, ABadMessageIsCopiedIntoTheBadAreaMarkedWithItsArea) {
  TMemMsg msg = Echo();
  EXPECT_EQ(filing_.MoveToBad(msg), TFiling::Filed);
  EXPECT_EQ(badCount_, 1u);
  ASSERT_EQ(notices_.statuses.size(), 1u);
  EXPECT_EQ(notices_.statuses[0].first, StatusRow::Bad);
  EXPECT_EQ(notices_.written, std::vector<std::string>{bad_->Rec.Path});
  // The stored copy's ORIGAREA kludge names the area the message came from.
  EXPECT_EQ(Stored(*bad_), std::vector<std::string>{"TEST.ECHO"});
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Scanned)) << "the message handed in is not changed";
  // Filed at once (packetAt -1), the bad area's base is closed afterwards.
  EXPECT_FALSE(bad_->Base) << "the bad area closes after each message";
}

TEST_F(BadAndDupeAreas, WithoutABadAreaTheMessageIsAStoreFailureWithItsCause) {
  // Erasing the first item removes the bad area, which SetUp added first. Clearing the list then
  // gives the "no areas" cause, and both calls still count as bad messages.
  areas_->Items.erase(areas_->Items.begin());
  TMemMsg msg = Echo();
  EXPECT_EQ(filing_.MoveToBad(msg), TFiling::Failed);
  EXPECT_EQ(notices_.failures, std::vector<std::string>{"kein Badarea angelegt"});
  areas_->Items.clear();
  EXPECT_EQ(filing_.MoveToBad(msg), TFiling::Failed);
  EXPECT_EQ(notices_.failures.back(), "keine Areas (txrarea.ini fehlt oder ist nicht lesbar)");
  EXPECT_EQ(badCount_, 2u);
}

TEST_F(BadAndDupeAreas, KillFlagsDropWhatIsOnlyCounted) {
  // With both kill flags set, each message is counted but stored nowhere and noted as no failure.
  flags_ = ProcessorFlag::KillBadMails | ProcessorFlag::KillDupes;
  TMemMsg msg = Echo();
  EXPECT_EQ(filing_.MoveToBad(msg), TFiling::Dropped);
  EXPECT_EQ(filing_.MoveToDupe(msg, -1), TFiling::Dropped);
  EXPECT_EQ(badCount_, 1u);
  EXPECT_EQ(dupeCount_, 1u);
  EXPECT_TRUE(Stored(*bad_).empty());
  EXPECT_TRUE(Stored(*dupes_).empty());
  EXPECT_TRUE(notices_.failures.empty());
}

// The bound on kept duplicates holds for what one sender brings in a run,
// however it is spread over packets; another sender has its own.
TEST_F(BadAndDupeAreas, DuplicatesKeptAreBoundedPerSenderAndRunWhateverThePackets) {
  // Three packets of 400 from one sender make 1200 duplicates. The first 1000 are filed, and only
  // after the third packet does the count exceed 1000, so TakeBoundPassed answers false, false,
  // true.
  constexpr uint32_t kPerPacket = 400;
  TMemMsg msg = Echo();
  uint32_t filed = 0;
  std::vector<bool> passed;
  for (int packet = 0; packet < 3; ++packet) {
    filing_.StartPacket("2:240/5");
    for (uint32_t i = 0; i < kPerPacket; ++i) filed += filing_.MoveToDupe(msg, -1) == TFiling::Filed;
    passed.push_back(filing_.TakeBoundPassed());
  }
  EXPECT_EQ(filed, TBadAndDupeAreas::DupesKeptPerSender);
  EXPECT_EQ(filing_.DupesOfSender(), 3 * kPerPacket);
  EXPECT_EQ(passed, (std::vector<bool>{false, false, true})) << "said once, in the packet that passed it";
  filing_.StartPacket("2:240/5");
  EXPECT_FALSE(filing_.TakeBoundPassed());

  // A new sender starts at 0, so its first duplicate is filed; the base then holds 1001 messages
  // while dupeCount_ holds 1201.
  filing_.StartPacket("2:240/6");
  EXPECT_EQ(filing_.DupesOfSender(), 0u);
  EXPECT_EQ(filing_.MoveToDupe(msg, -1), TFiling::Filed);
  EXPECT_EQ(Stored(*dupes_).size(), TBadAndDupeAreas::DupesKeptPerSender + 1);
  EXPECT_EQ(dupeCount_, 3 * kPerPacket + 1) << "every duplicate is counted";
  EXPECT_TRUE(pending_.Empty()) << "written at once, nothing waits";
}

// A duplicate its second key does not confirm may be another message: it
// is filed past the bound, under KillDupes, and without a duplicate area in
// the bad area, where a confirmed one is dropped.
TEST_F(BadAndDupeAreas, ADuplicateNotConfirmedIsNeverDropped) {
  TMemMsg msg = Echo();
  filing_.StartPacket("2:240/5");
  // 1000 duplicates reach the bound, so each further confirmed duplicate of this sender is past
  // it.
  for (uint32_t i = 0; i < TBadAndDupeAreas::DupesKeptPerSender; ++i) filing_.MoveToDupe(msg, -1);
  struct Case {
    const char* what;
    uint32_t flags;
    bool dupeArea;
    TFiling confirmed, unconfirmed;
    const TArea* keptIn;
  };
  for (const Case& c : {Case{"past the bound", 0, true, TFiling::Dropped, TFiling::Filed, dupes_},
                        Case{"KillDupes", ProcessorFlag::KillDupes, true, TFiling::Dropped, TFiling::Filed, dupes_},
                        Case{"no duplicate area", 0, false, TFiling::Dropped, TFiling::Filed, bad_}}) {
    SCOPED_TRACE(c.what);
    flags_ = c.flags;
    if (!c.dupeArea) {
      // Forget drops the cached duplicate area and pop_back removes it from the list, as it was
      // added last. MoveToDupe then falls back to the bad area.
      filing_.Forget(dupes_);
      areas_->Items.pop_back();
    }
    // A confirmed duplicate leaves the area's count unchanged, while an unconfirmed one adds
    // exactly one message.
    const size_t before = Stored(*c.keptIn).size();
    EXPECT_EQ(filing_.MoveToDupe(msg, -1, true), c.confirmed);
    EXPECT_EQ(Stored(*c.keptIn).size(), before);
    EXPECT_EQ(filing_.MoveToDupe(msg, -1, false), c.unconfirmed);
    EXPECT_EQ(Stored(*c.keptIn).size(), before + 1);
  }
}

TEST_F(BadAndDupeAreas, ADuplicateOfAPacketGatheredByItsBaseWaitsWithThePendingTosses) {
  // A JAM base with a packetAt of 0 or more gathers the message, so the filing joins the pending
  // tosses with its area, packetAt and ticket.
  dupes_->Rec.BaseTyp = MsgBaseType::Jam;
  TMemMsg msg = Echo();
  EXPECT_EQ(filing_.MoveToDupe(msg, 123), TFiling::Filed);
  ASSERT_FALSE(pending_.Empty());
  const std::vector<TPendingTosses::Entry> waiting = pending_.Take();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].area, dupes_);
  EXPECT_EQ(waiting[0].packetAt, 123);
  EXPECT_GE(waiting[0].ticket, 0);
  EXPECT_TRUE(waiting[0].tag.empty()) << "a duplicate records no key";
}

// A bad message of a packet is gathered like a duplicate: it waits with the
// pending tosses, and the bad area stays open until its batch is written.
TEST_F(BadAndDupeAreas, ABadMessageOfAPacketGatheredByItsBaseWaitsWithThePendingTosses) {
  // The gathered bad message keeps the base open: nothing can be read until CloseBase writes the
  // batch, after which GatheredStored confirms the ticket.
  bad_->Rec.BaseTyp = MsgBaseType::Jam;
  TMemMsg msg = Echo();
  EXPECT_EQ(filing_.MoveToBad(msg, 77), TFiling::Filed);
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Scanned)) << "the message handed in is not changed";
  const std::vector<TPendingTosses::Entry> waiting = pending_.Take();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].area, bad_);
  EXPECT_EQ(waiting[0].packetAt, 77);
  EXPECT_GE(waiting[0].ticket, 0);
  ASSERT_TRUE(bad_->Base) << "the bad area stays open for the batch";
  EXPECT_TRUE(Stored(*bad_).empty()) << "written with the batch, not at once";
  bad_->CloseBase();
  EXPECT_EQ(Stored(*bad_), std::vector<std::string>{"TEST.ECHO"});
  EXPECT_TRUE(bad_->GatheredStored(waiting[0].ticket));
}

TEST_F(BadAndDupeAreas, AForgottenAreaIsLookedUpAgain) {
  // Both lookups are cached here. After Forget only the duplicate area is searched again and finds
  // DUPES2, once the old DUPES at index 1 is erased, while the bad area stays cached.
  EXPECT_EQ(filing_.DupeArea(), dupes_);
  EXPECT_EQ(filing_.BadArea(), bad_);
  filing_.Forget(dupes_);
  TArea* other = AddArea("DUPES2", AreaKind::Dupes, 'N', dir_ / "dupes2");
  areas_->Items.erase(areas_->Items.begin() + 1);
  EXPECT_EQ(filing_.DupeArea(), other);
  EXPECT_EQ(filing_.BadArea(), bad_);
}

}  // namespace
