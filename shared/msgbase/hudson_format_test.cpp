/*
 * Checks the Hudson record codecs against bytes built by hand with Le16 and a local string helper.
 * Each record test decodes known bytes, compares the fields, then encodes them again and expects
 * the same bytes. Attribute cases are run through both directions, and post date cases cover the
 * century rule and non-digit input.
 */
#include "shared/msgbase/hudson_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/test_bytes.h"

namespace {

using namespace testbytes;

// Writes a string of capacity: a length byte, the text, then zero padding; capacity must not be
// less than the text length.
void PString(Bytes& b, const std::string& s, size_t capacity) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), capacity - s.size(), 0);
}

TEST(HudsonFormat, InfoRecordHoldsTheCountersOfEveryBoard) {
  Bytes b;
  Le16(b, 1);
  Le16(b, 42);
  Le16(b, 30);
  // Only board 3 (index 2) and board 200 (index 199) get counts, so both ends of the array are
  // checked.
  for (uint16_t board = 1; board <= 200; ++board) Le16(b, board == 3 ? 10 : board == 200 ? 20 : 0);
  ASSERT_EQ(b.size(), hudson::kInfoSize);
  bytes::Reader r(b);
  hudson::InfoRecord info;
  hudson::DecodeInfo(r, info);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(info.LowMsg, 1);
  EXPECT_EQ(info.HighMsg, 42);
  EXPECT_EQ(info.TotalMsgs, 30);
  EXPECT_EQ(info.BoardMsgs[2], 10);
  EXPECT_EQ(info.BoardMsgs[199], 20);
  bytes::Writer w;
  hudson::EncodeInfo(info, w);
  // Re-encoding must reproduce the input byte for byte.
  EXPECT_EQ(w.data(), b);
}

TEST(HudsonFormat, IndexRecordIsNumberAndBoard) {
  // Little-endian: 0x2A then 0x01 makes 0x12A.
  const Bytes b = {0x2A, 0x01, 7};
  bytes::Reader r(b);
  const hudson::IdxRecord idx = hudson::DecodeIdx(r);
  EXPECT_EQ(idx.MsgNum, 0x12A);
  EXPECT_EQ(idx.Board, 7);
  bytes::Writer w;
  hudson::EncodeIdx(idx, w);
  EXPECT_EQ(w.data(), b);
}

TEST(HudsonFormat, HeaderFieldsSitAtTheirOffsets) {
  Bytes b;
  // In header order: MsgNum, PrevReply, NextReply, TimesRead, StartBlock, NumBlocks, DestNet,
  // DestNode, OrigNet, OrigNode.
  for (uint16_t v : {17, 3, 20, 2, 500, 3, 240, 6, 240, 5}) Le16(b, v);
  b.push_back(2);  // destination zone
  b.push_back(1);  // origin zone
  Le16(b, 0);      // cost
  b.push_back(0x44);  // local, netmail
  b.push_back(0x82);  // sent, file request
  b.push_back(9);     // board
  PString(b, "12:30", 5);
  PString(b, "03-05-24", 8);
  PString(b, "Sysop", 35);
  PString(b, "Hans Meier", 35);
  PString(b, "Hello", 72);
  ASSERT_EQ(b.size(), hudson::kHdrSize);
  // The length bytes at offsets 27, 42 and 114 confirm that the strings start where the layout
  // says.
  EXPECT_EQ(b[27], 5);    // post time length
  EXPECT_EQ(b[42], 5);    // addressee length
  EXPECT_EQ(b[114], 5);   // subject length

  bytes::Reader r(b);
  hudson::HdrRecord h;
  hudson::DecodeHdr(r, h);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(h.MsgNum, 17);
  EXPECT_EQ(h.PrevReply, 3);
  EXPECT_EQ(h.NextReply, 20);
  EXPECT_EQ(h.TimesRead, 2);
  EXPECT_EQ(h.StartBlock, 500);
  EXPECT_EQ(h.NumBlocks, 3);
  EXPECT_EQ(h.DestNet, 240);
  EXPECT_EQ(h.DestNode, 6);
  EXPECT_EQ(h.OrigNode, 5);
  EXPECT_EQ(h.DestZone, 2);
  EXPECT_EQ(h.OrigZone, 1);
  EXPECT_EQ(h.MsgAttr, 0x44);
  EXPECT_EQ(h.NetAttr, 0x82);
  EXPECT_EQ(h.Board, 9);
  EXPECT_EQ(h.PostTime, "12:30");
  EXPECT_EQ(h.PostDate, "03-05-24");
  EXPECT_EQ(h.WhoTo, "Sysop");
  EXPECT_EQ(h.WhoFrom, "Hans Meier");
  EXPECT_EQ(h.Subject, "Hello");
  bytes::Writer w;
  hudson::EncodeHdr(h, w);
  EXPECT_EQ(w.data(), b);
}

TEST(HudsonFormat, AttributesBothWays) {
  struct Case {
    TMsgAttr attr;
    uint8_t kind;
    uint8_t msgAttr;
    uint8_t netAttr;
  };
  // Worked bytes: 0x59 is Local 0x40, Received 0x10, Private 0x08 and Deleted 0x01; 0xDF is every
  // net bit except AuditReq 0x20.
  const Case cases[] = {
      // Not yet exported: unmoved for its kind.
      {0, MsgType::Local, 0x22, 0},
      {0, MsgType::Echomail, 0x20, 0},
      {0, MsgType::Netmail, 0x06, 0},
      {MsgAttr::Scanned, MsgType::Echomail, 0x00, 0},
      {MsgAttr::Scanned, MsgType::Netmail, 0x04, 0},
      {MsgAttr::Scanned | MsgAttr::Local | MsgAttr::Private | MsgAttr::Read | MsgAttr::Deleted,
       MsgType::Echomail, 0x59, 0},
      {MsgAttr::Scanned | MsgAttr::Sent | MsgAttr::KillSent | MsgAttr::Crash |
           MsgAttr::FileRequest | MsgAttr::FileAttach | MsgAttr::ReceiptReq | MsgAttr::ConfirmReq,
       MsgType::Netmail, 0x04, 0xDF},
  };
  for (const Case& c : cases) {
    // Both outputs start at 0xFF so that a byte the function fails to clear shows up.
    uint8_t msgAttr = 0xFF, netAttr = 0xFF;
    hudson::AttrToHudson(c.attr, c.kind, msgAttr, netAttr);
    EXPECT_EQ(msgAttr, c.msgAttr) << std::hex << c.attr;
    EXPECT_EQ(netAttr, c.netAttr) << std::hex << c.attr;
    // Decoding the expected bytes must give the original attributes back, including 0x22 for a
    // local message giving plain 0.
    EXPECT_EQ(hudson::AttrFromHudson(c.msgAttr, c.netAttr), c.attr) << std::hex << c.attr;
  }
  // Audit request has no attribute of ours.
  EXPECT_EQ(hudson::AttrFromHudson(0, hudson::NetBit::AuditReq), MsgAttr::Scanned);
  EXPECT_EQ(hudson::KindFromHudson(0x04), MsgType::Netmail);
  EXPECT_EQ(hudson::KindFromHudson(0x40), MsgType::Echomail);
}

TEST(HudsonFormat, PostDateAndTime) {
  struct Case {
    const char* date;
    const char* time;
    zndate::TDateTime16 dt;
  };
  // Non-digits count as 0, so "xx" gives month 0, and an empty time gives 00:00; a two-digit year
  // below 80 lands in the 2000s.
  const Case cases[] = {
      {"03-05-99", "12:30", Date(1999, 3, 5, 12, 30)},
      {"03-05-05", "00:01", Date(2005, 3, 5, 0, 1)},
      {"12-31-80", "23:59", Date(1980, 12, 31, 23, 59)},
      {"01-01-79", "08:00", Date(2079, 1, 1, 8, 0)},
      {"xx-05-05", "", Date(2005, 0, 5, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hudson::ParsePostDate(c.date, c.time), c.dt) << c.date;
  }
  std::string date, time;
  hudson::FormatPostDate(Date(2024, 3, 5, 9, 7), date, time);
  // The date comes out as "MM-DD-YY" and the time as "HH:MM", both zero-padded.
  EXPECT_EQ(date, "03-05-24");
  EXPECT_EQ(time, "09:07");
}

}  // namespace
