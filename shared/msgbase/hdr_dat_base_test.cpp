/*
 * Tests the header-and-text base against its byte layout: each test works on a fresh empty base
 * created in a scratch directory under the stem "sub/area". Messages go in through AppendMsg or
 * WriteMsg and come back through SeekMsg and ReadMsg. Several tests read the raw .HDR and .DAT
 * bytes and check them at their documented offsets. Others write hand-made or altered bytes while
 * the base is closed, then reopen it to see how reading copes.
 */
#include "shared/msgbase/hdr_dat_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileBytes;

// Fixed values the byte checks rely on: origin 2:240/5.7 shows up as zone 2 at 114 and point 7 at
// 120.
void FillHdrDat(TMemMsg& msg, uint8_t kind, const std::string& text) {
  msg.Clear(kind);
  msg.SetFrom("Hans Meier");
  msg.SetTo("Paul");
  msg.SetSubject("Test");
  msg.SetOrig({2, 240, 5, 7});
  msg.SetDest({1, 2, 3, 4});
  msg.PutString(text);
}

// SetUp's Create also opens the base, so every test starts with both files empty and open.
class HdrDatBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    base_.SetPath(dir_ / "sub/area");
    ASSERT_EQ(base_.Create(0, 0), 0);
  }

  // The attribute is set before AppendMsg, and the test gets AppendMsg's own result code.
  uint16_t Append(uint8_t kind, const std::string& text, TMsgAttr attr = 0) {
    TMemMsg msg;
    FillHdrDat(msg, kind, text);
    msg.SetAttr(attr, true);
    return base_.AppendMsg(msg);
  }

  // Fails the test when n does not exist, rather than reading a stale header.
  void Read(int32_t n, TMemMsg& msg) {
    base_.SeekMsg(n);
    ASSERT_TRUE(base_.Found()) << n;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
  }

  std::string Hdr() const { return dir_ / "sub/area.HDR"; }
  std::string Dat() const { return dir_ / "sub/area.DAT"; }

  platform::ScratchDirForTests dir_;
  THdrDatBase base_;
};

// GetLastRead is 0 because this base keeps no last-read numbers.
TEST_F(HdrDatBaseTest, AnEmptyBaseHasNoMessage) {
  EXPECT_EQ(platform::FileSize(Hdr()), 0);
  EXPECT_EQ(platform::FileSize(Dat()), 0);
  EXPECT_TRUE(base_.Exists());
  EXPECT_EQ(base_.HighMsgNum(), 0);
  EXPECT_EQ(base_.MsgCount(), 0);
  base_.SeekMsg(1);
  EXPECT_FALSE(base_.Found());
  EXPECT_EQ(base_.LastMsgNum(), 0);
  EXPECT_EQ(base_.BaseType(), MsgBaseType::HdrDat);
  EXPECT_EQ(base_.GetLastRead(0), 0);
}

// Checks the first record field by field. Destination 1:2/3.4 puts zone 1 at 236 and point 4 at
// 242.
TEST_F(HdrDatBaseTest, AppendedRecordsSitAtTheirOffsets) {
  ASSERT_EQ(Append(MsgType::Netmail, "Hallo\r", MsgAttr::Private | MsgAttr::Crash), 0);
  ASSERT_EQ(Append(MsgType::Echomail, "Zwei\r"), 0);
  ASSERT_EQ(Append(MsgType::Echomail, "Drei\r"), 0);
  EXPECT_EQ(base_.CurrentMsgNum(), 3);
  const Bytes hdr = FileBytes(Hdr());
  // 3 × 325 = 975 bytes, with no header or padding.
  ASSERT_EQ(hdr.size(), 3u * 325);
  EXPECT_EQ(PStringAt(hdr, 40), "Hans Meier");
  EXPECT_EQ(PStringAt(hdr, 77), "Hans Meier");
  EXPECT_EQ(U16At(hdr, 114), 2);
  EXPECT_EQ(U16At(hdr, 120), 7);
  EXPECT_EQ(PStringAt(hdr, 162), "Paul");
  EXPECT_EQ(PStringAt(hdr, 199), "Paul");
  EXPECT_EQ(U16At(hdr, 236), 1);
  EXPECT_EQ(U16At(hdr, 242), 4);
  EXPECT_EQ(U32At(hdr, 244), 0u);
  EXPECT_EQ(U16At(hdr, 248), 7);          // "Hallo\r" and its 0
  EXPECT_EQ(hdr[257], 1 << 5);            // NetMail
  EXPECT_EQ(PStringAt(hdr, 260), "Test");
  EXPECT_EQ(U16At(hdr, 322), 1 << 0 | 1 << 1);  // Private, Crash
  // One position in each kept-as-found block (0..39, 122..161, 252..256, 301..321, 324) shows that
  // a new record zeroes them.
  for (size_t pos : {0u, 30u, 122u, 252u, 301u, 324u}) EXPECT_EQ(hdr[pos], 0) << pos;
  // The third text starts behind the first two stored lengths.
  EXPECT_EQ(U32At(hdr, 2 * 325 + 244), 7u + 6u);
  const Bytes dat = FileBytes(Dat());
  // 7 + 6 + 6 = 19 bytes, each text closed by its own 0.
  EXPECT_EQ(std::string(dat.begin(), dat.end()), std::string("Hallo\r\0Zwei\r\0Drei\r\0", 19));
}

// Each attribute is written alone and must read back alone, so no bit leaks into another.
TEST_F(HdrDatBaseTest, EveryFlagComesBackOnItsOwn) {
  const TMsgAttr flags[] = {MsgAttr::Private,    MsgAttr::Crash,      MsgAttr::Read,
                            MsgAttr::FileAttach, MsgAttr::Orphan,     MsgAttr::KillSent,
                            MsgAttr::Local,      MsgAttr::Hold,       MsgAttr::FileRequest,
                            MsgAttr::ReceiptReq, MsgAttr::ConfirmReq, MsgAttr::Deleted};
  int32_t n = 0;
  for (TMsgAttr flag : flags) {
    ASSERT_EQ(Append(MsgType::Echomail, "x\r", flag), 0);
    TMemMsg msg;
    Read(++n, msg);
    EXPECT_EQ(msg.Header.Attr, flag) << std::hex << flag;
  }
  // InTransit is stored but not read back.
  ASSERT_EQ(Append(MsgType::Echomail, "x\r", MsgAttr::InTransit), 0);
  // After 12 messages, n is 12, and the InTransit record is the 13th, at 12 × 325; bit 5 is set
  // there.
  EXPECT_EQ(U16At(FileBytes(Hdr()), static_cast<size_t>(n) * 325 + 322), 1 << 5);
  TMemMsg msg;
  Read(n + 1, msg);
  EXPECT_EQ(msg.Header.Attr, 0u);
}

// Sent sets status bit 1 and network bit 3, so the first message reads back as Sent|Scanned.
// Scanned sets only the status bit, so the second reads back as Scanned. The NetMail bit is
// written, but HeaderToMem sets no type, and the test expects Local.
TEST_F(HdrDatBaseTest, SentAndScannedReadBack) {
  ASSERT_EQ(Append(MsgType::Netmail, "a\r", MsgAttr::Sent), 0);
  ASSERT_EQ(Append(MsgType::Echomail, "b\r", MsgAttr::Scanned), 0);
  TMemMsg netmail;
  Read(1, netmail);
  EXPECT_EQ(netmail.Header.Attr, MsgAttr::Sent | MsgAttr::Scanned);
  EXPECT_EQ(netmail.Header.MsgType, MsgType::Local);
  EXPECT_TRUE(base_.IsSent());
  TMemMsg echo;
  Read(2, echo);
  EXPECT_EQ(echo.Header.Attr, MsgAttr::Scanned);
  EXPECT_TRUE(base_.IsSent());
}

// 40 characters shrink to 36 and 50 to 40. The other fields are read back to show the cut spilled
// into nothing.
TEST_F(HdrDatBaseTest, NamesAndSubjectAreCut) {
  TMemMsg msg;
  FillHdrDat(msg, MsgType::Echomail, "x\r");
  msg.SetFrom(std::string(40, 'f'));
  msg.SetSubject(std::string(50, 's'));
  ASSERT_EQ(base_.AppendMsg(msg), 0);
  TMemMsg back;
  Read(1, back);
  EXPECT_EQ(back.GetFrom(), std::string(36, 'f'));
  EXPECT_EQ(back.GetSubject(), std::string(40, 's'));
  EXPECT_EQ(back.GetTo(), "Paul");
  EXPECT_EQ(back.Header.OrigAddr, (TNodeAddr{2, 240, 5, 7}));
  EXPECT_EQ(back.Header.DestAddr, (TNodeAddr{1, 2, 3, 4}));
}

// 8 characters, the added CR and the 0 give 10. A 5-byte buffer then receives only 4 bytes.
TEST_F(HdrDatBaseTest, TextsGetAClosingCrAndAreCutToTheBuffer) {
  ASSERT_EQ(Append(MsgType::Echomail, "open end"), 0);
  EXPECT_EQ(U16At(FileBytes(Hdr()), 248), 10);  // text, CR and its 0
  TMemMsg msg;
  Read(1, msg);
  EXPECT_EQ(std::string(msg.TextView()), "open end\r");
  TMemMsg small(5);
  Read(1, small);
  EXPECT_EQ(std::string(small.TextView()), "open");
}

// 0 and -5 both land on message 1. Stepping past 3 keeps 3 but reports not found. Stepping back
// from 1 reports not found.
TEST_F(HdrDatBaseTest, NavigationTreatsNumbersBelowOneAsOne) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Append(MsgType::Echomail, "x\r"), 0);
  for (int32_t n : {0, -5, 1}) {
    base_.SeekMsg(n);
    EXPECT_TRUE(base_.Found());
    EXPECT_EQ(base_.CurrentMsgNum(), 1) << n;
  }
  base_.SeekMsg(3);
  base_.SeekNext();
  EXPECT_FALSE(base_.Found());
  EXPECT_EQ(base_.CurrentMsgNum(), 3);
  base_.SeekMsg(2);
  base_.SeekPrev();
  EXPECT_TRUE(base_.Found());
  EXPECT_EQ(base_.CurrentMsgNum(), 1);
  base_.SeekPrev();
  EXPECT_FALSE(base_.Found());
  EXPECT_EQ(base_.LastMsgNum(), 3);
}

// The test sets reply-to and byte 5, which MemToHeader never writes, by hand while the base is
// closed. Both must survive RewriteHeader and DeleteMsg. Byte 257 ends as 0x03: Deleted plus the
// status Sent bit set for Scanned.
TEST_F(HdrDatBaseTest, RewriteKeepsWhatItDoesNotSetAndDeleteMarks) {
  ASSERT_EQ(Append(MsgType::Echomail, "eins\r"), 0);
  ASSERT_EQ(base_.Close(), 0);
  Bytes hdr = FileBytes(Hdr());
  PutU16(hdr, 250, 42);  // reply-to, which only other programs set
  hdr[5] = 0xAB;
  ASSERT_EQ(platform::WriteWholeFile(Hdr(), std::string(hdr.begin(), hdr.end())), 0);
  ASSERT_EQ(base_.Open(), 0);
  TMemMsg msg;
  Read(1, msg);
  EXPECT_EQ(base_.GetReplyTo(), 42);
  msg.SetAttr(MsgAttr::Scanned, true);
  base_.RewriteHeader(1, msg.Header);
  EXPECT_EQ(base_.Status, 0);
  EXPECT_TRUE(base_.DeleteMsg(1));
  const Bytes after = FileBytes(Hdr());
  EXPECT_EQ(U16At(after, 250), 42);
  EXPECT_EQ(after[5], 0xAB);
  EXPECT_EQ(after[257], 1 << 0 | 1 << 1);  // Deleted, Sent
  TMemMsg back;
  Read(1, back);
  // Not Sent, because Scanned alone leaves network bit 3 clear.
  EXPECT_EQ(back.Header.Attr, MsgAttr::Deleted | MsgAttr::Scanned);
  // Nothing beyond the last record.
  base_.RewriteHeader(2, msg.Header);
  // Record 2 does not exist, so neither call writes, and the file stays one record long.
  EXPECT_FALSE(base_.DeleteMsg(2));
  EXPECT_EQ(FileBytes(Hdr()).size(), 325u);
}

// A record built without AppendMsg. Offset 2 skips the two dots, and length 6 covers "Text\r" and
// its 0. The point stays 0 because bytes 120..121 are never set.
TEST_F(HdrDatBaseTest, ReadsAHandMadeRecord) {
  ASSERT_EQ(base_.Close(), 0);
  Bytes hdr(325, 0);
  PutPString(hdr, 40, "Egon");
  PutPString(hdr, 162, "Hans");
  PutU16(hdr, 114, 2);
  PutU16(hdr, 116, 240);
  PutU16(hdr, 118, 5);
  PutU16(hdr, 244, 2);   // text behind two bytes of something else
  PutU16(hdr, 248, 6);
  PutPString(hdr, 260, "Betreff");
  PutU16(hdr, 322, 1 << 8 | 1 << 3);  // Local, Sent
  ASSERT_EQ(platform::WriteWholeFile(Hdr(), std::string(hdr.begin(), hdr.end())), 0);
  ASSERT_EQ(platform::WriteWholeFile(Dat(), std::string("..Text\r\0", 8)), 0);
  ASSERT_EQ(base_.Open(), 0);
  TMemMsg msg;
  Read(1, msg);
  EXPECT_EQ(std::string(msg.TextView()), "Text\r");
  EXPECT_EQ(msg.GetFrom(), "Egon");
  EXPECT_EQ(msg.GetTo(), "Hans");
  EXPECT_EQ(msg.GetSubject(), "Betreff");
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 5, 0}));
  // Network bits 8 and 3 give Local and Sent, and bit 3 also yields Scanned through IsSent.
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Local | MsgAttr::Sent | MsgAttr::Scanned);
}

// 246 is the high half of the i32 offset at 244, whose low half is 0 for the first text. 0x0001
// gives 65536, past the 6-byte text file; 0x8000 makes the offset negative.
TEST_F(HdrDatBaseTest, ATextOffsetOutsideTheTextFileIsAReadError) {
  ASSERT_EQ(Append(MsgType::Echomail, "eins\r"), 0);
  ASSERT_EQ(base_.Close(), 0);
  for (const uint16_t high : {0x0001, 0x8000}) {  // beyond the file, negative
    Bytes hdr = FileBytes(Hdr());
    PutU16(hdr, 246, high);
    ASSERT_EQ(platform::WriteWholeFile(Hdr(), std::string(hdr.begin(), hdr.end())), 0);
    ASSERT_EQ(base_.Open(), 0);
    TMemMsg msg;
    base_.SeekMsg(1);
    EXPECT_EQ(base_.ReadMsg(&msg), MsgBaseStatus::ReadError) << high;
    EXPECT_EQ(base_.LastIoResult(), THdrDatBase::BadOffsetResult);
    base_.Close();
  }
}

// A closed base returns NotOpenResult (9) from AppendMsg and WriteError from WriteMsg. After
// reopening, "x\r" and its 0 make the text file 3 bytes.
TEST_F(HdrDatBaseTest, AFailedAppendIsNeverReportedAsWritten) {
  TMemMsg msg;
  FillHdrDat(msg, MsgType::Echomail, "x\r");
  ASSERT_EQ(base_.Close(), 0);
  EXPECT_EQ(base_.AppendMsg(msg), THdrDatBase::NotOpenResult);
  EXPECT_EQ(base_.WriteMsg(&msg), MsgBaseStatus::WriteError);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.WriteMsg(&msg), 0);
  // A text whose length does not fit the 16-bit field is refused whole.
  TMemMsg big(70000);
  // 65535 characters plus the added CR and 0 exceed the 16-bit length, so the message count and
  // the text file stay as they were.
  FillHdrDat(big, MsgType::Echomail, std::string(65535, 'x'));
  EXPECT_EQ(base_.WriteMsg(&big), MsgBaseStatus::WriteError);
  EXPECT_EQ(base_.HighMsgNum(), 1);
  EXPECT_EQ(platform::FileSize(Dat()), 3);
}

// Open fails with only the header file present, and also for a stem with no files at all.
TEST_F(HdrDatBaseTest, OpenNeedsBothFiles) {
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(platform::RemoveFile(Dat()), 0);
  EXPECT_EQ(base_.Open(), MsgBaseStatus::OpenFailed);
  THdrDatBase missing;
  missing.SetPath(dir_ / "nothing");
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.Open(), MsgBaseStatus::OpenFailed);
}

// The lower-case letter is accepted. Creating under a stem in new directories produces both files
// there.
TEST_F(HdrDatBaseTest, FactoryMakesTheBaseForLetterR) {
  ASSERT_EQ(base_.Close(), 0);
  std::unique_ptr<TMsgBase> base = OpenMsgBase(StoredBaseType::FromLetter('r'), dir_ / "sub/area", 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->BaseType(), MsgBaseType::HdrDat);
  std::unique_ptr<TMsgBase> created = OpenOrCreateMsgBase(MsgBaseType::HdrDat, dir_ / "new/dir/area", 0);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(platform::PathExists(dir_ / "new/dir/area.HDR"));
  EXPECT_TRUE(platform::PathExists(dir_ / "new/dir/area.DAT"));
}

}  // namespace
