#include "shared/config/area_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An area record laid out by hand from its offsets.
std::vector<uint8_t> HandMadeRecord() {
  std::vector<uint8_t> b(kAreaRecordSize, 0);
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
  text(0, "TAVRIX.GER");
  word(61, 300);
  text(63, "/fido/msg/tavrix");
  b[143] = 'J';
  b[144] = 'A';
  b[145] = 'E';
  word(146, 2);
  word(148, 240);
  word(150, 1);
  word(154, 2);
  word(156, 240);
  word(158, 100);
  word(160, 3);
  dword(162, 0x230);
  word(166, 5);
  word(168, 6);
  word(170, 500);
  word(172, 20);
  word(174, 30);
  word(176, 0x0102);
  dword(178, 77);
  dword(182, 7);
  text(186, "German support");
  text(247, "Tavrix HQ");
  dword(308, 150000);
  dword(312, 150123);
  text(316, "/fido/rules.txt");
  word(396, 2);
  return b;
}

AreaRecord ExpectedRecord() {
  AreaRecord rec;
  rec.Tag = "TAVRIX.GER";
  rec.Nr = 300;
  rec.Path = "/fido/msg/tavrix";
  rec.BaseTyp = 'J';
  rec.Group = 'A';
  rec.Typ = 'E';
  rec.MainAka = {2, 240, 1, 0};
  rec.Uplink = {2, 240, 100, 3};
  rec.AreaFlags = 0x230;
  rec.WriteLevel = 5;
  rec.ReadLevel = 6;
  rec.MaxMsgs = 500;
  rec.MinMsgs = 20;
  rec.DaysOld = 30;
  rec.AgeExtra = 0x0102;
  rec.Flow = 77;
  rec.TodayFlow = 7;
  rec.Desc = "German support";
  rec.Origin = "Tavrix HQ";
  rec.StatDate = 150000;
  rec.LastMsgRcvd = 150123;
  rec.RuleFile = "/fido/rules.txt";
  rec.LinkCount = 2;
  return rec;
}

}  // namespace

TEST(AreaRecord, WritesEveryFieldAtItsOffset) {
  bytes::Writer w;
  WriteAreaRecord(w, ExpectedRecord());
  EXPECT_EQ(w.size(), kAreaRecordSize);
  EXPECT_EQ(w.data(), HandMadeRecord());
}

TEST(AreaRecord, ReadsHandMadeRecord) {
  const std::vector<uint8_t> b = HandMadeRecord();
  bytes::Reader r(b);
  EXPECT_EQ(ReadAreaRecord(r), ExpectedRecord());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.pos(), kAreaRecordSize);
}

TEST(AreaRecord, TextFieldsAreCutAndZeroed) {
  AreaRecord rec;
  rec.Tag = std::string(70, 'T');
  rec.Desc = "d";
  bytes::Writer w;
  WriteAreaRecord(w, rec);
  const std::vector<uint8_t>& b = w.data();
  ASSERT_EQ(b.size(), kAreaRecordSize);
  EXPECT_EQ(b[0], 60);
  EXPECT_EQ(b[61], 0);  // Nr behind the tag is untouched
  for (size_t i = 188; i < 247; ++i) EXPECT_EQ(b[i], 0) << i;
}
