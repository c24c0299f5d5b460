/*
 * Tests the checksum key and the verdicts against a fresh store file in a scratch directory,
 * opened by CRCINIT before each test and closed by CRCDONE after it. MsgDupeCheck covers how keys
 * are formed and the free lookups. DupeChecker adds a TDupeCheck over the own address 2:240/1,
 * whose flags, addresses and pending tosses the tests change between checks. dupe_collision
 * supplies two MSGIDs that share the store's checksum, which reaches the ChecksumOnly case.
 */
#include "shared/engine/toss/dupe_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/msgbase/mem_msg.h"
#include "support/txrlib/content_hash.h"
#include "support/txrlib/txrcrc.h"
#include "tests/support/dupe_collision.h"

namespace {

class MsgDupeCheck : public ::testing::Test {
 protected:
  void SetUp() override { txrcrc::CRCINIT(dir_ / "txrdupe.txr"); }
  void TearDown() override { txrcrc::CRCDONE(); }

  // Builds an echomail with the given From, subject and text; kludges such as MSGID and PATH come
  // from the text as written.
  static std::unique_ptr<TMemMsg> Msg(const std::string& from, const std::string& subject,
                                      const std::string& text) {
    auto msg = std::make_unique<TMemMsg>(4096);
    msg->Clear(MsgType::Echomail);
    msg->SetFrom(from);
    msg->SetSubject(subject);
    msg->PutString(text);
    return msg;
  }

  platform::ScratchDirForTests dir_;
};

TEST_F(MsgDupeCheck, KeyIsTheMsgidOrSubjectAndThreeReadsOfUpTo80) {
  std::string part1, part2;
  auto withId = Msg("Anna", "Hallo", "\x01MSGID: 2:240/5 12345678\rText\r");
  DupeKeyParts(*withId, part1, part2);
  EXPECT_EQ(part1, "2:240/5 12345678");
  EXPECT_EQ(part2, "Anna");

  const std::string longLine(100, 'x');
  auto withoutId = Msg("Bert", "Betreff", "eins\r" + longLine + "\rdrei\rvier\r");
  // The three reads here are "eins", the first 80 x and the last 20 x; "drei" and "vier" stay out
  // of the key.
  DupeKeyParts(*withoutId, part1, part2);
  // A longer line is read in pieces of 80, each piece counting as a line.
  EXPECT_EQ(part1, "Betreffeins" + longLine);
  EXPECT_EQ(part2, "Bert");
}

TEST_F(MsgDupeCheck, SameMsgidFromAnotherWriterIsNoDupe) {
  const std::string text = "\x01MSGID: 2:240/5 0000abcd\rHallo\r";
  EXPECT_FALSE(IsDupe("FIDO.GER", Msg("Anna", "s", text).get()));
  EXPECT_FALSE(IsDupe("FIDO.GER", Msg("Bert", "s", text).get()));
  // Same writer and MSGID under another subject and text: once a MSGID is present, nothing else
  // counts.
  EXPECT_TRUE(IsDupe("FIDO.GER", Msg("Anna", "anders", "\x01MSGID: 2:240/5 0000abcd\rX\r").get()));
  // Another area keeps its own keys.
  EXPECT_FALSE(IsDupe("FIDO.TEST", Msg("Anna", "s", text).get()));
}

TEST_F(MsgDupeCheck, ALookupWithoutRecordingLeavesTheKeyUnknown) {
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/5 0000beef\rHallo\r");
  std::string part1, part2;
  DupeKeyParts(*msg, part1, part2);
  EXPECT_FALSE(IsDupeKey("FIDO.GER", part1, part2, false));
  EXPECT_FALSE(IsDupeKey("FIDO.GER", part1, part2, false));
  // Recording reports the key as new; only from now on is it seen.
  EXPECT_FALSE(IsDupeKey("FIDO.GER", part1, part2, true));
  EXPECT_TRUE(IsDupeKey("FIDO.GER", part1, part2, false));
  EXPECT_TRUE(IsDupe("FIDO.GER", msg.get()));
}

TEST_F(MsgDupeCheck, WithoutMsgidOnlyTheStartOfTheTextCounts) {
  const std::string start = "eins\rzwei\rdrei\r";
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", start + "vier\r").get()));
  // Only the fourth line differs, and it lies outside the key.
  EXPECT_TRUE(IsDupe("NOID", Msg("Anna", "s", start + "ganz anders\r").get()));
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", "eins\rzwo\rdrei\rvier\r").get()));
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "t", start + "vier\r").get()));
  // 240 characters fill all three reads of 80, so the "A" or "B" after them is outside the key,
  // and the second message is a duplicate.
  const std::string threePieces(240, 'y');
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", threePieces + "A\r").get()));
  EXPECT_TRUE(IsDupe("NOID", Msg("Anna", "s", threePieces + "B\r").get()));
}

// Two keys can share the checksum: only the second key recorded beside it
// confirms a duplicate. A checksum recorded without one (by an older
// store) or by another key confirms nothing.
TEST_F(MsgDupeCheck, OnlyTheSecondKeyConfirmsADuplicate) {
  // Two MSGIDs whose keys, with the From name Anna, share the store's checksum.
  const auto [first, second] = dupe_collision::CollidingMsgids("2:240/5 ", "Anna");
  ASSERT_EQ(SeenDupeKey("FIDO.GER", first, "Anna", true), DupeKeySeen::No);
  EXPECT_EQ(SeenDupeKey("FIDO.GER", first, "anna", false), DupeKeySeen::Confirmed) << "case folds as in the store";
  // The second MSGID hits the first one's checksum but not its second key.
  EXPECT_EQ(SeenDupeKey("FIDO.GER", second, "Anna", false), DupeKeySeen::ChecksumOnly);
  // Recording still reports ChecksumOnly, but it records the second key, so the next lookup is
  // Confirmed.
  EXPECT_EQ(SeenDupeKey("FIDO.GER", second, "Anna", true), DupeKeySeen::ChecksumOnly);
  EXPECT_EQ(SeenDupeKey("FIDO.GER", second, "Anna", false), DupeKeySeen::Confirmed) << "recorded now";

  // Writes only the checksum into FIDO.OLD, with no second key beside it, as an older store would
  // hold it.
  ASSERT_FALSE(txrcrc::DLLCRCDUPECHECK("FIDO.OLD", "Anna", first));
  EXPECT_EQ(SeenDupeKey("FIDO.OLD", first, "Anna", false), DupeKeySeen::ChecksumOnly);
  EXPECT_TRUE(IsDupeKey("FIDO.OLD", first, "Anna", false)) << "the checksum alone still tells it was seen";
}

// The second key is the store's key (cut at 255, a..z folded) hashed and
// written as 16 upper-case hex digits: stores written before hold it so.
TEST_F(MsgDupeCheck, TheSecondKeyIsRecordedAsStoresHoldIt) {
  // part1 is 311 characters, so the 255 kept end inside the run of x and part2 adds nothing to the
  // key.
  const std::string part1 = "2:240/5 abc" + std::string(300, 'x'), part2 = "Anna";
  ASSERT_EQ(SeenDupeKey("FIDO.GER", part1, part2, true), DupeKeySeen::No);
  std::string key = (part1 + part2).substr(0, 255);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  txrcrc::ContentHash hash;
  hash.Add(reinterpret_cast<const uint8_t*>(key.data()), key.size());
  char hex[17];
  // Upper-case hex zero-padded to 16 digits, the same form SecondKey builds digit by digit.
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(hash.Value()));
  EXPECT_TRUE(txrcrc::DLLCRCDUPECHECK(SecondKeyTag("FIDO.GER"), "", hex, false));
}

TEST_F(MsgDupeCheck, NoMessageOrNoTagIsNeverADupe) {
  EXPECT_FALSE(IsDupe("FIDO.GER", nullptr));
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/5 1\r");
  // Asked twice: had the first call recorded anything under the empty tag, the second would be
  // true.
  EXPECT_FALSE(IsDupe("", msg.get()));
  EXPECT_FALSE(IsDupe("", msg.get()));
}

// The echomail verdict: a checker over an own system 2:240/1 with its
// point 2:240/1.5 as a link.
class DupeChecker : public MsgDupeCheck {
 protected:
  // The link 2:240/10 is no point of the own system; the PATH test moves it to the point
  // 2:240/1.5.
  DupeChecker() {
    area_.Rec.Tag = "FIDO.GER";
    link_.Rec.Address = {2, 240, 10, 0};
  }
  static std::unique_ptr<TMemMsg> WithPath(const std::string& path) {
    // Every message has the same MSGID; the destination's zone 2 fills in the zone that the PATH
    // entries leave out.
    auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/10 1\rHallo\r\x01PATH: " + path + "\r");
    msg->SetDest({2, 240, 1, 0});
    return msg;
  }

  uint32_t flags_ = ProcessorFlag::CRCDupeCheck;
  std::vector<TNodeAddr> akas_{{2, 240, 1, 0}};
  TPendingTosses pending_;
  // check_ holds references to flags_, akas_ and pending_, so a test that changes flags_ after
  // construction changes every later check.
  TDupeCheck check_{flags_, akas_, pending_};
  TArea area_;
  TLink link_;
};

TEST_F(DupeChecker, ANewMessageCarriesItsKeyWhichIsOnlyLookedUp) {
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/10 0000abcd\rHallo\r");
  TDupeCheck::TResult first = check_.Check(&area_, *msg, &link_);
  EXPECT_EQ(first.kind, DupeKind::New);
  EXPECT_EQ(first.key.tag, "FIDO.GER");
  EXPECT_EQ(first.key.part1, "2:240/10 0000abcd");
  EXPECT_EQ(first.key.part2, "Anna");
  EXPECT_EQ(check_.Check(&area_, *msg, &link_).kind, DupeKind::New) << "the check records nothing";
  EXPECT_EQ(link_.Dupes, 0u);

  // Records the key the way the toss does once the message is stored; it was new, so false comes
  // back.
  ASSERT_FALSE(IsDupeKey(first.key.tag, first.key.part1, first.key.part2, true));
  const TDupeCheck::TResult again = check_.Check(&area_, *msg, &link_);
  EXPECT_EQ(again.kind, DupeKind::ByChecksum);
  EXPECT_TRUE(again.key.tag.empty()) << "a duplicate has no key to record";
  // Only this duplicate counted for the link; the two new verdicts did not.
  EXPECT_EQ(link_.Dupes, 1u);
}

TEST_F(DupeChecker, AKeyWaitingWithThePendingTossesCountsAsSeen) {
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/10 0000cafe\rHallo\r");
  TDupeCheck::TResult first = check_.Check(&area_, *msg, &link_);
  TPendingTosses::Entry waiting;
  waiting.area = &area_;
  waiting.tag = first.key.tag;
  waiting.part1 = first.key.part1;
  waiting.part2 = first.key.part2;
  // The key waits only in the pending tosses; the store itself never recorded it.
  pending_.Add(std::move(waiting));
  EXPECT_EQ(check_.Check(&area_, *msg, &link_).kind, DupeKind::ByChecksum);
}

TEST_F(DupeChecker, WithoutTheChecksumCheckThereIsNoKey) {
  flags_ = 0;
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/10 0000f00d\rHallo\r");
  const TDupeCheck::TResult result = check_.Check(&area_, *msg, &link_);
  EXPECT_EQ(result.kind, DupeKind::New);
  EXPECT_TRUE(result.key.tag.empty());
}

// A checksum the second key does not confirm gives an unconfirmed
// duplicate, and the second key is recorded at once: its next copy is a
// confirmed one. A netmail goes the same way.
TEST_F(DupeChecker, ADuplicateByChecksumAloneIsNotConfirmedOnce) {
  const auto [first, second] = dupe_collision::CollidingMsgids("2:240/10 ", "Anna");
  // Only the first MSGID is recorded, both for the area and under the netmail name.
  ASSERT_EQ(SeenDupeKey("FIDO.GER", first, "Anna", true), DupeKeySeen::No);
  ASSERT_EQ(SeenDupeKey(" NETMAIL", first, "Anna", true), DupeKeySeen::No);
  auto msg = Msg("Anna", "s", "\x01MSGID: " + second + "\rHallo\r");
  // The second MSGID's checksum matches but its second key does not, so it is an unconfirmed
  // duplicate that is kept; Check records its second key.
  const TDupeCheck::TResult once = check_.Check(&area_, *msg, &link_);
  EXPECT_EQ(once.kind, DupeKind::ByChecksum);
  EXPECT_FALSE(once.confirmed);
  const TDupeCheck::TResult again = check_.Check(&area_, *msg, &link_);
  EXPECT_EQ(again.kind, DupeKind::ByChecksum);
  EXPECT_TRUE(again.confirmed);
  // NetmailDupe looks up under " NETMAIL" and goes the same way with record false.
  EXPECT_EQ(check_.NetmailDupe(*msg, false), DupeKeySeen::ChecksumOnly);
  EXPECT_EQ(check_.NetmailDupe(*msg, false), DupeKeySeen::Confirmed);
}

TEST_F(DupeChecker, OwnAddressInThePathIsALoopButAnOwnPointMayAddOne) {
  flags_ = ProcessorFlag::PathDupeCheck;
  struct Case {
    TNodeAddr from;
    std::string path;
    DupeKind kind;
  };
  // Case 1: 240/10 holds no own address. Case 2: the bare 1 keeps net 240, so 2:240/1 is in the
  // path of a link that is no own point. Case 3: from the own point 2:240/1.5, one own entry is
  // allowed. Case 4: 240/1 and the later 1 put two own entries in the same line.
  for (const Case& c : {Case{{2, 240, 10, 0}, "240/10", DupeKind::New},
                        Case{{2, 240, 10, 0}, "240/10 1", DupeKind::ByPath},
                        Case{{2, 240, 1, 5}, "240/1", DupeKind::New},
                        Case{{2, 240, 1, 5}, "240/1 10 1", DupeKind::ByPath}}) {
    SCOPED_TRACE(c.path);
    link_.Rec.Address = c.from;
    auto msg = WithPath(c.path);
    EXPECT_EQ(check_.Check(&area_, *msg, &link_).kind, c.kind);
    EXPECT_EQ(check_.PathDupe(*msg, &link_), c.kind == DupeKind::ByPath);
  }
}

TEST_F(DupeChecker, ANetmailIsADupeOnceItsMsgidWasRecorded) {
  auto netmail = Msg("Anna", "s", "\x01MSGID: 2:240/10 0000beef\rHallo\r");
  auto noMsgid = Msg("Anna", "s", "Hallo\r");
  EXPECT_EQ(check_.NetmailDupe(*netmail, false), DupeKeySeen::No);
  // Recorded now; the call still reports the key as new.
  EXPECT_EQ(check_.NetmailDupe(*netmail, true), DupeKeySeen::No);
  EXPECT_EQ(check_.NetmailDupe(*netmail, false), DupeKeySeen::Confirmed);
  // Without a MSGID nothing is looked up or recorded, so even after record true the next lookup
  // gives No.
  EXPECT_EQ(check_.NetmailDupe(*noMsgid, true), DupeKeySeen::No);
  EXPECT_EQ(check_.NetmailDupe(*noMsgid, false), DupeKeySeen::No);
  flags_ = 0;
  EXPECT_EQ(check_.NetmailDupe(*netmail, false), DupeKeySeen::No) << "without the checksum check nothing is a dupe";
}

}  // namespace
