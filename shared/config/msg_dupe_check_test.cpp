/*
 * Tests the duplicate key and the store lookup. Each test opens a fresh checksum store in its own
 * scratch directory and closes it afterwards. The tests cover what the key is made of, that writer
 * and area are part of it, that a lookup without recording leaves no trace, and that a missing
 * message or tag never counts as a duplicate.
 */
#include "shared/config/msg_dupe_check.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "support/txrlib/txrcrc.h"

namespace {

class MsgDupeCheck : public ::testing::Test {
 protected:
  // Each test gets its own store file, so keys recorded by one test cannot make a message in
  // another test a duplicate.
  void SetUp() override { txrcrc::CRCINIT(dir_ / "txrdupe.txr"); }
  void TearDown() override { txrcrc::CRCDONE(); }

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
  DupeKeyParts(*withoutId, part1, part2);
  // A longer line is read in pieces of 80, each piece counting as a line.
  EXPECT_EQ(part1, "Betreffeins" + longLine);
  EXPECT_EQ(part2, "Bert");
}

TEST_F(MsgDupeCheck, SameMsgidFromAnotherWriterIsNoDupe) {
  const std::string text = "\x01MSGID: 2:240/5 0000abcd\rHallo\r";
  EXPECT_FALSE(IsDupe("FIDO.GER", Msg("Anna", "s", text).get()));
  EXPECT_FALSE(IsDupe("FIDO.GER", Msg("Bert", "s", text).get()));
  // The writer and MSGID match the first message, so this is a duplicate even though subject and
  // text differ. Neither of those is part of a key that has a MSGID.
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
  EXPECT_FALSE(IsDupeKey("FIDO.GER", part1, part2, true));
  EXPECT_TRUE(IsDupeKey("FIDO.GER", part1, part2, false));
  EXPECT_TRUE(IsDupe("FIDO.GER", msg.get()));
}

TEST_F(MsgDupeCheck, WithoutMsgidOnlyTheStartOfTheTextCounts) {
  const std::string start = "eins\rzwei\rdrei\r";
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", start + "vier\r").get()));
  // Only the fourth line differs, and it lies outside the three reads of the key, so this counts
  // as the same message.
  EXPECT_TRUE(IsDupe("NOID", Msg("Anna", "s", start + "ganz anders\r").get()));
  // The second line ("zwo" against "zwei") is inside the key, so this is a new message.
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", "eins\rzwo\rdrei\rvier\r").get()));
  // The subject starts the key, so another subject makes it new even with the same text.
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "t", start + "vier\r").get()));
  const std::string threePieces(240, 'y');
  // The 240 characters are exactly three reads of 80. Whatever follows is outside the key, so the
  // next message with "B" is a duplicate of this one.
  EXPECT_FALSE(IsDupe("NOID", Msg("Anna", "s", threePieces + "A\r").get()));
  EXPECT_TRUE(IsDupe("NOID", Msg("Anna", "s", threePieces + "B\r").get()));
}

TEST_F(MsgDupeCheck, NoMessageOrNoTagIsNeverADupe) {
  EXPECT_FALSE(IsDupe("FIDO.GER", nullptr));
  auto msg = Msg("Anna", "s", "\x01MSGID: 2:240/5 1\r");
  EXPECT_FALSE(IsDupe("", msg.get()));
  // The second call is still false, which shows that an empty tag records nothing.
  EXPECT_FALSE(IsDupe("", msg.get()));
}

}  // namespace
