/*
 * Exercises TPktBase's reading, appending, repair and naming of packets. Each packet is built byte
 * by byte by local helpers rather than by the code under test. HeaderBytes lays out a 58-byte
 * header and PackedBytes one packed message: a 34-byte fixed part, three NUL-ended name fields and
 * NUL-ended text. Concat joins these with kTerminator into files in a per-test scratch directory.
 * Each test opens the file, reads, appends or mends it, then checks Status, the decoded fields and
 * the exact bytes left on disk. Reports sent through MessageProc are captured per test, and tests
 * that need a file-size limit run in an EXPECT_EXIT child.
 */
#include "shared/msgbase/pkt_base.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/zndate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hand-built packet pieces, written from the layout, not by the code under test.
struct PktHeaderInput {
  // Defaults describe a header from zone 2, net 240, node 100 to node 1 of the same net, with no
  // points; each test overrides only the fields it varies.
  uint16_t origZone = 2, origNet = 240, origNode = 100, origPoint = 0;
  uint16_t destZone = 2, destNet = 240, destNode = 1, destPoint = 0;
  uint16_t type = 2;
  uint16_t auxNet = 0;
  // The default pairs capability word 1 with a copy of 0x0100, the same two bytes swapped;
  // HeaderVariantsDecode shows that clearing the copy makes the header decode as plain type 2.
  uint16_t capCopy = 0x0100;
  uint16_t capWord = 1;
  std::string password;
};

// Field sizes add up to 58 bytes: twelve words (24), two product/revision bytes (26), the 8-byte
// password (34), zones, auxiliary net and capability copy (42), two more bytes (44), then
// capability word, zones and points (54), and four trailing bytes (58). The tests rely on 58 as
// the offset of the first message.
Bytes HeaderBytes(const PktHeaderInput& s) {
  bytes::Writer w;
  w.u16(s.origNode);
  w.u16(s.destNode);
  w.u16(2002);  // year
  w.u16(2);     // month - 1
  // Day, hour, minute and second follow; HeaderQueries reads them back with the month raised by
  // one.
  w.u16(5);
  w.u16(14);
  w.u16(7);
  w.u16(33);
  w.u16(0);     // baud
  w.u16(s.type);
  w.u16(s.origNet);
  w.u16(s.destNet);
  w.u8(0x12);   // product low
  w.u8(1);      // revision major
  // Longer passwords are cut to 8 and shorter ones are zero-padded to 8, so an 8-character
  // password leaves no NUL in the field.
  w.raw(s.password.substr(0, 8));
  w.zeros(8 - std::min<size_t>(8, s.password.size()));
  w.u16(s.origZone);
  w.u16(s.destZone);
  w.u16(s.auxNet);
  w.u16(s.capCopy);
  w.u8(0x34);   // product high
  w.u8(9);      // revision minor
  w.u16(s.capWord);
  // Zones are written twice, at offsets 34/36 and again here beside the points, with the same
  // values, so these headers never disagree between the two places.
  w.u16(s.origZone);
  w.u16(s.destZone);
  w.u16(s.origPoint);
  w.u16(s.destPoint);
  // Four trailing bytes close the header; the writer test expects its own four bytes at this spot.
  w.raw("ABCD");
  return w.release();
}

// Fields of one packed message as PackedBytes writes it; the defaults give a message whose text
// starts with an AREA: line, and FillDefaultMessage mirrors them in a TMemMsg.
struct PackedMsgInput {
  uint16_t origNode = 100, destNode = 1, origNet = 240, destNet = 240;
  uint16_t attr = 0;
  std::string date = "05 Mar 99  14:07:33";
  std::string to = "All", from = "Joe Sender", subject = "Hello";
  std::string text = "AREA:TEST.ECHO\rfirst line\rsecond line\r";
  bool fieldNuls = true;  // false: To, From and Subject without their NUL
};

// The message that PackedBytes({}) holds.
void FillDefaultMessage(TMemMsg& msg) {
  // Each setter mirrors one PackedMsgInput default, so writing this message must reproduce
  // PackedBytes({}) exactly; the appending tests compare whole files against that.
  msg.Clear(MsgType::Echomail);
  msg.SetDate({1999, 3, 5, 14, 7, 33});
  msg.SetFrom("Joe Sender");
  msg.SetTo("All");
  msg.SetSubject("Hello");
  msg.SetOrig({2, 240, 100, 0});
  msg.SetDest({2, 240, 1, 0});
  msg.PutString(PackedMsgInput().text);
}

// The fixed part is 7 words (14 bytes) plus the 20-byte date, 34 in all. With the defaults the
// message is 34 + 4 + 11 + 6 + 39 = 94 bytes, the figure behind the cut offsets and file-size
// limits below.
Bytes PackedBytes(const PackedMsgInput& m) {
  bytes::Writer w;
  // Each packed message opens with the word 2.
  w.u16(2);
  w.u16(m.origNode);
  w.u16(m.destNode);
  w.u16(m.origNet);
  w.u16(m.destNet);
  w.u16(m.attr);
  // This word is zero in every message built here, and WritesPacketsByteExact expects the writer
  // to put zero there too.
  w.u16(0);
  // The date goes into a fixed 20-byte field; the default date string is 19 characters, leaving
  // one byte for its NUL.
  w.zstring(m.date, 20);
  // With fieldNuls false the three names run together with no separator, which lets a test build a
  // message whose first NUL is the text's own.
  for (const std::string* field : {&m.to, &m.from, &m.subject}) {
    if (m.fieldNuls) w.cstring(*field);
    else w.raw(*field);
  }
  w.cstring(m.text);
  return w.release();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Two zero bytes end a packet where the next message's leading word would stand.
const Bytes kTerminator = {0, 0};

// An ASSERT inside a void helper returns only from this helper, so a failed write shows as a
// failure while the calling test goes on.
void WriteFile(const std::string& path, const Bytes& data) {
  ASSERT_EQ(platform::WriteWholeFile(path, std::string(data.begin(), data.end())), 0);
}

// A missing file gives an empty vector plus a non-fatal failure, so comparisons after it fail
// instead of crashing.
Bytes ReadFile(const std::string& path) {
  std::string s;
  EXPECT_EQ(platform::ReadWholeFile(path, s), 0);
  return Bytes(s.begin(), s.end());
}

// Collects MessageProc reports for the length of a test.
class PacketReportCapture {
 public:
  // Saving the global handler before replacing it lets the destructor put it back, so the capture
  // lasts exactly as long as the fixture.
  PacketReportCapture() : saved_(MessageProc) {
    // Each report becomes the code, a space and the text. The third argument is dropped, so tests
    // compare whole strings that begin with "-1 ".
    MessageProc = [this](int code, const std::string& text, int) {
      lines.push_back(std::to_string(code) + " " + text);
    };
  }
  ~PacketReportCapture() { MessageProc = saved_; }
  std::vector<std::string> lines;

 private:
  TMessageProc saved_;
};

// Open's result is not checked here; tests look at Status instead, which also lets them open files
// that are meant to fail.
std::unique_ptr<TPktBase> OpenPacket(const std::string& path) {
  auto p = std::make_unique<TPktBase>();
  p->SetPath(path);
  p->Open();
  return p;
}

// Every test gets a fresh scratch directory and report capture. The capture is declared after dir,
// so it is destroyed before dir.
class PktBaseTest : public ::testing::Test {
 protected:
  platform::ScratchDirForTests dir;
  PacketReportCapture reports;
};

TEST_F(PktBaseTest, HeaderOnlyPacketOpensAndHoldsNoMessage) {
  WriteFile(dir / "a.pkt", HeaderBytes({}));
  auto p = OpenPacket(dir / "a.pkt");
  // A header with nothing behind it is a valid empty packet: Found sees no message, leaves Status
  // at 0, and the packet is not counted as cut short.
  EXPECT_EQ(p->Status, 0);
  EXPECT_FALSE(p->Found());
  EXPECT_EQ(p->Status, 0);
  EXPECT_FALSE(p->IsCutShort());
}

TEST_F(PktBaseTest, PacketShorterThanItsHeaderIsSetAsideNotErased) {
  Bytes header = HeaderBytes({});
  // 57 bytes is one short of the 58-byte header.
  header.resize(57);
  WriteFile(dir / "0000ABCD.PKT", header);
  auto p = OpenPacket(dir / "0000ABCD.PKT");
  EXPECT_EQ(p->Status, MsgBaseStatus::TooShort);
  // DoneProcessed takes the owning pointer by reference and clears it. For this packet it renames
  // the file to .BAD with its bytes kept, rather than erasing it.
  TPktBase::DoneProcessed(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(platform::PathExists(dir / "0000ABCD.PKT"));
  EXPECT_EQ(ReadFile(dir / "0000ABCD.BAD"), header);
}

TEST_F(PktBaseTest, HeaderVariantsDecode) {
  struct Case {
    const char* name;
    PktHeaderInput header;
    uint16_t kind;
    TNodeAddr orig, dest;
  };
  // Origin net 0xFFFF with an auxiliary net: the expected origin takes net 240 from the auxiliary
  // field and keeps point 5.
  PktHeaderInput point;
  point.origNet = 0xFFFF;
  point.origPoint = 5;
  point.auxNet = 240;
  // Origin zone 1 is written at both zone offsets; the destination carries point 9.
  PktHeaderInput toPoint;
  toPoint.origZone = 1;
  toPoint.origNet = 123;
  toPoint.origNode = 4;
  toPoint.destPoint = 9;
  // Points are set but the capability copy is 0, so the header decodes as type 2 and the expected
  // points are 0.
  PktHeaderInput noCopy;
  noCopy.origPoint = 5;
  noCopy.destPoint = 3;
  noCopy.capCopy = 0;
  // 0x8100 differs from the default copy only in its top bit.
  PktHeaderInput copyTopBit;
  copyTopBit.origPoint = 5;
  copyTopBit.capCopy = 0x8100;
  PktHeaderInput plain;
  plain.capCopy = 0;
  plain.capWord = 0;
  const Case cases[] = {
      {"point with net 0xFFFF and auxiliary net", point, PktKind::Type2Plus, {2, 240, 100, 5},
       {2, 240, 1, 0}},
      {"type 2+ with destination point", toPoint, PktKind::Type2Plus, {1, 123, 4, 0},
       {2, 240, 1, 9}},
      // Zones come from offsets 34 and 36 here, points are 0.
      {"capability word without its copy is plain type 2", noCopy, PktKind::Type2,
       {2, 240, 100, 0}, {2, 240, 1, 0}},
      {"copy with its top bit set still counts", copyTopBit, PktKind::Type2Plus, {2, 240, 100, 5},
       {2, 240, 1, 0}},
      {"no capability at all", plain, PktKind::Type2, {2, 240, 100, 0}, {2, 240, 1, 0}},
  };
  // One scratch path is rewritten for each case, and each OpenPacket builds a new object, so no
  // state carries over between cases.
  for (const Case& c : cases) {
    WriteFile(dir / "h.pkt", HeaderBytes(c.header));
    auto p = OpenPacket(dir / "h.pkt");
    EXPECT_EQ(p->Status, 0) << c.name;
    EXPECT_EQ(p->PacketKind(), c.kind) << c.name;
    TNodeAddr orig, dest;
    p->GetOrig(orig);
    p->GetDest(dest);
    EXPECT_EQ(orig, c.orig) << c.name;
    EXPECT_EQ(dest, c.dest) << c.name;
  }
}

TEST_F(PktBaseTest, PacketOfAnotherTypeOpensWithKindZero) {
  PktHeaderInput header;
  // Type 1 instead of the 2 every other header here uses.
  header.type = 1;
  WriteFile(dir / "t.pkt", HeaderBytes(header));
  auto p = std::make_unique<TPktBase>();
  p->SetPath(dir / "t.pkt");
  // Open itself returns 0; the wrong type shows only as kind Unknown and Status BadFormat.
  EXPECT_EQ(p->Open(), 0);
  EXPECT_EQ(p->PacketKind(), PktKind::Unknown);
  EXPECT_EQ(p->Status, MsgBaseStatus::BadFormat);
}

TEST_F(PktBaseTest, HeaderQueries) {
  PktHeaderInput header;
  header.password = "geheim";
  WriteFile(dir / "q.pkt", HeaderBytes(header));
  auto p = OpenPacket(dir / "q.pkt");
  // Stored in lowercase, read back in uppercase.
  EXPECT_EQ(p->GetPassword(), "GEHEIM");
  // The product code joins high byte 0x34 with low byte 0x12; the revision joins major 1 and minor
  // 9 into 0x0109.
  EXPECT_EQ(p->ProductCode(), 0x3412);
  EXPECT_EQ(p->Revision(), 0x0109);
  zndate::TDateTime16 dt;
  p->GetPacketDate(dt);
  // The month is stored minus one (2) and comes back as 3.
  EXPECT_EQ(dt, (zndate::TDateTime16{2002, 3, 5, 14, 7, 33}));

  // Eight characters fill the field with no NUL and are still read whole.
  header.password = "12345678";
  WriteFile(dir / "q8.pkt", HeaderBytes(header));
  EXPECT_EQ(OpenPacket(dir / "q8.pkt")->GetPassword(), "12345678");
}

TEST_F(PktBaseTest, ReadsEveryMessageThenStops) {
  PackedMsgInput echo;
  echo.attr = 0x0008 | 0x0001;  // sent, private
  PackedMsgInput net;
  net.to = "Sysop";
  net.destNode = 1;
  // No AREA: line, so this message is expected as netmail. Its INTL line names destination and
  // origin, and FMPT gives the origin point 3; the expected addresses follow these lines, not the
  // header.
  net.text = "\x01" "INTL 1:123/4 2:240/100\r\x01" "FMPT 3\rHi\r";
  WriteFile(dir / "r.pkt", Concat({HeaderBytes({}), PackedBytes(echo), PackedBytes(net), kTerminator}));

  auto p = OpenPacket(dir / "r.pkt");
  TMemMsg msg;
  ASSERT_TRUE(p->Found());
  EXPECT_EQ(p->ReadMsgInto(msg), 0);
  EXPECT_EQ(p->Status, 0);
  EXPECT_EQ(msg.Header.MsgType, MsgType::Echomail);
  EXPECT_EQ(msg.GetTo(), "All");
  EXPECT_EQ(msg.GetFrom(), "Joe Sender");
  EXPECT_EQ(msg.GetSubject(), "Hello");
  EXPECT_EQ(msg.TextView(), echo.text);
  EXPECT_EQ(msg.Header.DateWritten, (zndate::TDateTime16{1999, 3, 5, 14, 7, 33}));
  // Scanned is not in the packed attribute; reading adds it to the two stored bits.
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Sent | MsgAttr::Scanned | MsgAttr::Private);
  // Zones come from the packet header: the origin's, then the destination's.
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{2, 240, 1, 0}));
  // CurrentMsgNum counts the messages read so far, so the first one gives 1.
  EXPECT_EQ(p->CurrentMsgNum(), 1);

  ASSERT_TRUE(p->Found());
  // ReadMsg through a pointer reads the same way as ReadMsgInto.
  EXPECT_EQ(p->ReadMsg(&msg), 0);
  EXPECT_EQ(msg.Header.MsgType, MsgType::Netmail);
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 100, 3}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{1, 123, 4, 0}));
  EXPECT_EQ(p->CurrentMsgNum(), 2);

  EXPECT_FALSE(p->Found());
  // Past the terminator, ReadMsgInto returns 1 with Status still 0: end of packet, not an error.
  EXPECT_EQ(p->ReadMsgInto(msg), 1);
  EXPECT_EQ(p->Status, 0);
  EXPECT_FALSE(p->IsCutShort());
  // A sound, fully read packet is erased by DoneProcessed, unlike the too-short and cut-short
  // ones, which are renamed.
  TPktBase::DoneProcessed(p);
  EXPECT_FALSE(platform::PathExists(dir / "r.pkt"));
}

TEST_F(PktBaseTest, NameFieldWithoutItsNulInsideItsWidthMakesTheMessageDamaged) {
  struct Case {
    const char* name;
    PackedMsgInput packed;
    std::string text;  // what the damaged message is read with
  } cases[4];
  cases[0] = {"to", {}, PackedMsgInput().text};
  // To and From are 36 bytes wide counting the NUL (writing cuts them to 35) and Subject is 72
  // (cut to 71). So 36, 50 and 72 characters leave no NUL inside the width.
  cases[0].packed.to = std::string(36, 'T');
  cases[1] = {"from", {}, PackedMsgInput().text};
  cases[1].packed.from = std::string(50, 'F');
  cases[2] = {"subject", {}, PackedMsgInput().text};
  cases[2].packed.subject = std::string(72, 'S');
  // Not one NUL before the end of the text: the message ends there, before
  // the next one's header.
  cases[3] = {"all three", {}, ""};
  cases[3].packed.to = std::string(36, 'T');
  cases[3].packed.from = std::string(36, 'F');
  cases[3].packed.subject = std::string(72, 'S');
  cases[3].packed.fieldNuls = false;
  for (const Case& c : cases) {
    PackedMsgInput next;
    next.subject = "Next";
    // A sound message behind the damaged one shows where the reader decided the damaged one ends.
    WriteFile(dir / "n.pkt", Concat({HeaderBytes({}), PackedBytes(c.packed), PackedBytes(next), kTerminator}));
    auto p = OpenPacket(dir / "n.pkt");
    TMemMsg msg;
    ASSERT_EQ(p->ReadMsgInto(msg), 0) << c.name;
    EXPECT_EQ(p->Status, MsgBaseStatus::DamagedMsg) << c.name;
    EXPECT_EQ(msg.TextView(), c.text) << c.name;  // the fields behind it are in place
    // The next message is read where it starts, undamaged.
    ASSERT_EQ(p->ReadMsgInto(msg), 0) << c.name;
    EXPECT_EQ(p->Status, 0) << c.name;
    EXPECT_EQ(msg.GetSubject(), "Next") << c.name;
    EXPECT_FALSE(p->Found()) << c.name;
    EXPECT_FALSE(p->IsCutShort()) << c.name;
  }
}

TEST_F(PktBaseTest, GarbageBehindTheTerminatorBecomesAMessage) {
  Bytes garbage;
  // 40 bytes, a to z then a to n, with no zero byte among them.
  for (int i = 0; i < 40; ++i) garbage.push_back(static_cast<uint8_t>('a' + i % 26));
  WriteFile(dir / "g.pkt", Concat({HeaderBytes({}), PackedBytes({}), kTerminator, garbage}));
  auto p = OpenPacket(dir / "g.pkt");
  TMemMsg msg;
  ASSERT_TRUE(p->Found());
  EXPECT_EQ(p->ReadMsgInto(msg), 0);
  // A second message is found because 42 bytes follow the first one, the terminator plus 40,
  // enough for a 34-byte fixed part; 40 − 32 = 8 garbage bytes are left for the text.
  ASSERT_TRUE(p->Found());
  EXPECT_EQ(p->ReadMsgInto(msg), 0);
  // Status flags data after the logical end rather than a read error.
  EXPECT_EQ(p->Status, MsgBaseStatus::TrailingData);
  // The 34 bytes taken for a message header start with the terminator; the
  // rest of the garbage is the text.
  EXPECT_EQ(msg.TextView(), "\r" + std::string(garbage.begin() + 32, garbage.end()));
  EXPECT_FALSE(p->Found());
  // Exactly one report, with code -1, for the trailing data.
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_EQ(reports.lines[0], "-1 Fehler: Daten in PKT " + (dir / "g.pkt") + " nach logischem Dateiende");
}

// A text longer than the message's buffer is read whole into a grown one,
// with room behind it for the lines the toss adds; the message behind it
// is read as it is.
TEST_F(PktBaseTest, TextLongerThanTheBufferGrowsItAndTheNextMessageIsReadAsItIs) {
  // Far larger than the 100 the message below starts with.
  PackedMsgInput big;
  big.text = std::string(300000, 'x');
  PackedMsgInput next;
  next.text = "danach";
  WriteFile(dir / "b.pkt", Concat({HeaderBytes({}), PackedBytes(big), PackedBytes(next), kTerminator}));
  auto p = OpenPacket(dir / "b.pkt");
  TMemMsg msg(100);
  EXPECT_EQ(p->ReadMsgInto(msg), 0);
  EXPECT_EQ(p->Status, MsgBaseStatus::Ok);
  // Comparing with == inside EXPECT_TRUE keeps gtest from printing two 300000-byte strings on
  // failure; the streamed lengths are printed instead.
  EXPECT_TRUE(msg.TextView() == big.text) << msg.TextEnd() << " bytes read of " << big.text.size();
  // The grown buffer must leave EditRoom bytes free behind the text.
  EXPECT_GE(static_cast<size_t>(msg.BufSize()), big.text.size() + TMemMsg::EditRoom);
  ASSERT_TRUE(p->Found());
  EXPECT_EQ(p->ReadMsgInto(msg), 0);
  EXPECT_EQ(p->Status, MsgBaseStatus::Ok);
  EXPECT_EQ(msg.TextView(), "danach");
  EXPECT_FALSE(p->Found());
  // Growing the buffer is not a fault, so nothing is reported.
  EXPECT_TRUE(reports.lines.empty());
}

TEST_F(PktBaseTest, PacketCutShortIsSetAsideNeverErased) {
  // Two default messages behind the header; each case keeps the first whole and only part of the
  // second.
  const Bytes whole = Concat({HeaderBytes({}), PackedBytes({}), PackedBytes({})});
  struct Case {
    const char* name;
    size_t cut;  // bytes of the second message that are left
  } cases[] = {{"inside the packed header", 10}, {"inside the names", 40}, {"inside the text", 80}};
  // Where the second message starts: 58 + 94 = 152.
  const size_t firstEnd = HeaderBytes({}).size() + PackedBytes({}).size();
  for (const Case& c : cases) {
    const Bytes data(whole.begin(), whole.begin() + static_cast<long>(firstEnd + c.cut));
    WriteFile(dir / "0000CAFE.PKT", data);
    auto p = OpenPacket(dir / "0000CAFE.PKT");
    TMemMsg msg;
    int read = 0;
    while (p->Found() && p->ReadMsgInto(msg) == 0) ++read;
    // The loop stops at the first false Found or non-zero read, so exactly one message must get
    // through.
    EXPECT_EQ(read, 1) << c.name;
    // Short data ends as ReadError and marks the packet as cut short, which is what makes removal
    // set it aside.
    EXPECT_EQ(p->Status, MsgBaseStatus::ReadError) << c.name;
    EXPECT_TRUE(p->IsCutShort()) << c.name;
    // Neither the erase of a processed packet nor DoneProcessed loses it.
    EXPECT_EQ(p->EraseBase(), 0) << c.name;
    EXPECT_FALSE(platform::PathExists(dir / "0000CAFE.PKT")) << c.name;
    EXPECT_EQ(ReadFile(dir / "0000CAFE.BAD"), data) << c.name;
    // Removing the .BAD copy lets the second half of the case land under the same name again.
    platform::RemoveFile(dir / "0000CAFE.BAD");

    WriteFile(dir / "0000CAFE.PKT", data);
    p = OpenPacket(dir / "0000CAFE.PKT");
    while (p->Found() && p->ReadMsgInto(msg) == 0) {
    }
    // The same check through DoneProcessed after a fresh read.
    TPktBase::DoneProcessed(p);
    EXPECT_EQ(ReadFile(dir / "0000CAFE.BAD"), data) << c.name;
    platform::RemoveFile(dir / "0000CAFE.BAD");
  }
}

TEST_F(PktBaseTest, EndsThatLoseNothingAreNoDamage) {
  // Two zero bytes and three more: too few for a 34-byte fixed part, unlike the 40 garbage bytes
  // in GarbageBehindTheTerminatorBecomesAMessage.
  const Bytes few = {0, 0, 'x', 'y', 'z'};
  struct Case {
    const char* name;
    Bytes tail;
  } cases[] = {{"no terminator", {}}, {"half a terminator", {0}}, {"a few bytes behind it", few}};
  for (const Case& c : cases) {
    WriteFile(dir / "n.pkt", Concat({HeaderBytes({}), PackedBytes({}), c.tail}));
    auto p = OpenPacket(dir / "n.pkt");
    TMemMsg msg;
    EXPECT_EQ(p->ReadMsgInto(msg), 0) << c.name;
    EXPECT_FALSE(p->Found()) << c.name;
    EXPECT_EQ(p->ReadMsgInto(msg), 1) << c.name;
    // Status stays 0 in all three cases: nothing was lost, so none of them counts as damage.
    EXPECT_EQ(p->Status, 0) << c.name;
    EXPECT_FALSE(p->IsCutShort()) << c.name;
  }
}

TEST_F(PktBaseTest, RenameNeverDestroysAnExistingFile) {
  // Both .BAD names the first rename would try are taken beforehand.
  const Bytes old = {1, 2, 3};
  WriteFile(dir / "0000ABCD.BAD", old);
  WriteFile(dir / "0000ABCE.BAD", old);
  WriteFile(dir / "0000ABCD.PKT", HeaderBytes({}));
  auto p = OpenPacket(dir / "0000ABCD.PKT");
  // The argument BADX still yields a .BAD file; the expected name steps from ABCD past ABCE to the
  // first free one, ABCF.
  p->RenameExt("BADX");
  // Path is cleared once the file is renamed.
  EXPECT_EQ(p->Path, "");
  EXPECT_EQ(ReadFile(dir / "0000ABCD.BAD"), old);
  EXPECT_EQ(ReadFile(dir / "0000ABCE.BAD"), old);
  EXPECT_EQ(ReadFile(dir / "0000ABCF.BAD"), HeaderBytes({}));

  WriteFile(dir / "local.dst", old);
  WriteFile(dir / "local.pkt", HeaderBytes({}));
  p = OpenPacket(dir / "local.pkt");
  // A base name like this one is not stepped; _1 is appended to it instead.
  p->RenameExt("dst");
  EXPECT_EQ(ReadFile(dir / "local.dst"), old);
  EXPECT_EQ(ReadFile(dir / "local_1.dst"), HeaderBytes({}));
}

TEST_F(PktBaseTest, WritesPacketsByteExact) {
  auto p = std::make_unique<TPktBase>();
  std::string name;
  const TNodeAddr orig{2, 240, 100, 5}, dest{2, 241, 7, 0};
  // Creates the file with its header; name receives the full path chosen.
  p->CreateNewPacket(name, PktKind::Type2Plus, dir.Path() + "/", orig, dest, "pw");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.substr(name.size() - 4), ".PKT");

  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  msg.SetFrom("Joe Sender");
  msg.SetTo("All");
  msg.SetSubject(std::string(80, 's'));  // cut to 71
  msg.SetOrig(orig);
  msg.SetDest(dest);
  msg.SetDate({2026, 12, 14, 9, 5, 1});
  // Of these four bits only Private and Local reach the packed attribute checked below.
  msg.SetAttr(MsgAttr::Private | MsgAttr::Local | MsgAttr::Scanned | MsgAttr::Direct, true);
  msg.PutString("AREA:TEST\rline\r");
  EXPECT_EQ(p->WriteMsg(&msg), 0);
  // A zero-sized message with no addresses, To, Subject or text: its fields come out as zeros and
  // empty strings.
  TMemMsg empty(0);
  empty.Clear(MsgType::Netmail);
  empty.SetFrom(std::string(40, 'f'));  // cut to 35
  empty.SetDate({2005, 1, 2, 3, 4, 5});
  EXPECT_EQ(p->WriteMsg(&empty), 0);
  EXPECT_EQ(p->Close(), 0);

  const Bytes file = ReadFile(name);
  // At least the 58-byte header must be present before it is decoded field by field.
  ASSERT_GE(file.size(), 58u);
  bytes::Reader h(file);
  EXPECT_EQ(h.u16(), 100);   // origin node
  EXPECT_EQ(h.u16(), 7);     // destination node
  // Six words of date and time come from the clock, so they are skipped.
  h.skip(12);                // date and time: the clock's
  EXPECT_EQ(h.u16(), 0);     // baud
  EXPECT_EQ(h.u16(), 2);     // type
  EXPECT_EQ(h.u16(), 240);
  EXPECT_EQ(h.u16(), 241);
  // Product and revision bytes are compared as the writer puts them, not decoded.
  EXPECT_EQ(h.u8(), 0);
  EXPECT_EQ(h.u8(), 2);
  // The password is padded with NULs to 8 bytes.
  EXPECT_EQ(h.raw(8), std::string("pw\0\0\0\0\0\0", 8));
  EXPECT_EQ(h.u16(), 2);
  EXPECT_EQ(h.u16(), 2);
  EXPECT_EQ(h.u16(), 0);       // auxiliary net
  EXPECT_EQ(h.u16(), 0x0100);  // capability copy
  EXPECT_EQ(h.u8(), 0);
  EXPECT_EQ(h.u8(), 2);
  EXPECT_EQ(h.u16(), 1);       // capability word
  EXPECT_EQ(h.u16(), 2);
  EXPECT_EQ(h.u16(), 2);
  // Origin point 5, destination point 0.
  EXPECT_EQ(h.u16(), 5);
  EXPECT_EQ(h.u16(), 0);
  EXPECT_EQ(h.raw(4), std::string("TXR\0", 4));

  PackedMsgInput first;
  first.origNode = 100;
  first.destNode = 7;
  first.origNet = 240;
  first.destNet = 241;
  first.attr = 0x0001 | 0x0100;  // Scanned and Direct are not written
  // The packed date uses a two-digit year and two spaces before the time.
  first.date = "14 Dec 26  09:05:01";
  first.to = "All";
  first.from = "Joe Sender";
  first.subject = std::string(71, 's');
  first.text = "AREA:TEST\rline\r";
  PackedMsgInput second;
  // The empty message carries no addresses, so all four words are zero.
  second.origNode = second.destNode = second.origNet = second.destNet = 0;
  second.date = "02 Jan 05  03:04:05";
  second.to = "";
  second.from = std::string(35, 'f');
  second.subject = "";
  second.text = "";
  // The body starts right after the 58-byte header and must end in exactly one terminator.
  const Bytes body(file.begin() + 58, file.end());
  EXPECT_EQ(body, Concat({PackedBytes(first), PackedBytes(second), kTerminator}));
}

TEST_F(PktBaseTest, AppendingKeepsOneTerminator) {
  // Leaving the sync to the caller changes nothing in what is written.
  for (bool syncOnClose : {true, false}) {
    // The packet already ends in a terminator; appending must replace it, not add a second one.
    WriteFile(dir / "a.pkt", Concat({HeaderBytes({}), PackedBytes({}), kTerminator}));
    auto p = OpenPacket(dir / "a.pkt");
    p->SetSyncOnClose(syncOnClose);
    TMemMsg msg;
    FillDefaultMessage(msg);
    EXPECT_EQ(p->WriteMsg(&msg), 0);
    EXPECT_EQ(p->Close(), 0);
    EXPECT_EQ(ReadFile(dir / "a.pkt"),
              Concat({HeaderBytes({}), PackedBytes({}), PackedBytes({}), kTerminator}))
        << syncOnClose;
  }
}

// What a writer killed in the middle leaves: whole messages, the last one
// ending in two zero bytes that are not a terminator, and half a message.
Bytes WholeMessagesOfACrash() {
  // With no text, the message ends in the NUL of its subject and the NUL of its empty text: two
  // zero bytes that a reader could take for a terminator.
  PackedMsgInput noText;
  noText.text = "";
  return Concat({HeaderBytes({}), PackedBytes({}), PackedBytes(noText)});
}

// 50 of the 94 bytes: the fixed part, To, From and the first byte of Subject.
Bytes HalfAMessage() {
  const Bytes packed = PackedBytes({});
  return Bytes(packed.begin(), packed.begin() + 50);
}

// Each broken end must be cut back to the last complete message before the new message and a fresh
// terminator are written.
TEST_F(PktBaseTest, AppendingAfterACrashKeepsTheLastCompleteMessage) {
  const Bytes complete = WholeMessagesOfACrash();
  const Bytes half = HalfAMessage();
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"no terminator", complete},
      {"half a message behind", Concat({complete, half})},
      {"terminator and a stray byte", Concat({complete, kTerminator, {7}})},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "c.pkt", c.file);
    auto p = OpenPacket(dir / "c.pkt");
    TMemMsg msg;
    FillDefaultMessage(msg);
    EXPECT_EQ(p->WriteMsg(&msg), 0) << c.name;
    EXPECT_EQ(p->Close(), 0) << c.name;
    EXPECT_EQ(ReadFile(dir / "c.pkt"), Concat({complete, PackedBytes({}), kTerminator})) << c.name;
  }
}

// A damaged message ends at the first NUL that a message header or the
// terminator follows. Behind the last NUL of this one, "02 00" starts no
// header while only the terminator follows; with a message appended, that
// message's first bytes complete a header there, and the damaged message
// would take it in: no reader would find it. Such a packet is not appended
// to and stays as it is.
TEST_F(PktBaseTest, APacketEndingInADamagedMessageIsNotAppendedTo) {
  PackedMsgInput damaged;
  damaged.to = std::string(36, 'T');
  damaged.from = damaged.subject = damaged.text = "";
  damaged.fieldNuls = false;
  // The tail begins with 02 00 and ends in a NUL, so while only the terminator follows it, it
  // reads as part of the damaged message.
  const Bytes tail = {2, 0, 'b', 'b', 'b', 'b', 0};
  struct Case {
    const char* name;
    Bytes file;
    bool endsDamaged;
  } cases[] = {
      {"damaged last", Concat({HeaderBytes({}), PackedBytes({}), PackedBytes(damaged), tail, kTerminator}), true},
      {"damaged before a sound one",
       Concat({HeaderBytes({}), PackedBytes(damaged), PackedBytes({}), kTerminator}), false},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "d.pkt", c.file);
    auto p = OpenPacket(dir / "d.pkt");
    // EndsInDamagedMsg is answered before writing, and the message is appended only when it is
    // false.
    EXPECT_EQ(p->EndsInDamagedMsg(), c.endsDamaged) << c.name;
    TMemMsg msg;
    FillDefaultMessage(msg);
    msg.SetSubject("Appended");
    const uint16_t written = p->WriteMsg(&msg);
    EXPECT_EQ(p->Close(), 0) << c.name;
    if (c.endsDamaged) {
      EXPECT_EQ(written, MsgBaseStatus::WriteError) << c.name;
      // A refused append leaves the file byte for byte as it was.
      EXPECT_EQ(ReadFile(dir / "d.pkt"), c.file) << c.name;
      continue;
    }
    EXPECT_EQ(written, 0) << c.name;
    p = OpenPacket(dir / "d.pkt");
    std::string last;
    while (p->Found() && p->ReadMsgInto(msg) == 0) last = msg.GetSubject();
    // Reading to the end proves the appended message is reachable behind the damaged one.
    EXPECT_EQ(last, "Appended") << c.name;
  }
}

// A packet reopened with the end its writer closed it at is appended to
// there; one that changed since (another size) is walked as always, so half
// a message behind its last one costs nothing.
TEST_F(PktBaseTest, AppendingResumesAtTheEndItWasClosedAtOnlyWhileThePacketIsUnchanged) {
  const Bytes complete = WholeMessagesOfACrash();
  for (bool changed : {false, true}) {
    WriteFile(dir / "r.pkt", Concat({complete, kTerminator}));
    auto first = OpenPacket(dir / "r.pkt");
    TMemMsg msg;
    FillDefaultMessage(msg);
    ASSERT_EQ(first->WriteMsg(&msg), 0);
    ASSERT_EQ(first->Close(), 0);
    const Bytes closed = Concat({complete, PackedBytes({}), kTerminator});
    ASSERT_EQ(ReadFile(dir / "r.pkt"), closed);
    // ClosedEnd is where the terminator begins, two bytes before the closed size.
    EXPECT_EQ(first->ClosedEnd(), static_cast<int64_t>(closed.size() - 2));
    EXPECT_EQ(first->ClosedSize(), static_cast<int64_t>(closed.size()));
    // The changed case replaces the terminator with half a message, which gives a different size.
    if (changed) WriteFile(dir / "r.pkt", Concat({complete, PackedBytes({}), HalfAMessage()}));

    TPktBase again;
    again.SetPath(dir / "r.pkt");
    // Called before Open, as in every use here, so the opened packet can compare the file's size
    // with the stored one.
    again.ResumeAt(first->ClosedEnd(), first->ClosedSize());
    ASSERT_EQ(again.Open(), 0);
    ASSERT_EQ(again.WriteMsg(&msg), 0);
    ASSERT_EQ(again.Close(), 0);
    // Both cases end the same way: the walk drops the half message, and the unchanged file is
    // appended to at the stored end.
    EXPECT_EQ(ReadFile(dir / "r.pkt"), Concat({complete, PackedBytes({}), PackedBytes({}), kTerminator}))
        << changed;
  }
}

// Packing checks a packet its own run closed by the end it was closed at:
// what lies before that end is not walked while the size is unchanged, so
// even bytes the walk would cut stay; a packet changed since is walked.
TEST_F(PktBaseTest, APacketAsItsWriterClosedItIsCheckedWithoutWalkingIt) {
  const Bytes complete = WholeMessagesOfACrash();
  // Half a message before the terminator: a walk would cut it, so keeping it shows the walk was
  // skipped.
  const Bytes closed = Concat({complete, HalfAMessage(), kTerminator});
  for (bool changed : {false, true}) {
    // Changed: a later writer was killed in its first message.
    WriteFile(dir / "z.pkt", changed ? Concat({complete, HalfAMessage()}) : closed);
    TPktBase p;
    p.SetPath(dir / "z.pkt");
    p.ResumeAt(static_cast<int64_t>(closed.size()) - 2, static_cast<int64_t>(closed.size()));
    ASSERT_EQ(p.Open(), 0);
    // Starts opposite to the expected value, so the check proves that EnsureTerminated set it.
    bool mended = !changed;
    EXPECT_EQ(p.EnsureTerminated(mended), 0) << changed;
    EXPECT_EQ(mended, changed);
    EXPECT_EQ(p.Close(), 0);
    EXPECT_EQ(ReadFile(dir / "z.pkt"), changed ? Concat({complete, kTerminator}) : closed) << changed;
  }
}

// A buffered packet holds its messages back until it is flushed and then
// writes the same bytes as one that writes each message at once.
TEST_F(PktBaseTest, BufferedMessagesWaitForTheFlushAndGiveTheSameBytes) {
  // One message and its terminator.
  const Bytes before = Concat({HeaderBytes({}), PackedBytes({}), kTerminator});
  for (bool buffered : {false, true}) {
    WriteFile(dir / "b.pkt", before);
    auto p = OpenPacket(dir / "b.pkt");
    p->SetBuffered(buffered);
    TMemMsg msg;
    FillDefaultMessage(msg);
    ASSERT_EQ(p->WriteMsg(&msg), 0);
    ASSERT_EQ(p->WriteMsg(&msg), 0);
    // Appending starts by cutting off the old terminator.
    const Bytes waiting = Concat({HeaderBytes({}), PackedBytes({})});
    // Unbuffered, both messages are on disk at once; buffered, only the cut has happened. Neither
    // case has a terminator until Close.
    EXPECT_EQ(ReadFile(dir / "b.pkt"), buffered ? waiting : Concat({waiting, PackedBytes({}), PackedBytes({})}))
        << buffered;
    EXPECT_EQ(p->FlushedMsgCount(), buffered ? 0 : 2);
    // FlushAppended returns true on success and leaves no bytes waiting.
    EXPECT_TRUE(p->FlushAppended());
    EXPECT_EQ(p->FlushedMsgCount(), 2);
    EXPECT_EQ(p->UnflushedBytes(), 0);
    EXPECT_EQ(p->Close(), 0);
    EXPECT_EQ(ReadFile(dir / "b.pkt"),
              Concat({HeaderBytes({}), PackedBytes({}), PackedBytes({}), PackedBytes({}), kTerminator}))
        << buffered;
  }
}

// A full disk at the flush: the messages that reached the file whole stay,
// the rest (the ones appended last) are cut off, and the packet ends with
// its terminator behind the last whole message.
TEST_F(PktBaseTest, FailedFlushKeepsTheWholeMessagesThatReachedTheFileAndEndsThePacket) {
  const Bytes one = PackedBytes({});
  // Room for the header, two and a half messages and a terminator.
  const auto limit = static_cast<rlim_t>(58 + 2 * one.size() + one.size() / 2);
  auto flushOverTheLimit = [&] {
    // Ignoring SIGXFSZ makes a write beyond RLIMIT_FSIZE fail with an error instead of killing the
    // process; both settings last only in the EXPECT_EXIT child.
    std::signal(SIGXFSZ, SIG_IGN);
    // Written before the limit is set; 60 bytes fit easily.
    WriteFile(dir / "f.pkt", Concat({HeaderBytes({}), kTerminator}));
    rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    auto p = OpenPacket(dir / "f.pkt");
    p->SetBuffered(true);
    TMemMsg msg;
    FillDefaultMessage(msg);
    for (int i = 0; i < 4; ++i)
      if (p->WriteMsg(&msg) != 0) std::exit(2);
    const bool lost = !p->FlushAppended() && p->Status == MsgBaseStatus::WriteError;
    const bool counted = p->FlushedMsgCount() == 2;
    const bool closed = p->Close() == 0;
    const bool whole = ReadFile(dir / "f.pkt") == Concat({HeaderBytes({}), one, one, kTerminator});
    // Any failed check gives exit code 1, which EXPECT_EXIT then reports.
    std::exit(lost && counted && closed && whole ? 0 : 1);
  };
  EXPECT_EXIT(flushOverTheLimit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PktBaseTest, PacketLeftOpenByAKilledWriterIsTerminatedBeforeItLeaves) {
  const Bytes complete = WholeMessagesOfACrash();
  const Bytes half = HalfAMessage();
  struct Case {
    const char* name;
    Bytes file;
    Bytes after;
    bool mended;
  } cases[] = {
      {"ends properly", Concat({complete, kTerminator}), Concat({complete, kTerminator}), false},
      {"stray byte behind the terminator", Concat({complete, kTerminator, {7}}),
       Concat({complete, kTerminator, {7}}), false},
      {"no terminator", complete, Concat({complete, kTerminator}), true},
      {"half a message behind", Concat({complete, half}), Concat({complete, kTerminator}), true},
      {"one byte of the terminator", Concat({complete, {0}}), Concat({complete, kTerminator}), true},
      {"header only", HeaderBytes({}), Concat({HeaderBytes({}), kTerminator}), true},
  };
  // A stray byte behind a terminator is left in place; only a missing or incomplete end is mended.
  for (const Case& c : cases) {
    WriteFile(dir / "c.pkt", c.file);
    auto p = OpenPacket(dir / "c.pkt");
    bool mended = !c.mended;
    EXPECT_EQ(p->EnsureTerminated(mended), 0) << c.name;
    EXPECT_EQ(mended, c.mended) << c.name;
    EXPECT_EQ(p->Close(), 0) << c.name;
    EXPECT_EQ(ReadFile(dir / "c.pkt"), c.after) << c.name;
  }
  PktHeaderInput other;
  other.type = 3;
  // A type 3 header with no terminator: EnsureTerminated refuses with BadFormat, reports nothing
  // mended and leaves the bytes as they are.
  WriteFile(dir / "t.pkt", Concat({HeaderBytes(other), PackedBytes({})}));
  auto p = OpenPacket(dir / "t.pkt");
  bool mended = true;
  EXPECT_EQ(p->EnsureTerminated(mended), MsgBaseStatus::BadFormat);
  EXPECT_FALSE(mended);
  p->Close();
  EXPECT_EQ(ReadFile(dir / "t.pkt"), Concat({HeaderBytes(other), PackedBytes({})}));
}

TEST_F(PktBaseTest, AnInterruptedPacketKeepsOnlyWhatWasNotRead) {
  PackedMsgInput second;
  second.subject = "Zweite";
  const Bytes rest = Concat({PackedBytes(second), kTerminator});
  WriteFile(dir / "k.pkt", Concat({HeaderBytes({}), PackedBytes({}), rest}));
  auto p = OpenPacket(dir / "k.pkt");
  TMemMsg msg;
  ASSERT_EQ(p->ReadMsgInto(msg), 0);
  // After one read, StreamPos is the start of the second message; KeepFrom drops the bytes from
  // the end of the header up to there and keeps the header.
  ASSERT_TRUE(p->KeepFrom(p->StreamPos()));
  EXPECT_EQ(ReadFile(dir / "k.pkt"), Concat({HeaderBytes({}), rest}));
  // Only the packet remains in the directory.
  EXPECT_EQ(platform::ListDirectory(dir / "*").size(), 1u);  // no temporary file left
  auto again = OpenPacket(dir / "k.pkt");
  ASSERT_EQ(again->ReadMsgInto(msg), 0);
  EXPECT_EQ(msg.GetSubject(), "Zweite");
  // An offset inside the header or behind the end changes nothing.
  for (int64_t offset : {int64_t{10}, int64_t{100000}}) {
    auto p2 = OpenPacket(dir / "k.pkt");
    // Offset 10 lies inside the 58-byte header and 100000 lies beyond the file; both give false.
    EXPECT_FALSE(p2->KeepFrom(offset));
    EXPECT_EQ(ReadFile(dir / "k.pkt"), Concat({HeaderBytes({}), rest}));
  }
}

TEST_F(PktBaseTest, WritingWithoutAnOpenPacketFails) {
  TPktBase p;
  p.SetPath(dir / "none.pkt");
  TMemMsg msg;
  // The packet was never opened, so writing fails, sets Status and sends one report.
  EXPECT_EQ(p.WriteMsg(&msg), MsgBaseStatus::WriteError);
  EXPECT_EQ(p.Status, MsgBaseStatus::WriteError);
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_EQ(reports.lines[0], "-1 Error Packet " + (dir / "none.pkt") + " nicht zum schreiben geöffnet");
}

TEST_F(PktBaseTest, AppendingToAFileThatIsNoPacketFails) {
  WriteFile(dir / "x.pkt", {1, 2, 3});
  auto p = OpenPacket(dir / "x.pkt");
  // Three bytes are short of a header, so the refused write leaves the file untouched.
  EXPECT_EQ(p->Status, MsgBaseStatus::TooShort);
  TMemMsg msg;
  EXPECT_EQ(p->WriteMsg(&msg), MsgBaseStatus::WriteError);
  p->Close();
  EXPECT_EQ(ReadFile(dir / "x.pkt"), (Bytes{1, 2, 3}));
}

TEST_F(PktBaseTest, WriteErrorIsReportedAndLeavesNoHalfMessage) {
  // A file-size limit makes the write fail as a full disk would.
  auto writeOverTheLimit = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    // 400 bytes hold the 58-byte header and the 2-byte terminator, but not a message with 1000
    // bytes of text.
    rlimit limit{400, 400};
    setrlimit(RLIMIT_FSIZE, &limit);
    TPktBase p;
    std::string name;
    p.CreateNewPacket(name, PktKind::Type2Plus, dir.Path() + "/", {2, 240, 1, 0}, {2, 240, 2, 0},
                      "");
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.PutString(std::string(1000, 'x'));
    // 60 is the 58-byte header plus the 2-byte terminator.
    const bool failed = p.WriteMsg(&msg) == MsgBaseStatus::WriteError;
    const bool closed = p.Close() == 0;
    std::string data;
    platform::ReadWholeFile(name, data);
    // Only the header and the terminator: the failed message left nothing.
    std::exit(failed && closed && data.size() == 60 ? 0 : 1);
  };
  EXPECT_EXIT(writeOverTheLimit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PktBaseTest, CreateNewPacketNameRule) {
  const TNodeAddr orig{2, 240, 100, 0}, dest{2, 240, 1, 0};
  auto expected = [&](const zndate::TDateTime16& t) {
    // The expected name value puts origin node plus origin net (100 + 240 = 340) in the top 16
    // bits and adds hundredths of a second since midnight.
    return (uint32_t{100 + 240} << 16) + t.Hour * 360000u + t.Min * 6000u + t.Sec * 100u;
  };
  auto hex = [](uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return std::string(buf);
  };
  // The name depends on the clock: retry when the second changed meanwhile.
  for (int attempt = 0; attempt < 5; ++attempt) {
    zndate::TDateTime16 before, after;
    zndate::GETACTDATETIME16(before);
    const uint32_t v = expected(before);
    // A taken name is stepped by the current second, or by 1 at second 0. At second 7, v ends in
    // 700 hundredths and the packet gets v + 7.
    const uint32_t step = before.Sec == 0 ? 1 : before.Sec;
    // Occupying the first candidate name forces the step.
    WriteFile(dir / (hex(v) + ".PKT"), {9});
    TPktBase p;
    std::string name;
    p.CreateNewPacket(name, PktKind::Type2, dir.Path() + "/", orig, dest, "");
    zndate::GETACTDATETIME16(after);
    p.Close();
    // If the clock moved between the two reads, the expected name is uncertain, so the attempt is
    // repeated.
    if (!(before == after)) continue;
    EXPECT_EQ(name, dir / (hex(v + step) + ".PKT"));
    // The blocking file is not overwritten.
    EXPECT_EQ(ReadFile(dir / (hex(v) + ".PKT")), (Bytes{9}));
    return;
  }
  FAIL() << "clock kept moving";
}

// With serials kept in a state file, a packet name never comes back: not
// after the packet is gone (packed and erased) within the same second, nor
// in a later run.
TEST_F(PktBaseTest, PacketNamesFromSerialsNeverComeBack) {
  const TNodeAddr orig{2, 240, 100, 0}, dest{2, 240, 1, 0};
  std::vector<std::string> names;
  for (int run = 0; run < 2; ++run) {
    // A fresh serials object in each run reads the state the previous run left in the scratch
    // directory.
    TMsgIdSerials serials("txrpktnr.dat");
    serials.SetStateDir(dir.Path());
    for (int packet = 0; packet < 3; ++packet) {
      TPktBase p;
      std::string name;
      p.CreateNewPacket(name, PktKind::Type2Plus, dir.Path() + "/", orig, dest, "", &serials);
      ASSERT_FALSE(name.empty());
      p.Close();
      // Deleting each packet at once frees its name on disk, so only the serials keep the name
      // from coming back.
      std::remove(name.c_str());
      names.push_back(name);
    }
  }
  std::vector<std::string> unique = names;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  // All six names differ.
  EXPECT_EQ(unique.size(), names.size());
}

}  // namespace
