#include "shared/msgbase/pkt_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A type-2+ header of a point (2:240/100.5 to 2:240/1), built byte by byte
// from the layout: origin net 0xFFFF and the auxiliary net 240.
pkt::HeaderBytes PointHeaderFixture() {
  const std::vector<uint8_t> b = {
      100, 0,        // 0 origin node
      1, 0,          // 2 destination node
      0xD2, 0x07,    // 4 year 2002
      2, 0,          // 6 month (March)
      5, 0,          // 8 day
      14, 0,         // 10 hour
      7, 0,          // 12 minute
      33, 0,         // 14 second
      0, 0,          // 16 baud
      2, 0,          // 18 packet type
      0xFF, 0xFF,    // 20 origin net
      240, 0,        // 22 destination net
      0x12,          // 24 product low
      2,             // 25 revision major
      's', 'e', 'c', 'r', 'e', 't', 0, 0,  // 26 password
      2, 0,          // 34 origin zone
      2, 0,          // 36 destination zone
      240, 0,        // 38 auxiliary net
      0x00, 0x01,    // 40 capability copy 0x0100
      0x34,          // 42 product high
      3,             // 43 revision minor
      1, 0,          // 44 capability word
      2, 0,          // 46 origin zone
      2, 0,          // 48 destination zone
      5, 0,          // 50 origin point
      0, 0,          // 52 destination point
      'T', 'X', 'R', 0,  // 54 product data
  };
  pkt::HeaderBytes out{};
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

TEST(PktFormat, DecodesEveryHeaderFieldAtItsOffset) {
  const TPktHeader h = TPktHeader::Decode(PointHeaderFixture());
  EXPECT_EQ(h.OrigNode, 100);
  EXPECT_EQ(h.DestNode, 1);
  EXPECT_EQ(h.Year, 2002);
  EXPECT_EQ(h.Month, 2);
  EXPECT_EQ(h.Day, 5);
  EXPECT_EQ(h.Hour, 14);
  EXPECT_EQ(h.Min, 7);
  EXPECT_EQ(h.Sec, 33);
  EXPECT_EQ(h.PktType, 2);
  EXPECT_EQ(h.OrigNet, 0xFFFF);
  EXPECT_EQ(h.DestNet, 240);
  EXPECT_EQ(h.ProductCodeLow, 0x12);
  EXPECT_EQ(h.RevisionMajor, 2);
  EXPECT_EQ(h.Password[0], 's');
  EXPECT_EQ(h.Password[6], 0);
  EXPECT_EQ(h.QOrigZone, 2);
  EXPECT_EQ(h.QDestZone, 2);
  EXPECT_EQ(h.AuxNet, 240);
  EXPECT_EQ(h.CapWordCopy, 0x0100);
  EXPECT_EQ(h.ProductCodeHigh, 0x34);
  EXPECT_EQ(h.RevisionMinor, 3);
  EXPECT_EQ(h.CapWord, 1);
  EXPECT_EQ(h.OrigZone, 2);
  EXPECT_EQ(h.DestZone, 2);
  EXPECT_EQ(h.OrigPoint, 5);
  EXPECT_EQ(h.DestPoint, 0);
  EXPECT_EQ(h.ProductData[0], 'T');
  EXPECT_EQ(h.ProductData[3], 0);
}

TEST(PktFormat, HeaderEncodesBackToTheSameBytes) {
  const pkt::HeaderBytes fixture = PointHeaderFixture();
  EXPECT_EQ(TPktHeader::Decode(fixture).Encode(), fixture);

  // Every byte position must survive a round trip, not only plausible values.
  pkt::HeaderBytes counting{};
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i * 7 + 1);
  EXPECT_EQ(TPktHeader::Decode(counting).Encode(), counting);
}

TEST(PktFormat, PackedHeaderLayout) {
  const std::vector<uint8_t> b = {2,   0,   100, 0,   1,   0,   0x10, 0x27, 240, 0,   0x01, 0x01,
                                  0,   0,   '0', '5', ' ', 'M', 'a',  'r',  ' ', '9', '9',  ' ',
                                  ' ', '1', '4', ':', '0', '7', ':',  '3',  '3', 0};
  pkt::PackedHeaderBytes bytes{};
  std::copy(b.begin(), b.end(), bytes.begin());
  const TPackedMsgHeader h = TPackedMsgHeader::Decode(bytes);
  EXPECT_EQ(h.MsgType, 2);
  EXPECT_EQ(h.OrigNode, 100);
  EXPECT_EQ(h.DestNode, 1);
  EXPECT_EQ(h.OrigNet, 10000);
  EXPECT_EQ(h.DestNet, 240);
  EXPECT_EQ(h.Attr, 0x0101);
  EXPECT_EQ(h.Cost, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.DateTime.data())), "05 Mar 99  14:07:33");
  EXPECT_EQ(h.Encode(), bytes);
}

}  // namespace

namespace {

TEST(PktFormat, AttributesBothWays) {
  struct Case {
    uint16_t pkt;
    uint32_t msg;
  } cases[] = {
      {0x0001, 0x4},     {0x0002, 0x100},   {0x0004, 0x8},    {0x0010, 0x2000},
      {0x0020, 0x2},     {0x0040, 0x40000}, {0x0080, 0x20},   {0x0100, 0x1},
      {0x0200, 0x80},    {0x0800, 0x1000},  {0x1000, 0x10000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pkt::AttrToMsgAttr(c.pkt), c.msg) << std::hex << c.pkt;
    EXPECT_EQ(pkt::MsgAttrToAttr(c.msg), c.pkt) << std::hex << c.msg;
  }
  // Sent reads as Sent and Scanned; Scanned alone is not written.
  EXPECT_EQ(pkt::AttrToMsgAttr(0x0008), 0x10u | 0x80000u);
  EXPECT_EQ(pkt::MsgAttrToAttr(0x80000), 0);
  EXPECT_EQ(pkt::MsgAttrToAttr(0x10 | 0x80000), 0x0008);
  // Bits without a counterpart are dropped both ways.
  EXPECT_EQ(pkt::AttrToMsgAttr(0x0400 | 0x2000 | 0x4000 | 0x8000), 0u);
  EXPECT_EQ(pkt::MsgAttrToAttr(0x200 | 0x400 | 0x4000 | 0x8000 | 0x20000 | 0x80000000u), 0);
}

}  // namespace
