/*
 * Checks the board against the bytes on disk. Each test starts with board 250 freshly created
 * under the scratch directory's ezy subdirectory. Messages are written through WriteMsg, then
 * header records, text bytes and shared files are checked at fixed offsets, and messages are read
 * back through SeekMsg and ReadMsg. Hand-made records check decoding, and further tests cover
 * rewrites, wrapping, SEEN-BY marks, deletion, buffer limits, lastread words, board 0, board
 * switching and the factory.
 */
#include "shared/msgbase/ezycom_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/test_bytes.h"
#include "support/znlib/crc32.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileBytes;

// Every message gets the same sender, subject, addresses and date, so tests vary only the kind,
// the text and the addressee.
void FillEzycom(TMemMsg& msg, uint8_t kind, const std::string& text, const std::string& to = "All") {
  msg.Clear(kind);
  msg.SetFrom("Hans Meier");
  msg.SetTo(to);
  msg.SetSubject("Test");
  msg.SetOrig({2, 240, 5, 7});
  msg.SetDest({2, 240, 6, 0});
  msg.SetDate(Date(2024, 3, 5, 12, 30, 10));
  msg.PutString(text);
}

class EzycomBaseTest : public ::testing::Test {
 protected:
  // Create must return 0 and leaves the base open for each test.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    base_.SetPath(dir_ / "ezy");
    base_.SetBoard(250);
    ASSERT_EQ(base_.Create(0, 0), 0);
  }

  // Paths relative to the base directory, such as "AREA3/MH00250.BBS".
  std::string File(const std::string& name) const { return dir_ / ("ezy/" + name); }

  // AppendMsg makes the new message current, so this returns its number.
  int32_t Write(uint8_t kind, const std::string& text, const std::string& to = "All") {
    TMemMsg msg;
    FillEzycom(msg, kind, text, to);
    EXPECT_EQ(base_.WriteMsg(&msg), 0);
    return base_.CurrentMsgNum();
  }

  // Message n must exist and read without error.
  std::string ReadText(int32_t n) {
    TMemMsg msg;
    base_.SeekMsg(n);
    EXPECT_TRUE(base_.Found());
    EXPECT_EQ(base_.ReadMsg(&msg), 0);
    return std::string(msg.TextView());
  }

  platform::ScratchDirForTests dir_;
  TEzycomBase base_;
};

TEST_F(EzycomBaseTest, CreateLaysOutTheBoardAndTheSharedFiles) {
  // Board 250 lives in AREA3, with both of its files empty.
  EXPECT_EQ(platform::FileSize(File("AREA3/MH00250.BBS")), 0);
  EXPECT_EQ(platform::FileSize(File("AREA3/MT00250.BBS")), 0);
  EXPECT_EQ(platform::FileSize(File("Msgfast.Bbs")), 0);
  // One byte per board for 1536 boards in the export and reply files, and two bytes per board in
  // the count file.
  EXPECT_EQ(FileBytes(File("MsgExprt.BBS")), Bytes(1536, 0));
  EXPECT_EQ(FileBytes(File("msgcount.bbs")), Bytes(3072, 0));
  EXPECT_EQ(FileBytes(File("msgreply.bbs")), Bytes(1536, 0));
  EXPECT_TRUE(base_.Exists());
  EXPECT_EQ(base_.BaseType(), MsgBaseType::Ezycom);
  EXPECT_EQ(base_.GetBoard(), 250);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  base_.SeekMsg(1);
  // On an empty board, SeekMsg(1) finds nothing.
  EXPECT_FALSE(base_.Found());
}

TEST_F(EzycomBaseTest, AppendWritesHeaderTextAndTheBoardsMarks) {
  EXPECT_EQ(Write(MsgType::Echomail, "Hallo\r", "Paul"), 1);
  const Bytes hdr = FileBytes(File("AREA3/MH00250.BBS"));
  // One header record is 186 bytes.
  ASSERT_EQ(hdr.size(), 186u);
  EXPECT_EQ(U32At(hdr, 4), 0u);        // text start
  EXPECT_EQ(U32At(hdr, 8), 7u);        // "Hallo\r" and its 0
  EXPECT_EQ(U16At(hdr, 12), 2);        // destination zone
  EXPECT_EQ(U16At(hdr, 16), 6);        // destination node
  EXPECT_EQ(U16At(hdr, 26), 7);        // origin point
  EXPECT_EQ(hdr[30], 0x20);            // unmoved echomail
  EXPECT_EQ(hdr[31], 0);               // network attribute: netmail only
  const uint32_t written = U32At(hdr, 33);
  EXPECT_EQ(written >> 25, 2024u - 1980);
  EXPECT_EQ((written >> 11) & 0x1F, 12u);
  EXPECT_EQ(PStringAt(hdr, 41), "Paul");
  EXPECT_EQ(PStringAt(hdr, 77), "Hans Meier");
  EXPECT_EQ(PStringAt(hdr, 113), "Test");
  const Bytes txt = FileBytes(File("AREA3/MT00250.BBS"));
  EXPECT_EQ(std::string(txt.begin(), txt.end()), std::string("Hallo\r\0", 7));

  // Index 249 is board 250.
  EXPECT_EQ(FileBytes(File("MsgExprt.BBS"))[249], 1);
  EXPECT_EQ(FileBytes(File("msgreply.bbs"))[249], 1);
  EXPECT_EQ(U16At(FileBytes(File("msgcount.bbs")), 2 * 249), 1);
  const Bytes fast = FileBytes(File("Msgfast.Bbs"));
  ASSERT_EQ(fast.size(), 8u);
  // The addressee index entry: the CRC of the upper-case name, then the board and the message
  // number.
  EXPECT_EQ(U32At(fast, 0), static_cast<uint32_t>(crc32::JCRC32("PAUL", 4, -1)));
  EXPECT_EQ(U16At(fast, 4), 250);
  EXPECT_EQ(U16At(fast, 6), 1);

  // A second message goes behind the first and counts once more.
  EXPECT_EQ(Write(MsgType::Echomail, "Zwei\r"), 2);
  const Bytes hdr2 = FileBytes(File("AREA3/MH00250.BBS"));
  // The second text starts at 7, right behind the first text's closing 0.
  EXPECT_EQ(U32At(hdr2, 186 + 4), 7u);
  EXPECT_EQ(U16At(FileBytes(File("msgcount.bbs")), 2 * 249), 2);
}

// Marking an echomail scanned clears its unmoved bit in byte 30, and read back it counts as
// scanned.
TEST_F(EzycomBaseTest, ScannedAfterRewriteClearsTheUnmovedBit) {
  Write(MsgType::Echomail, "Hallo\r");
  TMemMsg msg;
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_FALSE(msg.TestAttr(MsgAttr::Scanned));
  msg.SetAttr(MsgAttr::Scanned, true);
  base_.RewriteHeader(1, msg.Header);
  EXPECT_EQ(base_.Status, 0);
  EXPECT_EQ(FileBytes(File("AREA3/MH00250.BBS"))[30], 0);
  TMemMsg again;
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&again), 0);
  EXPECT_TRUE(again.TestAttr(MsgAttr::Scanned));
  EXPECT_EQ(std::string(again.TextView()), "Hallo\r");
}

// Read back, a message has no kind; a rewrite must not lose what its network
// byte holds, nor give an echomail one.
TEST_F(EzycomBaseTest, RewriteOfAMessageReadBackKeepsItsNetworkByte) {
  // Each case writes a message, reads it back without its kind, adds attributes, rewrites it, and
  // checks byte 31 of record n - 1 and that Sent follows bit 0x02.
  struct Case {
    const char* what;
    uint8_t kind;
    TMsgAttr written;
    TMsgAttr added;
    uint8_t netByte;
  } cases[] = {
      {"netmail marked sent", MsgType::Netmail, MsgAttr::KillSent | MsgAttr::Crash, MsgAttr::Sent,
       0x01 | 0x02 | 0x08},
      {"sent netmail marked read", MsgType::Netmail, MsgAttr::Sent, MsgAttr::Read, 0x02},
      {"netmail marked scanned", MsgType::Netmail, MsgAttr::FileAttach, MsgAttr::Scanned, 0x04},
      {"echomail marked scanned and sent", MsgType::Echomail, 0, MsgAttr::Scanned | MsgAttr::Sent, 0},
  };
  // All cases share one board, so n counts the messages written so far.
  int32_t n = 0;
  for (const Case& c : cases) {
    TMemMsg msg;
    FillEzycom(msg, c.kind, "Hallo\r");
    msg.SetAttr(c.written, true);
    ASSERT_EQ(base_.WriteMsg(&msg), 0) << c.what;
    ++n;
    TMemMsg back;
    base_.SeekMsg(n);
    ASSERT_EQ(base_.ReadMsg(&back), 0) << c.what;
    back.SetAttr(c.added, true);
    base_.RewriteHeader(n, back.Header);
    EXPECT_EQ(base_.Status, 0) << c.what;
    const Bytes hdr = FileBytes(File("AREA3/MH00250.BBS"));
    EXPECT_EQ(hdr.at(static_cast<size_t>(n - 1) * 186 + 31), c.netByte) << c.what;
    TMemMsg again;
    base_.SeekMsg(n);
    ASSERT_EQ(base_.ReadMsg(&again), 0) << c.what;
    EXPECT_EQ(again.TestAttr(MsgAttr::Sent), (c.netByte & 0x02) != 0) << c.what;
  }
}

// Rewriting number 2 when only message 1 exists must leave the header file byte for byte as it
// was.
TEST_F(EzycomBaseTest, RewriteOfANumberPastTheLastWritesNothing) {
  Write(MsgType::Echomail, "Hallo\r");
  const Bytes before = FileBytes(File("AREA3/MH00250.BBS"));
  TMemMsg msg;
  FillEzycom(msg, MsgType::Echomail, "x\r");
  msg.SetAttr(MsgAttr::Scanned, true);
  base_.RewriteHeader(2, msg.Header);
  EXPECT_EQ(FileBytes(File("AREA3/MH00250.BBS")), before);
}

TEST_F(EzycomBaseTest, LongBodyLinesAreStoredInWrappedPieces) {
  // 60 'a', a blank and 39 'b' make 100 characters; the MSGID control line stays whole, and the
  // body is split after the blank with a 0x8D byte.
  const std::string longLine = std::string(60, 'a') + " " + std::string(39, 'b');
  Write(MsgType::Echomail, "\x01MSGID: 2:240/5 1\r" + longLine + "\r");
  const Bytes txt = FileBytes(File("AREA3/MT00250.BBS"));
  const std::string stored(txt.begin(), txt.end());
  const std::string expected = "\x01MSGID: 2:240/5 1\r" + std::string(60, 'a') + " \x8D" +
                               std::string(39, 'b') + "\r" + std::string(1, '\0');
  EXPECT_EQ(stored, expected);
  // A line without a blank is cut at the width.
  Write(MsgType::Echomail, std::string(100, 'c') + "\r");
  const Bytes txt2 = FileBytes(File("AREA3/MT00250.BBS"));
  // The second text starts right after the first text's bytes.
  const std::string second(txt2.begin() + static_cast<std::ptrdiff_t>(stored.size()), txt2.end());
  EXPECT_EQ(second, std::string(79, 'c') + "\x8D" + std::string(21, 'c') + "\r" +
                        std::string(1, '\0'));
}

// The first SEEN-BY line stays plain and the second gets 0x01; read back, the text equals what was
// written.
TEST_F(EzycomBaseTest, FurtherSeenByLinesAreMarkedOnDiskAndReadBackPlain) {
  const std::string text = "Text\r--- \r * Origin: x (2:240/5)\rSEEN-BY: 240/5\rSEEN-BY: 241/1\r";
  Write(MsgType::Echomail, text);
  const Bytes txt = FileBytes(File("AREA3/MT00250.BBS"));
  const std::string stored(txt.begin(), txt.end());
  EXPECT_NE(stored.find("\rSEEN-BY: 240/5\r\x01SEEN-BY: 241/1\r"), std::string::npos);
  EXPECT_EQ(ReadText(1), text);
}

// StoredText adds the closing CR.
TEST_F(EzycomBaseTest, ATextWithoutAClosingCrGetsOne) {
  Write(MsgType::Echomail, "open end");
  EXPECT_EQ(ReadText(1), "open end\r");
}

// Deletion sets bit 0x1 in byte 30, the deleted message is still visited, DeleteMsg(3) fails, and
// the count stays 2.
TEST_F(EzycomBaseTest, DeletedMessagesKeepTheirPlace) {
  Write(MsgType::Echomail, "eins\r");
  Write(MsgType::Echomail, "zwei\r");
  EXPECT_TRUE(base_.DeleteMsg(1));
  EXPECT_EQ(FileBytes(File("AREA3/MH00250.BBS"))[30] & 0x1, 1);
  std::vector<std::pair<int32_t, bool>> seen;
  for (base_.SeekMsg(1); base_.Found(); base_.SeekNext()) {
    TMemMsg msg;
    base_.ReadMsg(&msg);
    seen.emplace_back(base_.CurrentMsgNum(), msg.TestAttr(MsgAttr::Deleted));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{1, true}, {2, false}}));
  EXPECT_FALSE(base_.DeleteMsg(3));
  EXPECT_EQ(base_.MsgCount(), 2);
}

// The files are written by hand while the base is closed, then reopened; a text start of 3 skips
// "xyz".
TEST_F(EzycomBaseTest, ReadsAHandMadeNetmailRecord) {
  ASSERT_EQ(base_.Close(), 0);
  Bytes hdr(186, 0);
  PutU16(hdr, 0, 4);          // reply to
  PutU16(hdr, 2, 9);          // see also
  PutU32(hdr, 4, 3);          // text start, behind 3 bytes of another text
  PutU32(hdr, 8, 12);
  PutU16(hdr, 12, 1);         // destination 1:2/3.4
  PutU16(hdr, 14, 2);
  PutU16(hdr, 16, 3);
  PutU16(hdr, 18, 4);
  PutU16(hdr, 20, 2);         // origin 2:240/5.0
  PutU16(hdr, 22, 240);
  PutU16(hdr, 24, 5);
  // Received reads back as Read, and the missing unmoved bit as Scanned.
  hdr[30] = 0x40 | 0x08 | 0x10;  // local, private, received; no unmoved bit
  hdr[31] = 0x02 | 0x10 | 0x80;  // sent, file request, confirm request
  // Packed date: year offset 44 from 1980, March 5, 12:30; the seconds field 5 reads as 10 seconds
  // in the expected date.
  PutU32(hdr, 33, (44u << 25) | (3u << 21) | (5u << 16) | (12u << 11) | (30u << 5) | 5u);
  PutPString(hdr, 41, "Paul");
  PutPString(hdr, 77, "Hans");
  PutPString(hdr, 113, "Betreff");
  ASSERT_EQ(platform::WriteWholeFile(File("AREA3/MH00250.BBS"),
                                     std::string(hdr.begin(), hdr.end())), 0);
  ASSERT_EQ(platform::WriteWholeFile(File("AREA3/MT00250.BBS"),
                                     std::string("xyzZeile eins\r\0", 15)), 0);
  ASSERT_EQ(base_.Open(), 0);
  TMemMsg msg;
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(std::string(msg.TextView()), "Zeile eins\r");
  EXPECT_EQ(msg.GetFrom(), "Hans");
  EXPECT_EQ(msg.GetTo(), "Paul");
  EXPECT_EQ(msg.GetSubject(), "Betreff");
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{1, 2, 3, 4}));
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_EQ(msg.Header.DateWritten, Date(2024, 3, 5, 12, 30, 10));
  EXPECT_EQ(msg.Header.ReplyTo, 4);
  EXPECT_EQ(msg.Header.FirstReply, 9);
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Local | MsgAttr::Private | MsgAttr::Read | MsgAttr::Sent |
                                 MsgAttr::FileRequest | MsgAttr::ConfirmReq | MsgAttr::Scanned);
  // Read back, the kind is Local, not Netmail.
  EXPECT_EQ(msg.Header.MsgType, MsgType::Local);
  EXPECT_EQ(base_.GetReplyTo(), 4);
  EXPECT_EQ(base_.GetFirstReply(), 9);
  EXPECT_TRUE(base_.IsReceived());
  EXPECT_TRUE(base_.IsMovedOrDeleted());
  EXPECT_TRUE(base_.HasFileRequest());
  EXPECT_TRUE(base_.HasConfirmReq());
  EXPECT_FALSE(base_.HasReceiptReq());
}

TEST_F(EzycomBaseTest, NetmailRoundTripKeepsAddressesAndNetworkBits) {
  TMemMsg msg;
  FillEzycom(msg, MsgType::Netmail, "Hallo\r");
  msg.SetAttr(MsgAttr::Crash | MsgAttr::KillSent | MsgAttr::FileAttach | MsgAttr::ReceiptReq, true);
  ASSERT_EQ(base_.WriteMsg(&msg), 0);
  const Bytes hdr = FileBytes(File("AREA3/MH00250.BBS"));
  EXPECT_EQ(hdr[30], 0x02);
  EXPECT_EQ(hdr[31], 0x01 | 0x04 | 0x08 | 0x20);
  TMemMsg back;
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&back), 0);
  EXPECT_EQ(back.Header.OrigAddr, (TNodeAddr{2, 240, 5, 7}));
  EXPECT_EQ(back.Header.DestAddr, (TNodeAddr{2, 240, 6, 0}));
  EXPECT_EQ(back.Header.Attr,
            MsgAttr::Crash | MsgAttr::KillSent | MsgAttr::FileAttach | MsgAttr::ReceiptReq);
  // Written with its FMPT line, which the text keeps.
  EXPECT_EQ(std::string(back.TextView()), "\x01" "FMPT 7\rHallo\r");
  EXPECT_EQ(back.Header.DateWritten, Date(2024, 3, 5, 12, 30, 10));
  // Received mail is not entered in the addressee index.
  TMemMsg received;
  FillEzycom(received, MsgType::Echomail, "x\r");
  received.SetAttr(MsgAttr::Read, true);
  ASSERT_EQ(base_.WriteMsg(&received), 0);
  // Read is stored as Received, so the second message adds no entry and the index keeps its single
  // 8-byte entry.
  EXPECT_EQ(platform::FileSize(File("Msgfast.Bbs")), 8);
}

TEST_F(EzycomBaseTest, TextOutsideTheTextFileIsAReadError) {
  Write(MsgType::Echomail, "Hallo\r");
  ASSERT_EQ(base_.Close(), 0);
  Bytes hdr = FileBytes(File("AREA3/MH00250.BBS"));
  // 100 lies past the end of the 7-byte text, and 0x80000000 is negative as a signed start.
  for (const uint32_t start : {100u, 0x80000000u}) {
    PutU32(hdr, 4, start);
    ASSERT_EQ(platform::WriteWholeFile(File("AREA3/MH00250.BBS"),
                                       std::string(hdr.begin(), hdr.end())), 0);
    ASSERT_EQ(base_.Open(), 0);
    TMemMsg msg;
    base_.SeekMsg(1);
    EXPECT_EQ(base_.ReadMsg(&msg), MsgBaseStatus::ReadError) << start;
    base_.Close();
  }
}

// A buffer of 20 takes 19 bytes, so neither the CR nor the 0 is reached.
TEST_F(EzycomBaseTest, AReadIsCutToTheBuffer) {
  Write(MsgType::Echomail, std::string(50, 'x') + "\r");
  TMemMsg small(20);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&small), 0);
  EXPECT_EQ(std::string(small.TextView()), std::string(19, 'x'));
}

TEST_F(EzycomBaseTest, LastReadWordsOfTheCombinedFile) {
  // User 0 has never been set, so 0 comes back; on disk each number is stored plus one.
  EXPECT_EQ(base_.GetLastRead(0), 0);
  base_.SetLastRead(0, 5);
  base_.SetLastRead(1, 9);
  EXPECT_EQ(base_.GetLastRead(0), 5);
  EXPECT_EQ(base_.GetLastRead(1), 9);
  const Bytes lastRead = FileBytes(File("LastComb.Bbs"));
  ASSERT_EQ(lastRead.size(), 2u * 3264);
  // Board 250 is word 249 + 15 + 1 of a record: 16 boards per 17 words.
  EXPECT_EQ(U16At(lastRead, 2 * 265), 6);
  EXPECT_EQ(U16At(lastRead, 3264 + 2 * 265), 10);
  EXPECT_EQ(U16At(lastRead, 0), 0);
}

// A base without a board: Open and Create fail, AppendMsg returns NoBoardResult with Status
// WriteError, and WriteMsg reports WriteError.
TEST_F(EzycomBaseTest, BoardZeroCanNeitherOpenNorCreateNorAppend) {
  TEzycomBase none;
  none.SetPath(dir_ / "ezy");
  EXPECT_EQ(none.Open(), MsgBaseStatus::OpenFailed);
  EXPECT_EQ(none.Create(0, 0), MsgBaseStatus::CreateFailed);
  TMemMsg msg;
  FillEzycom(msg, MsgType::Echomail, "x\r");
  none.ClearStatus();
  EXPECT_EQ(none.AppendMsg(msg), TEzycomBase::NoBoardResult);
  EXPECT_EQ(none.Status, MsgBaseStatus::WriteError);
  EXPECT_EQ(none.WriteMsg(&msg), MsgBaseStatus::WriteError);
}

TEST_F(EzycomBaseTest, ANewBoardSwitchesToItsOwnFiles) {
  Write(MsgType::Echomail, "eins\r");
  // 1537 is out of range, so the board stays 250.
  base_.SetBoard(1537);
  EXPECT_EQ(base_.GetBoard(), 250);
  TEzycomBase other;
  other.SetPath(dir_ / "ezy");
  other.SetBoard(251);
  ASSERT_EQ(other.Create(0, 0), 0);
  // Same directory, other board: the open object now sees the empty board.
  base_.SetBoard(251);
  EXPECT_EQ(base_.Status, 0);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  base_.SetBoard(250);
  EXPECT_EQ(base_.HighMsgNum(), 1);
}

TEST_F(EzycomBaseTest, FactoryMakesTheBoardForLetterE) {
  ASSERT_EQ(base_.Close(), 0);
  // The lower-case letter e is accepted; board 1 is created as AREA1/MH00001.BBS, and board 0
  // yields nullptr.
  std::unique_ptr<TMsgBase> base = OpenMsgBase(StoredBaseType::FromLetter('e'), dir_ / "ezy", 250);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->BaseType(), MsgBaseType::Ezycom);
  std::unique_ptr<TMsgBase> created = OpenOrCreateMsgBase(MsgBaseType::Ezycom, dir_ / "ezy", 1);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(platform::PathExists(File("AREA1/MH00001.BBS")));
  EXPECT_EQ(OpenMsgBase(MsgBaseType::Ezycom, dir_ / "ezy", 0), nullptr);
}

}  // namespace
