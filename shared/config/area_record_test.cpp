/*
 * Pins the byte layout. A record built by hand from the offsets in area_record.h must equal what
 * WriteAreaRecord produces for the matching AreaRecord. Reading it back must give that record, use
 * exactly 398 bytes and leave the reader ok.
 */
#include "shared/config/area_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/test_bytes.h"

namespace {

using testbytes::PutPString;
using testbytes::PutU16;
using testbytes::PutU32;

// An area record laid out by hand from its offsets.
std::vector<uint8_t> HandMadeRecord() {
  // The buffer starts zeroed, matching the writer, which zeroes the bytes behind each string and
  // leaves unused fields at 0.
  std::vector<uint8_t> b(kAreaRecordSize, 0);
  PutPString(b, 0, "TAVRIX.GER");
  PutU16(b, 61, 300);
  PutPString(b, 63, "/fido/msg/tavrix");
  b[143] = 'J';
  b[144] = 'A';
  b[145] = 'E';
  // An address is four little-endian 16-bit values in brace order. MainAka leaves its fourth
  // value, at offset 152, at zero.
  PutU16(b, 146, 2);
  PutU16(b, 148, 240);
  PutU16(b, 150, 1);
  PutU16(b, 154, 2);
  PutU16(b, 156, 240);
  PutU16(b, 158, 100);
  PutU16(b, 160, 3);
  // 0x230 combines ReadOnly (0x200), ImportSeenBy (0x20) and Passive (0x10).
  PutU32(b, 162, 0x230);
  PutU16(b, 166, 5);
  PutU16(b, 168, 6);
  PutU16(b, 170, 500);
  PutU16(b, 172, 20);
  PutU16(b, 174, 30);
  // The two bytes differ, so a swapped byte order in AgeExtra would show.
  PutU16(b, 176, 0x0102);
  PutU32(b, 178, 77);
  PutU32(b, 182, 7);
  PutPString(b, 186, "German support");
  PutPString(b, 247, "Tavrix HQ");
  PutU32(b, 308, 150000);
  PutU32(b, 312, 150123);
  PutPString(b, 316, "/fido/rules.txt");
  PutU16(b, 396, 2);
  return b;
}

AreaRecord ExpectedRecord() {
  AreaRecord rec;
  rec.Tag = "TAVRIX.GER";
  rec.Nr = 300;
  rec.Path = "/fido/msg/tavrix";
  rec.BaseTyp = MsgBaseType::Jam;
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
  // The 70-letter tag is cut to 60, which is what the length byte says.
  EXPECT_EQ(b[0], 60);
  EXPECT_EQ(b[61], 0);  // Nr behind the tag is untouched
  // Desc "d" uses byte 186 for its length and byte 187 for the letter. The bytes from 188 up to
  // Origin at 247 must stay zero.
  for (size_t i = 188; i < 247; ++i) EXPECT_EQ(b[i], 0) << i;
}
