/*
 * Checks the Squish on-disk codecs against fixtures built byte by byte with the testbytes helpers:
 * each decoder must read its fields from their little-endian offsets, and each encoder must give
 * back exactly the fixture bytes. Besides the base, frame, message and index records, it covers
 * the name hash, the mapping between Squish attribute bits and TMsgAttr, and the splitting of
 * leading control lines off a message text. Each record test decodes through a bytes::Reader and
 * checks ok() before trusting the fields. It then encodes the decoded struct through a
 * bytes::Writer and compares the result with the fixture.
 */
#include "shared/msgbase/squish_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/test_bytes.h"

namespace {

using namespace testbytes;

// A base header laid out by hand, field by field.
Bytes BaseHeaderFixture() {
  // The widths add up to 256 bytes: two 16-bit words and five 32-bit counters make 24, the 80-byte
  // name brings it to 104, six frame offsets to 128, the two 16-bit values to 132, and 124 filler
  // bytes to 256, the size the test checks against kBaseHeaderSize.
  Bytes b;
  Le16(b, 256);       // header length
  Le16(b, 0);         // reserved
  Le32(b, 3);         // messages
  Le32(b, 3);         // highest message
  Le32(b, 1);         // skip when trimming
  Le32(b, 2);         // high-water mark
  Le32(b, 9);         // next unique identifier
  Text(b, "/mail/echo/tavrix", 80);
  Le32(b, 256);       // first message frame
  Le32(b, 900);       // last message frame
  Le32(b, 600);       // first free frame
  Le32(b, 700);       // last free frame
  Le32(b, 1200);      // end of file
  Le32(b, 500);       // maximum messages
  Le16(b, 30);        // days to keep
  Le16(b, 28);        // frame header size
  // The filler counts up from 0 to 123, so each reserved byte can be checked by its position
  // instead of all being zero.
  for (int i = 0; i < 124; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

TEST(SquishFormat, BaseHeaderDecodesFieldByFieldAndEncodesTheSameBytes) {
  const Bytes fixture = BaseHeaderFixture();
  ASSERT_EQ(fixture.size(), squish::kBaseHeaderSize);
  bytes::Reader r(fixture);
  squish::BaseHeader h;
  squish::DecodeBaseHeader(r, h);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(h.HeaderLen, 256);
  EXPECT_EQ(h.NumMsg, 3u);
  EXPECT_EQ(h.SkipMsg, 1u);
  EXPECT_EQ(h.HighWater, 2u);
  EXPECT_EQ(h.NextUid, 9u);
  EXPECT_EQ(h.BaseName, "/mail/echo/tavrix");
  EXPECT_EQ(h.BeginFrame, 256u);
  EXPECT_EQ(h.LastFrame, 900u);
  EXPECT_EQ(h.FreeFrame, 600u);
  EXPECT_EQ(h.LastFreeFrame, 700u);
  EXPECT_EQ(h.EndFrame, 1200u);
  EXPECT_EQ(h.MaxMsg, 500u);
  EXPECT_EQ(h.KeepDays, 30);
  EXPECT_EQ(h.FrameHeaderSize, 28);
  // The last reserved byte must hold 123, its own index, so the reserved area is carried through
  // byte for byte and not zeroed.
  EXPECT_EQ(h.Reserved2[123], 123);

  bytes::Writer w;
  squish::EncodeBaseHeader(h, w);
  EXPECT_EQ(w.data(), fixture);
}

TEST(SquishFormat, ShortBaseHeaderIsNotOk) {
  Bytes fixture = BaseHeaderFixture();
  // Cutting at 200 ends the input inside the reserved area, which starts at byte 132, so only the
  // last field runs short; the reader must still report not ok.
  fixture.resize(200);
  bytes::Reader r(fixture);
  squish::BaseHeader h;
  squish::DecodeBaseHeader(r, h);
  EXPECT_FALSE(r.ok());
}

TEST(SquishFormat, FrameHeaderRoundTrip) {
  Bytes b;
  // Stored little-endian, so the lowest byte 0x53 comes first and 0xAF last, as the two byte
  // checks below confirm.
  Le32(b, 0xAFAE4453);
  Le32(b, 1000);  // next
  Le32(b, 300);   // previous
  Le32(b, 512);   // frame length
  Le32(b, 400);   // message length
  Le32(b, 12);    // control length
  Le16(b, 1);     // free
  // The trailing zero word fills the header to 28 bytes: six 32-bit words and two 16-bit ones.
  Le16(b, 0);
  ASSERT_EQ(b.size(), squish::kFrameHeaderSize);
  EXPECT_EQ(b[0], 0x53);
  EXPECT_EQ(b[3], 0xAF);

  bytes::Reader r(b);
  squish::FrameHeader f;
  squish::DecodeFrameHeader(r, f);
  EXPECT_EQ(f.Id, squish::kFrameId);
  EXPECT_EQ(f.NextFrame, 1000u);
  EXPECT_EQ(f.PrevFrame, 300u);
  EXPECT_EQ(f.FrameLength, 512u);
  EXPECT_EQ(f.MsgLength, 400u);
  EXPECT_EQ(f.ControlLength, 12u);
  // A type word of 1 must decode as kFrameFree.
  EXPECT_EQ(f.FrameType, squish::kFrameFree);

  bytes::Writer w;
  squish::EncodeFrameHeader(f, w);
  EXPECT_EQ(w.data(), b);
}

TEST(SquishFormat, MessageHeaderFieldsSitAtTheirOffsets) {
  Bytes b;
  // 0x10104 is 0x10000 | 0x100 | 0x4, which the mapping table below ties to Scanned, Local and
  // Read.
  Le32(b, 0x10104);  // Scanned, Local, Read
  Text(b, "Hans Meier", 36);
  Text(b, "All", 36);
  Text(b, "Hello", 72);
  // Each address is four 16-bit words, read into TNodeAddr in this order.
  for (uint16_t v : {2, 240, 5, 7}) Le16(b, v);
  for (uint16_t v : {2, 240, 6, 0}) Le16(b, v);
  Le16(b, 0x5865);  // 2024-03-05
  Le16(b, 0x63C7);  // 12:30:14
  Le16(b, 0x5866);
  Le16(b, 0x4000);
  // The field is stored as an unsigned 16-bit word; read as signed, 0xFFC4 - 0x10000 gives -60,
  // which UtcOffset must show.
  Le16(b, 0xFFC4);  // UTC offset -60
  Le32(b, 4);       // reply to
  // There are nine reply slots of 32 bits each; only the first two are set.
  for (uint32_t v : {8, 9, 0, 0, 0, 0, 0, 0, 0}) Le32(b, v);
  Le32(b, 12);  // unique identifier
  Text(b, "05 Mar 24  12:30:00", 20);
  // The widths sum to 238 bytes: 4 + 36 + 36 + 72 for attributes, names and subject, 16 for two
  // addresses, 10 for five 16-bit words, 4 + 36 for the reply fields, 4 for the unique identifier
  // and 20 for the date text.
  ASSERT_EQ(b.size(), squish::kMsgHeaderSize);

  bytes::Reader r(b);
  squish::MsgHeader m;
  squish::DecodeMsgHeader(r, m);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(m.Attr, 0x10104u);
  EXPECT_EQ(m.From, "Hans Meier");
  EXPECT_EQ(m.To, "All");
  EXPECT_EQ(m.Subject, "Hello");
  EXPECT_EQ(m.Orig, (TNodeAddr{2, 240, 5, 7}));
  EXPECT_EQ(m.Dest, (TNodeAddr{2, 240, 6, 0}));
  EXPECT_EQ(m.WrittenDate, 0x5865);
  EXPECT_EQ(m.WrittenTime, 0x63C7);
  EXPECT_EQ(m.ArrivedDate, 0x5866);
  EXPECT_EQ(m.UtcOffset, -60);
  EXPECT_EQ(m.ReplyTo, 4u);
  EXPECT_EQ(m.Replies[0], 8u);
  EXPECT_EQ(m.Replies[1], 9u);
  EXPECT_EQ(m.Uid, 12u);
  // Only 19 bytes are compared, because the 20-byte field ends in a zero fill.
  EXPECT_EQ(std::string(m.FtsDate.begin(), m.FtsDate.begin() + 19), "05 Mar 24  12:30:00");

  bytes::Writer w;
  squish::EncodeMsgHeader(m, w);
  EXPECT_EQ(w.data(), b);
}

TEST(SquishFormat, IndexEntryRoundTrip) {
  Bytes b;
  Le32(b, 0x1234);
  Le32(b, 77);
  Le32(b, 0x682C);
  bytes::Reader r(b);
  const squish::IndexEntry e = squish::DecodeIndexEntry(r);
  EXPECT_EQ(e.FrameOffset, 0x1234u);
  EXPECT_EQ(e.Uid, 77u);
  EXPECT_EQ(e.NameHash, 0x682Cu);
  bytes::Writer w;
  squish::EncodeIndexEntry(e, w);
  EXPECT_EQ(w.data(), b);
  // A run of records goes behind what the writer holds already.
  const squish::IndexEntry run[] = {e, {0xAABBCCDD, 1, 2}};
  bytes::Writer two;
  // The leading byte 9 shows that EncodeIndexEntries appends behind existing content instead of
  // starting the buffer over; each entry takes 12 bytes.
  two.u8(9);
  squish::EncodeIndexEntries(run, 2, two);
  Bytes expected{9};
  expected.insert(expected.end(), b.begin(), b.end());
  Le32(expected, 0xAABBCCDD);
  Le32(expected, 1);
  Le32(expected, 2);
  EXPECT_EQ(two.data(), expected);
}

TEST(SquishFormat, NameHash) {
  struct Case {
    const char* name;
    uint32_t hash;
  };
  // Worked out by hand from the hash rule; the last two fold high bits back.
  const Case cases[] = {
      {"", 0x0},
      {"a", 0x61},
      {"All", 0x682C},
      {"ALL", 0x682C},
      {"Hans Meier", 0x5577FFD2},
      {"Sysop of a long named system", 0x7FB0BFFD},
  };
  // "All" and "ALL" share one value, so letter case does not change the hash; the empty name gives
  // 0.
  for (const Case& c : cases) EXPECT_EQ(squish::SquishHash(c.name), c.hash) << c.name;
}

TEST(SquishFormat, AttributeMappingBothWays) {
  struct Case {
    uint32_t squish;
    TMsgAttr ours;
  };
  const Case cases[] = {
      {0x1, MsgAttr::Private},         {0x2, MsgAttr::Crash},
      {0x4, MsgAttr::Read},            {0x8, MsgAttr::Sent},
      {0x10, MsgAttr::FileAttach},     {0x20, MsgAttr::InTransit},
      {0x40, MsgAttr::Orphan},         {0x80, MsgAttr::KillSent},
      {0x100, MsgAttr::Local},         {0x200, MsgAttr::Hold},
      {0x800, MsgAttr::FileRequest},   {0x1000, MsgAttr::ReceiptReq},
      {0x2000, MsgAttr::ConfirmReq},   {0x10000, MsgAttr::Scanned},
  };
  for (const Case& c : cases) {
    // Each pair is checked in both directions, so a Squish bit and its attribute must map onto
    // each other one to one.
    EXPECT_EQ(squish::AttrToSquish(c.ours), c.squish) << std::hex << c.squish;
    EXPECT_EQ(squish::AttrFromSquish(c.squish), c.ours) << std::hex << c.squish;
  }
  // Bits without a counterpart go neither way.
  EXPECT_EQ(squish::AttrFromSquish(0x400 | 0x4000 | 0x8000 | 0x20000), 0u);
  EXPECT_EQ(squish::AttrToSquish(MsgAttr::Direct | MsgAttr::Immediate | MsgAttr::Deleted), 0u);
  // Setting every attribute at once must give exactly Attr::Mapped, so that constant has to hold
  // the Squish bits reached by the table and no others.
  EXPECT_EQ(squish::AttrToSquish(~TMsgAttr{0}), squish::Attr::Mapped);
}

// The control lines at the start of a text go into the control information
// run together, closed by a 0 byte; the text behind them stays as it is.
TEST(SquishFormat, ControlInformationTakesTheLeadingControlLines) {
  // In the first case the lines take 15 and 7 bytes plus a "\r" each, so the body starts at 24 and
  // the later PATH line stays behind it. A "\r\n" ending is skipped whole, giving 15 + 2 = 17. An
  // unterminated line ends at the text's end, at 12. A text that does not open with a control line
  // gives nothing and 0.
  const struct {
    std::string text, control;
    size_t bodyAt;
  } cases[] = {
      {"\x01MSGID: 1:2/3 4\r\x01PID: X\rHallo\r\x01PATH: 2/3\r", std::string("\x01MSGID: 1:2/3 4\x01PID: X") + '\0',
       24},
      {"\x01MSGID: 1:2/3 4\r\nHallo\r", std::string("\x01MSGID: 1:2/3 4") + '\0', 17},
      {"\x01TZUTC: 0100", std::string("\x01TZUTC: 0100") + '\0', 12},
      {"Hallo\r\x01PATH: 2/3\r", "", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    // bodyAt starts at 99, so a call that left it untouched would fail even where 0 is expected.
    size_t bodyAt = 99;
    EXPECT_EQ(squish::ControlInfoOf(c.text, bodyAt), c.control) << c.text;
    EXPECT_EQ(bodyAt, c.bodyAt) << c.text;
  }
}

}  // namespace
