/*
 * Tests TJamBase against real files in a scratch directory. Most tests start from an empty base
 * made by the fixture, write messages through WriteMsg, then either read back the stored bytes
 * with FileBytes and U32At or read the messages again through SeekMsg and ReadMsg. Other tests
 * patch stored words, rename or replace files, or hold the region lock from a second descriptor,
 * and then check the status the base reports. Gathered appends are compared with writing one by
 * one, and checked against another program appending between batches. FillJam gives every message
 * fixed names and dates, so stored dates and CRCs can be predicted.
 */
#include "shared/msgbase/jam_base.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/test_bytes.h"
#include "support/znlib/zndate.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileBytes;
using testfiles::FileText;

// Encodes one subfield as the tests expect it on disk: a 16-bit id, a 16-bit zero, a 32-bit
// little-endian data length, then the data with no terminator. For example, id 6 with "Test" gives
// 2+2+4+4 = 12 bytes.
void Subfield(Bytes& b, uint16_t id, const std::string& data) {
  Le16(b, id);
  Le16(b, 0);
  Le32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

// Reads the whole file, overwrites four bytes at pos with v (least significant byte first) and
// writes the file back. The ASSERT only returns from this helper, not from the calling test.
void PatchU32(const std::string& path, size_t pos, uint32_t v) {
  std::string s = FileText(path);
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>(v >> (8 * i));
  ASSERT_EQ(platform::WriteWholeFile(path, s), 0);
}

// A message of the given kind with a text, names and a fixed date.
void FillJam(TMemMsg& msg, uint8_t kind, const std::string& text, const std::string& to = "All") {
  // Starts from Clear(kind) because the gathered tests reuse one TMemMsg for several messages.
  // DateArrived is set on the header directly and is stored in the header's third date word (see
  // WritesTheLayoutByteForByte).
  msg.Clear(kind);
  msg.SetFrom("Hans Meier");
  msg.SetTo(to);
  msg.SetSubject("Test");
  msg.SetDate(Date(2024, 3, 5, 12, 30, 15));
  msg.Header.DateArrived = Date(2024, 3, 6, 8, 0, 0);
  msg.PutString(text);
}

class JamBaseTest : public ::testing::Test {
 protected:
  // Each test gets an empty base at stem "area". Create leaves it usable at once: the tests write
  // without calling Open.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    stem_ = dir_ / "area";
    base_.SetPath(stem_);
    ASSERT_EQ(base_.Create(0, 0), 0);
  }
  // Returns WriteMsg's status: 0 on success, otherwise a MsgBaseStatus value such as Locked or
  // WriteError.
  uint16_t Write(uint8_t kind, const std::string& text, const std::string& to = "All") {
    TMemMsg msg(0);
    FillJam(msg, kind, text, to);
    return base_.WriteMsg(&msg);
  }
  platform::ScratchDirForTests dir_;
  std::string stem_;
  TJamBase base_;
};

// An empty base reads as Low 1 and High 0, so High is below Low. Its .jhr is exactly the 1024-byte
// fixed header, with no message records yet.
TEST_F(JamBaseTest, NewBaseNumbersFromOne) {
  EXPECT_EQ(base_.BaseType(), MsgBaseType::Jam);
  EXPECT_EQ(base_.LowMsgNum(), 1);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  EXPECT_EQ(base_.LastMsgNum(), 0);
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    EXPECT_TRUE(platform::PathExists(stem_ + ext)) << ext;
  EXPECT_EQ(platform::FileSize(stem_ + ".jhr"), 1024);

  ASSERT_EQ(Write(MsgType::Echomail, "Hallo\r"), 0);
  EXPECT_EQ(base_.CurrentMsgNum(), 1);
  EXPECT_EQ(base_.HighMsgNum(), 1);
  EXPECT_EQ(base_.MsgCount(), 1);
  EXPECT_EQ(base_.LastMsgNum(), 1);
  EXPECT_EQ(base_.CheckBase(), 0);
}

// The stored bytes of one netmail, field by field.
TEST_F(JamBaseTest, WritesTheLayoutByteForByte) {
  // The INTL line appears nowhere in the expected bytes: it is neither a subfield nor text.
  // Scanned is expected to be stored as the Sent bit 0x10.
  TMemMsg msg(0);
  FillJam(msg, MsgType::Netmail,
       "\x01MSGID: 2:240/5 0000ABCD\r\x01INTL 2:240/6 2:240/5\r\x01" "CHRS: CP437 2\rHallo\r",
       "Otto");
  msg.SetOrigStr("2:240/5");
  msg.SetDestStr("2:240/6");
  msg.SetAttr(MsgAttr::Private | MsgAttr::Scanned, true);
  ASSERT_EQ(base_.WriteMsg(&msg), 0);

  // Expected subfield order: origin address (0), destination (1), from (2), to (3), subject (6),
  // MSGID (4), then the unknown CHRS line as a stored control line (2000).
  Bytes subfields;
  Subfield(subfields, 0, "2:240/5");
  Subfield(subfields, 1, "2:240/6");
  Subfield(subfields, 2, "Hans Meier");
  Subfield(subfields, 3, "Otto");
  Subfield(subfields, 6, "Test");
  Subfield(subfields, 4, "2:240/5 0000ABCD");
  Subfield(subfields, 2000, "CHRS: CP437 2");

  // The 76-byte record field by field: 4 signature bytes, a 16-bit revision and a 16-bit reserved
  // word, then seventeen 32-bit words (8 + 68 = 76). REPLY CRC is all ones because the text has no
  // REPLY line. Text length 6 is "Hallo\r".
  Bytes expected = {'J', 'A', 'M', 0};
  Le16(expected, 1);  // revision
  Le16(expected, 0);
  Le32(expected, static_cast<uint32_t>(subfields.size()));
  Le32(expected, 0);                                       // times read
  Le32(expected, jam::NameCrc("2:240/5 0000ABCD"));        // MSGID CRC
  Le32(expected, 0xFFFFFFFF);                              // REPLY CRC
  Le32(expected, 0);                                       // reply-to
  Le32(expected, 0);                                       // first reply
  Le32(expected, 0);                                       // next reply
  Le32(expected, zndate::DTTOUNIXDATE(Date(2024, 3, 5, 12, 30, 15)));
  Le32(expected, 0);                                       // received
  Le32(expected, zndate::DTTOUNIXDATE(Date(2024, 3, 6, 8, 0, 0)));
  Le32(expected, 1);                                       // number
  Le32(expected, 0x2000000 | 0x10 | 0x4);                  // netmail, Sent, Private
  Le32(expected, 0);
  Le32(expected, 0);                                       // text offset
  Le32(expected, 6);                                       // text length
  Le32(expected, 0xFFFFFFFF);                              // password CRC
  Le32(expected, 0);                                       // cost
  expected.insert(expected.end(), subfields.begin(), subfields.end());

  const Bytes hdr = FileBytes(stem_ + ".jhr");
  // The header file is the fixed header plus this one record, so the record starts at offset 1024.
  ASSERT_EQ(hdr.size(), 1024 + expected.size());
  EXPECT_EQ(Bytes(hdr.begin() + 1024, hdr.end()), expected);
  // Fixed-header words checked here: modification counter at 8, active messages at 12, base number
  // at 20.
  EXPECT_EQ(U32At(hdr, 8), 1u);   // modification counter
  EXPECT_EQ(U32At(hdr, 12), 1u);  // active messages
  EXPECT_EQ(U32At(hdr, 20), 1u);  // base number

  // An index entry is 8 bytes: the addressee CRC, then the header offset. The CRC is taken of the
  // lower-case "otto", although the subfield keeps "Otto".
  Bytes index;
  Le32(index, jam::NameCrc("otto"));
  Le32(index, 1024);
  EXPECT_EQ(FileBytes(stem_ + ".jdx"), index);
  EXPECT_EQ(FileText(stem_ + ".jdt"), "Hallo\r");
}

// On writing, AREA is dropped, MSGID becomes subfield 4, SEEN-BY becomes 2001 and PATH 2002. The
// tear line and Origin stay in the stored text. On reading, the kludges come back before the text
// and SEEN-BY and PATH after it, and AREA does not come back.
TEST_F(JamBaseTest, EchomailControlLinesBecomeSubfieldsAndComeBack) {
  const std::string text =
      "AREA:X\r\x01MSGID: 2:240/1 12345678\rline one\rline two\r---\r"
      " * Origin: Somewhere (2:240/1)\rSEEN-BY: 240/1\r\x01PATH: 240/1\r";
  ASSERT_EQ(Write(MsgType::Echomail, text), 0);
  EXPECT_EQ(FileText(stem_ + ".jdt"), "line one\rline two\r---\r * Origin: Somewhere (2:240/1)\r");

  const Bytes hdr = FileBytes(stem_ + ".jhr");
  // Decodes the first record, which follows the 1024-byte fixed header.
  bytes::Reader r(hdr.data() + 1024, hdr.size() - 1024);
  jam::MsgHeader h;
  ASSERT_EQ(jam::DecodeMsgHeader(r, h), jam::DecodeResult::kOk);
  std::vector<jam::SubfieldEntry> subfields;
  ASSERT_TRUE(jam::DecodeSubfields(r, subfields));
  std::vector<uint16_t> ids;
  for (const auto& sf : subfields) ids.push_back(sf.Id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{2, 3, 6, 4, 2001, 2002}));
  // 0x1000000 alone: the echomail kind with no other bit set.
  EXPECT_EQ(h.Attribute, 0x1000000u);

  TMemMsg back(0);
  base_.SeekMsg(1);
  ASSERT_TRUE(base_.Found());
  ASSERT_EQ(base_.ReadMsg(&back), 0);
  EXPECT_EQ(back.TextView(),
            "\x01MSGID: 2:240/1 12345678\rline one\rline two\r---\r"
            " * Origin: Somewhere (2:240/1)\rSEEN-BY: 240/1\r\x01PATH: 240/1\r");
  EXPECT_EQ(back.Header.MsgType, MsgType::Echomail);
  EXPECT_EQ(back.GetFrom(), "Hans Meier");
  EXPECT_EQ(back.GetTo(), "All");
  EXPECT_EQ(back.GetSubject(), "Test");
  EXPECT_EQ(back.Header.DateWritten, Date(2024, 3, 5, 12, 30, 15));
  EXPECT_EQ(back.Header.DateArrived, Date(2024, 3, 6, 8, 0, 0));
  // The zone and node come from the MSGID line.
  EXPECT_EQ(back.Header.OrigAddr, (TNodeAddr{2, 240, 1, 0}));
}

// Each case gives the attributes written, the 32-bit attribute word expected on disk, and the
// attributes read back. Immediate and Orphan are not read back, and echomail Scanned returns as
// Sent|Scanned.
TEST_F(JamBaseTest, AttributesAndKindsRoundTrip) {
  struct Case {
    uint8_t kind;
    TMsgAttr written;
    uint32_t stored;
    TMsgAttr read;
  };
  const Case cases[] = {
      {MsgType::Echomail, MsgAttr::Scanned, 0x1000010, MsgAttr::Sent | MsgAttr::Scanned},
      {MsgType::Netmail, MsgAttr::Private | MsgAttr::Crash | MsgAttr::Immediate, 0x2000304,
       MsgAttr::Private | MsgAttr::Crash},
      {MsgType::Local, MsgAttr::Local | MsgAttr::Orphan, 0x840001, MsgAttr::Local},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    TMemMsg msg(0);
    FillJam(msg, c.kind, "x\r");
    msg.Header.Attr = c.written;
    ASSERT_EQ(base_.WriteMsg(&msg), 0);
    ++n;
    const Bytes hdr = FileBytes(stem_ + ".jhr");
    const Bytes idx = FileBytes(stem_ + ".jdx");
    // Finds the attribute word of message n: its index entry starts at (n-1)*8, the header offset
    // is 4 bytes into it, and the attribute sits 52 bytes into the record. For n = 2 the offset is
    // read from .jdx bytes 12..15.
    EXPECT_EQ(U32At(hdr, U32At(idx, (n - 1) * 8 + 4) + 52), c.stored);
    TMemMsg back(0);
    base_.SeekMsg(n);
    ASSERT_EQ(base_.ReadMsg(&back), 0);
    EXPECT_EQ(back.Header.Attr, c.read);
    EXPECT_EQ(back.Header.MsgType, c.kind);
  }
}

// Deleting the same number again, or a number above High (7), returns false. The deleted entry's 8
// index bytes become all 0xFF. The modification counter is 4: one step for each of three appends
// and one for the delete.
TEST_F(JamBaseTest, DeletedMessagesAreSkippedAndCountedOut) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Write(MsgType::Echomail, "m\r"), 0);
  ASSERT_TRUE(base_.DeleteMsg(2));
  EXPECT_EQ(base_.MsgCount(), 2);
  EXPECT_FALSE(base_.DeleteMsg(2));
  EXPECT_FALSE(base_.DeleteMsg(7));

  const Bytes idx = FileBytes(stem_ + ".jdx");
  EXPECT_EQ(Bytes(idx.begin() + 8, idx.begin() + 16), Bytes(8, 0xFF));
  const Bytes hdr = FileBytes(stem_ + ".jhr");
  EXPECT_EQ(U32At(hdr, 12), 2u);  // active messages
  EXPECT_EQ(U32At(hdr, 8), 4u);   // three appends and a delete

  std::vector<int32_t> seen;
  // The scan from Low skips the deleted 2, and SeekPrev from 3 also passes over it to 1.
  for (base_.SeekMsg(base_.LowMsgNum()); base_.Found(); base_.SeekNext())
    seen.push_back(base_.CurrentMsgNum());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 3}));
  base_.SeekMsg(3);
  base_.SeekPrev();
  EXPECT_EQ(base_.CurrentMsgNum(), 1);

  // A message written already deleted gets a deleted index entry and no count.
  TMemMsg msg(0);
  FillJam(msg, MsgType::Echomail, "gone\r");
  msg.SetAttr(MsgAttr::Deleted, true);
  // High counts the deleted number 4, MsgCount leaves it out, and LastMsgNum stays at the highest
  // live message, 3.
  ASSERT_EQ(base_.WriteMsg(&msg), 0);
  EXPECT_EQ(base_.HighMsgNum(), 4);
  EXPECT_EQ(base_.MsgCount(), 2);
  EXPECT_EQ(base_.LastMsgNum(), 3);
}

TEST_F(JamBaseTest, RewriteKeepsTheNextReplyLinkAndTouchesOnlyMessageN) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Write(MsgType::Echomail, "m\r"), 0);
  const Bytes idx = FileBytes(stem_ + ".jdx");
  // Header offsets of messages 1 and 3, read from index entries 0 and 2 (bytes 4 and 20). Record
  // word +32 is next reply, +28 first reply, +24 reply-to, +52 attributes.
  const uint32_t first = U32At(idx, 4), third = U32At(idx, 20);
  // Sets next reply on disk, outside the base, so the test can check that RewriteHeader keeps a
  // link it was not given.
  PatchU32(stem_ + ".jhr", first + 32, 3);  // message 1's next reply: 3

  TMemMsg msg(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(base_.GetNextReply(), 3);
  msg.SetAttr(MsgAttr::Scanned, true);
  base_.RewriteHeader(1, msg.Header);
  ASSERT_EQ(base_.Status, 0);
  Bytes hdr = FileBytes(stem_ + ".jhr");
  EXPECT_EQ(U32At(hdr, first + 32), 3u);
  EXPECT_EQ(U32At(hdr, first + 52) & MsgAttr::Sent, MsgAttr::Sent);

  msg.SetFirstReply(2);
  msg.SetReplyTo(9);
  base_.RewriteHeader(1, msg.Header);
  msg.SetFirstReply(2);
  // After the second rewrite with the same first reply, +28 still holds 2 and +32 still holds 3:
  // the reply does not move into the next-reply link.
  base_.RewriteHeader(1, msg.Header);  // twice: still a first reply only
  hdr = FileBytes(stem_ + ".jhr");
  EXPECT_EQ(U32At(hdr, first + 24), 9u);
  EXPECT_EQ(U32At(hdr, first + 28), 2u);
  EXPECT_EQ(U32At(hdr, first + 32), 3u);

  // Rewriting a deleted number leaves the message behind it alone.
  ASSERT_TRUE(base_.DeleteMsg(2));
  // Message 2 is deleted before this rewrite, so the .jhr must come out byte-identical, and
  // message 3's Hold bit must stay clear.
  const Bytes before = FileBytes(stem_ + ".jhr");
  msg.SetAttr(MsgAttr::Hold, true);
  base_.RewriteHeader(2, msg.Header);
  EXPECT_EQ(FileBytes(stem_ + ".jhr"), before);
  EXPECT_EQ(U32At(before, third + 52) & MsgAttr::Hold, 0u);
}

// 0x40000000 is a bit this code does not map. After the rewrite it is still there, and Scanned has
// added Sent.
TEST_F(JamBaseTest, RewriteKeepsBitsOtherProgramsSet) {
  ASSERT_EQ(Write(MsgType::Echomail, "m\r"), 0);
  const uint32_t offset = U32At(FileBytes(stem_ + ".jdx"), 4);
  const uint32_t locked = 0x40000000;
  PatchU32(stem_ + ".jhr", offset + 52, 0x1000000 | locked);
  TMemMsg msg(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  msg.SetAttr(MsgAttr::Scanned, true);
  base_.RewriteHeader(1, msg.Header);
  EXPECT_EQ(U32At(FileBytes(stem_ + ".jhr"), offset + 52), 0x1000000u | locked | MsgAttr::Sent);
}

// The message read back had times read 5 and next reply 1. Its copy must store 0 in both (+12 and
// +32) and carry its own number 2 at +48. The copy's offset comes from index entry 1 (.jdx bytes
// 12..15).
TEST_F(JamBaseTest, NewMessageStartsFromACleanHeader) {
  ASSERT_EQ(Write(MsgType::Echomail, "m\r"), 0);
  PatchU32(stem_ + ".jhr", 1024 + 12, 5);  // times read
  PatchU32(stem_ + ".jhr", 1024 + 32, 1);  // next reply
  TMemMsg msg(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  ASSERT_EQ(base_.WriteMsg(&msg), 0);
  const Bytes hdr = FileBytes(stem_ + ".jhr");
  const uint32_t second = U32At(FileBytes(stem_ + ".jdx"), 12);
  EXPECT_EQ(U32At(hdr, second + 12), 0u);
  EXPECT_EQ(U32At(hdr, second + 32), 0u);
  EXPECT_EQ(U32At(hdr, second + 48), 2u);
}

TEST_F(JamBaseTest, ControlLinesOfOtherProgramsComeBackWhole) {
  // Subfields as another program writes them: a Via line as a stored
  // control line, a time zone subfield, a trace subfield.
  ASSERT_EQ(Write(MsgType::Netmail, "body\r"), 0);
  // Builds a subfield block by hand: two stored control lines (one of them twice), a 2004 subfield
  // and an 8 subfield. It then replaces message 1's whole block with this one.
  Bytes subfields;
  Subfield(subfields, 2000, "Via 2:240/1 @20240305.123015 Other 1.0");
  Subfield(subfields, 2000, "RESCANNED");
  Subfield(subfields, 2000, "RESCANNED");
  Subfield(subfields, 2004, "0100");
  Subfield(subfields, 8, "2:240/2 @20240305.123016");
  Bytes record = FileBytes(stem_ + ".jhr");
  // Cuts .jhr back to the fixed header plus the 76-byte record, patches the record's subfield
  // length (+8), and appends the new block. The text in .jdt is left untouched.
  record.resize(1024 + 76);
  for (int i = 0; i < 4; ++i) record[1024 + 8 + i] = static_cast<uint8_t>(subfields.size() >> (8 * i));
  record.insert(record.end(), subfields.begin(), subfields.end());
  ASSERT_EQ(platform::WriteWholeFile(stem_ + ".jhr", std::string(record.begin(), record.end())), 0);

  TMemMsg msg(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  // The 2000 entries come back in stored order, duplicates included. 2004 comes back as a TZUTC
  // line and 8 as a Via line after the text.
  EXPECT_EQ(msg.TextView(),
            "\x01Via 2:240/1 @20240305.123015 Other 1.0\r\x01RESCANNED\r\x01RESCANNED\r"
            "\x01TZUTC: 0100\rbody\r\x01Via 2:240/2 @20240305.123016\r");
}

// Long SEEN-BY runs of big echos exceed 4000 bytes of subfields; they are
// stored whole and read back whole.
TEST_F(JamBaseTest, LongSubfieldBlocksAreKept) {
  // 120 lines of about 50 bytes each push the SEEN-BY subfields past 4000 bytes, which the check
  // on word +8 confirms.
  std::string text = "body\r";
  for (int i = 0; i < 120; ++i) text += "SEEN-BY: 240/1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\r";
  ASSERT_EQ(Write(MsgType::Echomail, text), 0);
  EXPECT_GT(U32At(FileBytes(stem_ + ".jhr"), 1024 + 8), 4000u);
  TMemMsg msg(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), text);
}

// More control lines than a header holds: the message is stored with those
// that fit, its text whole, and the log says how many were left out. A base
// that refused it would see it again on every run.
TEST_F(JamBaseTest, ControlLinesBeyondTheHeaderLimitAreLeftOutAndSaid) {
  std::vector<std::string> reports;
  // Hooks MessageProc to collect reports with negative codes. The old hook is restored right after
  // WriteMsg, before any ASSERT could return early and leave the hook in place.
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) reports.push_back(text);
  };
  std::string text = "\x01MSGID: 2:240/1 12345678\rbody\r";
  // 100000 Via lines are far more than one header can hold. MakeRoom grows the message's buffer so
  // the whole text fits before PutString.
  for (int i = 0; i < 100000; ++i) text += "\x01Via 2:240/1 @20240305.123015 Tosser " + std::to_string(i) + "\r";
  TMemMsg flood(0);
  FillJam(flood, MsgType::Echomail, "");
  ASSERT_TRUE(flood.MakeRoom(text.size()));
  flood.PutString(text);
  ASSERT_EQ(flood.TextView(), text);
  const uint16_t written = base_.WriteMsg(&flood);
  MessageProc = saved;
  ASSERT_EQ(written, 0);
  // The 8 MiB read buffer (8 << 20) is sized to hold whatever part of the flood was kept.
  TMemMsg msg(8 << 20);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  const std::string back(msg.TextView());
  // The result begins with MSGID, the body and then the first Via: the Via lines come back after
  // the text, and only some of them. Word +8 must not exceed jam::kMaxSubfieldLen, and exactly one
  // report must name the cut.
  EXPECT_EQ(back.rfind("\x01MSGID: 2:240/1 12345678\rbody\r\x01Via 2:240/1 @20240305.123015 Tosser 0\r", 0), 0u);
  EXPECT_LT(back.size(), text.size());
  EXPECT_LE(U32At(FileBytes(stem_ + ".jhr"), 1024 + 8), jam::kMaxSubfieldLen);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Kludges passen nicht in den Header"), std::string::npos) << reports[0];
}

// Each case restores the good .jhr and patches one word. A subfield length past the end of the
// file, or near 2^32, must give ReadError rather than a read beyond the file. A bad record
// signature must give BadFormat.
TEST_F(JamBaseTest, DamagedHeadersAreRefusedWithoutReadingBeyondThem) {
  ASSERT_EQ(Write(MsgType::Echomail, "body\r"), 0);
  const Bytes good = FileBytes(stem_ + ".jhr");
  struct Case {
    const char* name;
    size_t pos;
    uint32_t value;
    uint16_t status;
  };
  const Case cases[] = {
      {"subfield length past the file", 1024 + 8, 100000, MsgBaseStatus::ReadError},
      {"absurd subfield length", 1024 + 8, 0xFFFFFFF0, MsgBaseStatus::ReadError},
      {"message signature", 1024, 0x4D414A58, MsgBaseStatus::BadFormat},
      // A subfield claiming more than the block: the walk stops at the block.
      {"subfield data length", 1024 + 76 + 4, 0x7FFFFFFF, MsgBaseStatus::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(platform::WriteWholeFile(stem_ + ".jhr", std::string(good.begin(), good.end())), 0);
    PatchU32(stem_ + ".jhr", c.pos, c.value);
    TMemMsg msg(0);
    base_.SeekMsg(1);
    EXPECT_EQ(base_.ReadMsg(&msg), c.status);
  }
}

TEST_F(JamBaseTest, OpenRefusesAHeaderFileWithoutSignature) {
  // Closes the fixture's base before patching, then opens a fresh object. An absent stem must give
  // Exists false and OpenFailed.
  base_.Close();
  PatchU32(stem_ + ".jhr", 0, 0x204D414A);  // "JAM "
  TJamBase other;
  other.SetPath(stem_);
  EXPECT_EQ(other.Open(), MsgBaseStatus::BadFormat);
  TJamBase missing;
  missing.SetPath(dir_ / "none");
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.Open(), MsgBaseStatus::OpenFailed);
}

TEST_F(JamBaseTest, FilesAreFoundInAnyCase) {
  ASSERT_EQ(Write(MsgType::Echomail, "body\r"), 0);
  base_.Close();
  for (const char* ext : {"jhr", "jdt", "jdx", "jlr"}) {
    std::string upper = std::string(ext);
    // Turns each extension to upper case by shifting from 'a' to 'A'. This works because every
    // extension here is lower-case letters only.
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    ASSERT_EQ(platform::RenamePath(stem_ + "." + ext, dir_ / ("AREA." + upper)), 0);
  }
  // The fresh object is given the lower-case stem and must still find, open and read the
  // upper-case files.
  TJamBase other;
  other.SetPath(stem_);
  ASSERT_TRUE(other.Exists());
  ASSERT_EQ(other.Open(), 0);
  other.SeekMsg(1);
  TMemMsg msg(0);
  ASSERT_EQ(other.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "body\r");
}

// Each last-read record is four 32-bit words. Here the first two equal the user number and the
// last two the value set. Setting user 0 again rewrites that user's record instead of adding one,
// so the file holds two records, in the order the users were first set.
TEST_F(JamBaseTest, LastReadRecords) {
  EXPECT_EQ(base_.GetLastRead(0), 0);
  base_.SetLastRead(0, 25);
  EXPECT_EQ(base_.GetLastRead(0), 25);
  base_.SetLastRead(3, 7);
  base_.SetLastRead(0, 30);
  EXPECT_EQ(base_.GetLastRead(0), 30);
  EXPECT_EQ(base_.GetLastRead(3), 7);
  Bytes expected;
  for (uint32_t v : {0u, 0u, 30u, 30u, 3u, 3u, 7u, 7u}) Le32(expected, v);
  EXPECT_EQ(FileBytes(stem_ + ".jlr"), expected);
}

TEST_F(JamBaseTest, ALockHeldElsewhereStopsWriting) {
  platform::File other;
  // A second descriptor takes the exclusive lock on byte 0 of .jhr without waiting, the way
  // another program would.
  ASSERT_EQ(other.Open(stem_ + ".jhr", platform::OpenMode::kReadWrite), 0);
  ASSERT_EQ(platform::LockRegion(other.Descriptor(), 0, 1, platform::LockKind::kExclusive,
                                 platform::LockWait::kTry),
            0);
  // While the lock is held, WriteMsg returns Locked and nothing reaches .jdt or the index. Once it
  // is released, the next write succeeds.
  EXPECT_EQ(Write(MsgType::Echomail, "body\r"), MsgBaseStatus::Locked);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".jdt"), 0);
  platform::UnlockRegion(other.Descriptor(), 0, 1);
  EXPECT_EQ(Write(MsgType::Echomail, "body\r"), 0);
}

TEST_F(JamBaseTest, AFailedWriteIsReportedAndLeavesNoMessage) {
  base_.Close();
  // A text file that refuses every write.
  ASSERT_EQ(platform::RemoveFile(stem_ + ".jdt"), 0);
  // /dev/full accepts opening but fails every write, so Open succeeds while storing the text
  // fails.
  ASSERT_EQ(symlink("/dev/full", (stem_ + ".jdt").c_str()), 0);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(Write(MsgType::Echomail, "body\r"), MsgBaseStatus::WriteError);
  EXPECT_EQ(base_.Status, MsgBaseStatus::WriteError);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  EXPECT_EQ(base_.MsgCount(), 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".jdx"), 0);
  // Gathered, the failure shows when the batch is written.
  base_.GatherAppends = true;
  EXPECT_EQ(Write(MsgType::Echomail, "body\r"), 0);
  EXPECT_EQ(base_.Close(), MsgBaseStatus::WriteError);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.HighMsgNum(), 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".jdx"), 0);
}

// Another program (the cleaner's pack) moves a rebuilt base over the files
// of an open one: appends, at once or gathered, go whole into the new files;
// a change to a message read before is refused.
TEST_F(JamBaseTest, AppendsFollowABaseReplacedWhileOpen) {
  // Runs once writing at once and once gathered. Create resets the fixture's base at the start of
  // each round.
  for (const bool gather : {false, true}) {
    SCOPED_TRACE(gather ? "gathered" : "at once");
    ASSERT_EQ(base_.Create(0, 0), 0);
    ASSERT_EQ(Write(MsgType::Echomail, "alt\r"), 0);
    TJamBase rebuilt;
    rebuilt.SetPath(dir_ / "txr_tmp");
    ASSERT_EQ(rebuilt.Create(0, 0), 0);
    TMemMsg msg(0);
    FillJam(msg, MsgType::Echomail, "kopiert\r");
    ASSERT_EQ(rebuilt.WriteMsg(&msg), 0);
    ASSERT_EQ(rebuilt.Close(), 0);
    // Moves the rebuilt .jhr, .jdt and .jdx over the open base's files, leaving .jlr in place. The
    // base still holds the old files open.
    for (const char* ext : {".jhr", ".jdt", ".jdx"})
      ASSERT_EQ(platform::RenamePath(dir_ / ("txr_tmp" + std::string(ext)), stem_ + ext), 0);

    base_.GatherAppends = gather;
    EXPECT_EQ(Write(MsgType::Echomail, "neu\r", "Paul"), 0);
    ASSERT_EQ(base_.Close(), 0);
    base_.GatherAppends = false;
    ASSERT_EQ(base_.Open(), 0);
    std::vector<std::string> texts;
    for (base_.SeekMsg(1); base_.Found(); base_.SeekNext()) {
      ASSERT_EQ(base_.ReadMsg(&msg), 0);
      texts.push_back(msg.GetTo() + ":" + std::string(msg.TextView()));
    }
    // "alt" is gone and the new message follows the rebuilt base's one, so the append went into
    // the files now at the paths.
    EXPECT_EQ(texts, (std::vector<std::string>{"All:kopiert\r", "Paul:neu\r"}));
  }
  TMemMsg read(0);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&read), 0);
  // Replaces .jhr by a byte-identical new file. The content is the same but the file is not, so a
  // change to message 1, read before the replacement, must fail with Locked.
  ASSERT_EQ(platform::RenamePath(stem_ + ".jhr", dir_ / "moved.jhr"), 0);
  ASSERT_EQ(platform::WriteWholeFile(stem_ + ".jhr", FileText(dir_ / "moved.jhr")), 0);
  EXPECT_FALSE(base_.DeleteMsg(1));
  EXPECT_EQ(base_.Status, MsgBaseStatus::Locked);
}

TEST_F(JamBaseTest, CheckBaseJudgesSizes) {
  ASSERT_EQ(Write(MsgType::Echomail, "body\r"), 0);
  EXPECT_EQ(base_.CheckBase(), 0);
  // Five active messages against one index entry is judged damaged (2).
  PatchU32(stem_ + ".jhr", 12, 5);  // more active messages than index entries
  EXPECT_EQ(base_.CheckBase(), 2);
  PatchU32(stem_ + ".jhr", 12, 1);
  const std::string idx = FileText(stem_ + ".jdx");
  // Three index entries while .jhr holds only one record is judged suspect (1). A missing index is
  // judged damaged (2).
  ASSERT_EQ(platform::WriteWholeFile(stem_ + ".jdx", idx + idx + idx), 0);
  EXPECT_EQ(base_.CheckBase(), 1);  // 3 entries, header file too small for them
  ASSERT_EQ(platform::RemoveFile(stem_ + ".jdx"), 0);
  EXPECT_EQ(base_.CheckBase(), 2);
}

TEST_F(JamBaseTest, EraseBaseRemovesAllFourFiles) {
  ASSERT_EQ(Write(MsgType::Echomail, "body\r"), 0);
  EXPECT_EQ(base_.EraseBase(), 0);
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    EXPECT_FALSE(platform::PathExists(stem_ + ext)) << ext;
}

// The letter is given in lower case. The stem lies in the subdirectory "sub", which does not exist
// yet.
TEST(JamFactory, LetterJMakesAJamBase) {
  platform::ScratchDirForTests dir;
  const std::string stem = dir / "sub/area";
  std::unique_ptr<TMsgBase> base = NewMsgBase(StoredBaseType::FromLetter('j'), stem);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->BaseType(), MsgBaseType::Jam);
  // Missing files: no base opened, nothing left behind.
  EXPECT_EQ(OpenMsgBase(MsgBaseType::Jam, stem, 0), nullptr);
  EXPECT_FALSE(platform::PathExists(stem + ".jhr"));

  base = OpenOrCreateMsgBase(MsgBaseType::Jam, stem, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(platform::PathExists(stem + ".jhr"));
  TMemMsg msg(0);
  FillJam(msg, MsgType::Echomail, "Hallo\r");
  ASSERT_EQ(base->WriteMsg(&msg), 0);
  EXPECT_TRUE(CloseMsgBase(base));

  base = OpenMsgBase(MsgBaseType::Jam, stem, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->LastMsgNum(), 1);
  EXPECT_TRUE(CloseMsgBase(base));
}

// Gathered appends show nowhere until they are flushed, and then the files
// hold byte for byte what writing them one by one gives.
// Each batch goes where the files end when it takes the lock: a message
// another program appended between two batches of an open base stays, and
// the next batch goes behind it.
TEST(JamGatheredAppends, ABatchGoesBehindWhatAnotherProgramAppendedMeanwhile) {
  platform::ScratchDirForTests dir;
  const std::string stem = dir / "shared";
  TJamBase base;
  base.SetPath(stem);
  ASSERT_EQ(base.Create(0, 0), 0);
  base.GatherAppends = true;
  TMemMsg msg(0);
  auto write = [&](TJamBase& into, const std::string& text) {
    FillJam(msg, MsgType::Echomail, text);
    EXPECT_EQ(into.WriteMsg(&msg), 0);
  };
  write(base, "Erste\r");
  // The first batch is flushed before the second object opens the base and appends its own
  // message.
  ASSERT_EQ(base.Flush(), 0);
  {
    TJamBase other;
    other.SetPath(stem);
    ASSERT_EQ(other.Open(), 0);
    write(other, "Von anderswo, etwas laenger\r");
    ASSERT_EQ(other.Close(), 0);
  }
  // This batch is gathered in an object that has stayed open since its last flush. It must land
  // behind the other object's message, as the read-back order shows.
  write(base, "Dritte\r");
  write(base, "Vierte\r");
  ASSERT_EQ(base.Flush(), 0);
  ASSERT_EQ(base.Close(), 0);

  TJamBase read;
  read.SetPath(stem);
  ASSERT_EQ(read.Open(), 0);
  std::vector<std::string> texts;
  for (read.SeekMsg(1); read.Found(); read.SeekNext()) {
    ASSERT_EQ(read.ReadMsg(&msg), 0);
    texts.emplace_back(msg.TextView());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Erste\r", "Von anderswo, etwas laenger\r", "Dritte\r",
                                             "Vierte\r"}));
  ASSERT_EQ(read.Close(), 0);
}

TEST(JamGatheredAppends, InvisibleUntilFlushedThenAsWrittenOneByOne) {
  platform::ScratchDirForTests dir;
  struct Written {
    std::string hdr, jdt, jdx;
  };
  // Writes three messages to a new base, the second already deleted, either at once or gathered,
  // and returns .jhr without its fixed header, plus .jdt and .jdx. Both stores must match byte for
  // byte, and the deleted message still takes an index entry (3 × 8 bytes).
  auto writeThree = [&](const std::string& stem, bool gather) {
    TJamBase base;
    base.SetPath(stem);
    EXPECT_EQ(base.Create(0, 0), 0);
    base.GatherAppends = gather;
    TMemMsg msg(0);
    const std::vector<std::pair<std::string, TMsgAttr>> messages = {
        {"\x01MSGID: 2:240/1 1\rErste\r", 0},
        {"Geloescht\r", MsgAttr::Deleted},
        {"\x01MSGID: 2:240/1 3\rDritte\r", 0}};
    for (const auto& [text, attr] : messages) {
      FillJam(msg, MsgType::Echomail, text, "Susi");
      msg.SetAttr(attr, true);
      EXPECT_EQ(base.WriteMsg(&msg), 0);
    }
    EXPECT_EQ(base.GatheredMsgs(), gather ? 3u : 0u);
    // While gathered, .jdx and .jdt stay empty. Flush writes all three and empties the gathered
    // list.
    if (gather) {
      EXPECT_EQ(platform::FileSize(stem + ".jdx"), 0);
      EXPECT_EQ(platform::FileSize(stem + ".jdt"), 0);
      EXPECT_EQ(base.Flush(), 0);
      EXPECT_EQ(base.GatheredMsgs(), 0u);
    }
    EXPECT_EQ(base.MsgCount(), 2);
    EXPECT_EQ(base.HighMsgNum(), 3);
    EXPECT_EQ(base.Close(), 0);
    return Written{FileText(stem + ".jhr").substr(jam::kFixedHeaderSize), FileText(stem + ".jdt"),
                   FileText(stem + ".jdx")};
  };
  const Written single = writeThree(dir / "single", false);
  const Written gathered = writeThree(dir / "gathered", true);
  EXPECT_EQ(gathered.hdr, single.hdr);
  EXPECT_EQ(gathered.jdt, single.jdt);
  EXPECT_EQ(gathered.jdx, single.jdx);
  EXPECT_EQ(single.jdx.size(), 3 * jam::kIndexEntrySize);

  // Reading through the gathering object flushes first; Close flushes too.
  TJamBase base;
  base.SetPath(dir / "gathered");
  ASSERT_EQ(base.Open(), 0);
  base.GatherAppends = true;
  TMemMsg msg(0);
  FillJam(msg, MsgType::Echomail, "Vierte\r");
  ASSERT_EQ(base.WriteMsg(&msg), 0);
  // Message 4 is still only gathered. Seeking it finds it, so the seek has flushed it first.
  base.SeekMsg(4);
  ASSERT_TRUE(base.Found());
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_NE(std::string(msg.TextView()).find("Vierte"), std::string::npos);
  FillJam(msg, MsgType::Echomail, "Fuenfte\r");
  // Message 5 stays gathered until Close. After reopening, High is 5 and MsgCount is 4: the two
  // live messages from before plus 4 and 5.
  ASSERT_EQ(base.WriteMsg(&msg), 0);
  EXPECT_EQ(base.Close(), 0);
  ASSERT_EQ(base.Open(), 0);
  EXPECT_EQ(base.HighMsgNum(), 5);
  EXPECT_EQ(base.MsgCount(), 4);
}

}  // namespace
