/*
 * Checks the link record codec against a record laid out by hand at the offsets of the header, and
 * the status and capability texts against case tables. HandMadeRecord and ExpectedRecord describe
 * the same link, so writing ExpectedRecord must give HandMadeRecord byte for byte, and reading
 * HandMadeRecord must give back ExpectedRecord with the reader at offset 174.
 */
#include "shared/config/link_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/test_bytes.h"

namespace {

using testbytes::PutPString;
using testbytes::PutU16;
using testbytes::PutU32;

// A link record laid out by hand from its offsets.
std::vector<uint8_t> HandMadeRecord() {
  std::vector<uint8_t> b(kLinkRecordSize, 0);
  PutPString(b, 0, "Hans Muster");
  // A node address is four u16 words from offset 41: 2, 240, 100 and a point left at zero.
  PutU16(b, 41, 2);
  PutU16(b, 43, 240);
  PutU16(b, 45, 100);
  PutU16(b, 49, 2);
  PutU16(b, 51, 240);
  PutU16(b, 53, 1);
  PutU16(b, 55, 7);
  PutPString(b, 57, "PKTPW");
  PutPString(b, 67, "MGRPWD");
  PutU16(b, 83, 10);
  b[85] = 'Z';
  PutPString(b, 86, "AB*");
  // Both nibbles in one byte: low 5 is hold and crash, high 4 is crash.
  b[102] = 0x45;
  PutU16(b, 103, 3);
  // 0x4005 sets Active, SendErrMsg and ReadOnly.
  PutU32(b, 105, 0x4005);
  PutU32(b, 109, 1234);
  PutU32(b, 113, 56);
  PutPString(b, 117, "a comment");
  PutU32(b, 158, 500000);
  PutU32(b, 162, 64000);
  PutU32(b, 166, 150000);
  PutU32(b, 170, 150100);
  return b;
}

LinkRecord ExpectedRecord() {
  LinkRecord rec;
  rec.Sysop = "Hans Muster";
  rec.Address = {2, 240, 100, 0};
  rec.UseAka = {2, 240, 1, 7};
  rec.PktPwd = "PKTPW";
  rec.MgrPwd = "MGRPWD";
  rec.Level = 10;
  rec.Packer = 'Z';
  rec.Group = "AB*";
  rec.MailStatus = 0x45;
  rec.Capability = 3;
  rec.LinkFlags = 0x4005;
  rec.Flow = 1234;
  rec.FlowKb = 56;
  rec.Comment = "a comment";
  rec.MaxPktSize = 500000;
  rec.MaxZipSize = 64000;
  rec.StatDate = 150000;
  rec.LastInDate = 150100;
  return rec;
}

}  // namespace

TEST(LinkRecord, WritesEveryFieldAtItsOffset) {
  bytes::Writer w;
  WriteLinkRecord(w, ExpectedRecord());
  EXPECT_EQ(w.size(), kLinkRecordSize);
  EXPECT_EQ(w.data(), HandMadeRecord());
}

TEST(LinkRecord, ReadsHandMadeRecord) {
  const std::vector<uint8_t> b = HandMadeRecord();
  bytes::Reader r(b);
  EXPECT_EQ(ReadLinkRecord(r), ExpectedRecord());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.pos(), kLinkRecordSize);
}

TEST(LinkRecord, StringsAreZeroedBehindTheirText) {
  LinkRecord rec;
  rec.Sysop = "Al";
  rec.Comment = "x";
  bytes::Writer w;
  WriteLinkRecord(w, rec);
  const std::vector<uint8_t>& b = w.data();
  EXPECT_EQ(b[0], 2);
  // "Al" takes the length byte 0 and bytes 1 and 2, so the Sysop field is zero from 3 to 40; the
  // one-letter Comment at 117 leaves 119 to 157 zero.
  for (size_t i = 3; i < 41; ++i) EXPECT_EQ(b[i], 0) << i;
  for (size_t i = 119; i < 158; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(LinkRecord, TooLongTextIsCutToItsField) {
  LinkRecord rec;
  rec.Sysop = std::string(50, 'S');
  bytes::Writer w;
  WriteLinkRecord(w, rec);
  EXPECT_EQ(w.size(), kLinkRecordSize);
  EXPECT_EQ(w.data()[0], 40);
  // Byte 41 is the Address zone, zero in a default record, so a nonzero value would mean the cut
  // text spilled over.
  EXPECT_EQ(w.data()[41], 0);  // the address behind is untouched
}

TEST(LinkRecord, ShortRecordIsNotOk) {
  std::vector<uint8_t> b = HandMadeRecord();
  // One byte short, so the last i32 cannot be read.
  b.resize(kLinkRecordSize - 1);
  bytes::Reader r(b);
  ReadLinkRecord(r);
  EXPECT_FALSE(r.ok());
}

TEST(MailStatusLetters, BothWays) {
  struct Case {
    uint8_t bits;
    const char* letters;
  } cases[] = {{0, "N"}, {1, "H"}, {2, "D"}, {4, "C"}, {5, "HC"}, {7, "HDC"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MailStatusLetters(c.bits), c.letters);
    // Zero is left out here because its text "N" is parsed on its own below.
    if (c.bits != 0) {
      EXPECT_EQ(ParseMailStatusLetters(c.letters), c.bits);
    }
  }
  EXPECT_EQ(ParseMailStatusLetters("N"), 0);
  EXPECT_EQ(ParseMailStatusLetters("ch"), 5);
  EXPECT_EQ(ParseMailStatusLetters("xCx"), 4);
}

TEST(LinkRecord, CapabilityTextAndBack) {
  EXPECT_EQ(CapabilityText(2), "2");
  EXPECT_EQ(CapabilityText(3), "2+");
  EXPECT_EQ(CapabilityText(0), "*");
  EXPECT_EQ(CapabilityText(7), "*");
  EXPECT_EQ(ParseCapability("2+"), 3);
  EXPECT_EQ(ParseCapability(" 2 "), 2);
  for (const char* other : {"*", "", "3", "2++", "+"}) EXPECT_EQ(ParseCapability(other), 0) << other;
}
