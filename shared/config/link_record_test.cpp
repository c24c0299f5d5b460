#include "shared/config/link_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A link record laid out by hand from its offsets.
std::vector<uint8_t> HandMadeRecord() {
  std::vector<uint8_t> b(kLinkRecordSize, 0);
  auto text = [&](size_t at, const std::string& s) {
    b[at] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) b[at + 1 + i] = static_cast<uint8_t>(s[i]);
  };
  auto word = [&](size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
  };
  auto dword = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
  };
  text(0, "Hans Muster");
  word(41, 2);
  word(43, 240);
  word(45, 100);
  word(49, 2);
  word(51, 240);
  word(53, 1);
  word(55, 7);
  text(57, "PKTPW");
  text(67, "MGRPWD");
  word(83, 10);
  b[85] = 'Z';
  text(86, "AB*");
  b[102] = 0x45;
  word(103, 3);
  dword(105, 0x4005);
  dword(109, 1234);
  dword(113, 56);
  text(117, "a comment");
  dword(158, 500000);
  dword(162, 64000);
  dword(166, 150000);
  dword(170, 150100);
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
  EXPECT_EQ(w.data()[41], 0);  // the address behind is untouched
}

TEST(LinkRecord, ShortRecordIsNotOk) {
  std::vector<uint8_t> b = HandMadeRecord();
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
