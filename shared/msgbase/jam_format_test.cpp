/*
 * Checks each JAM record codec against byte fixtures built by hand, offset by offset. Each layout
 * test decodes its fixture, compares the fields, then encodes them again and expects the identical
 * bytes. Because of that round trip, an encoder and decoder whose field order drifts apart both
 * fail. Further tests cover the rejection paths: short input, a wrong signature, subfield blocks
 * that overrun or end inside a head, and the index entry's missing mark.
 */
#include "shared/msgbase/jam_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/test_bytes.h"

namespace {

using namespace testbytes;

// Copies out the writer's bytes so EXPECT_EQ can compare them with a Bytes fixture.
Bytes Encoded(const bytes::Writer& w) { return w.data(); }

TEST(JamFormat, NameCrcIsLowerCasedCrcWithoutFinalInversion) {
  // The value other Linux JAM readers compute for "All".
  EXPECT_EQ(jam::NameCrc("All"), 0xC4E78E22u);
  // Upper case gives the same value because NameCrc lower-cases every byte first.
  EXPECT_EQ(jam::NameCrc("ALL"), 0xC4E78E22u);
  // No byte enters the CRC, so the start value comes back unchanged.
  EXPECT_EQ(jam::NameCrc(""), 0xFFFFFFFFu);
  EXPECT_NE(jam::NameCrc("Alm"), 0xC4E78E22u);
}

TEST(JamFormat, FixedHeaderMatchesItsLayout) {
  Bytes fixture = {'J', 'A', 'M', 0};
  Le32(fixture, 0x5F000000);  // 4 date created
  Le32(fixture, 7);           // 8 modification counter
  Le32(fixture, 3);           // 12 active messages
  Le32(fixture, 0xFFFFFFFF);  // 16 password CRC
  Le32(fixture, 10);          // 20 base message number
  // Padding to 1024 lets the length check pass; bytes 24 and 1023 are the first and last reserved
  // bytes, set non-zero so the round trip proves the reserved area is kept.
  fixture.resize(jam::kFixedHeaderSize, 0);
  fixture[24] = 0xAB;  // reserved bytes come back as found
  fixture[1023] = 0xCD;

  jam::FixedHeader h;
  bytes::Reader r(fixture);
  ASSERT_EQ(jam::DecodeFixedHeader(r, h), jam::DecodeResult::kOk);
  EXPECT_EQ(h.DateCreated, 0x5F000000u);
  EXPECT_EQ(h.ModCounter, 7u);
  EXPECT_EQ(h.ActiveMsgs, 3u);
  EXPECT_EQ(h.PasswordCrc, 0xFFFFFFFFu);
  EXPECT_EQ(h.BaseMsgNum, 10u);

  bytes::Writer w;
  jam::EncodeFixedHeader(h, w);
  EXPECT_EQ(Encoded(w), fixture);
}

TEST(JamFormat, FixedHeaderRejectsShortOrUnsigned) {
  Bytes data(jam::kFixedHeaderSize, 0);
  data[0] = 'J';
  data[1] = 'A';
  data[2] = 'M';
  // Only the fourth signature byte is wrong: a space instead of zero.
  data[3] = ' ';
  jam::FixedHeader h;
  bytes::Reader bad(data);
  EXPECT_EQ(jam::DecodeFixedHeader(bad, h), jam::DecodeResult::kBadSignature);
  // This buffer also has the wrong signature, yet the expected result is kShort, which pins the
  // order: length is checked before signature.
  bytes::Reader shortData(data.data(), jam::kFixedHeaderSize - 1);
  EXPECT_EQ(jam::DecodeFixedHeader(shortData, h), jam::DecodeResult::kShort);
}

TEST(JamFormat, MessageHeaderMatchesItsLayout) {
  // Revision 1 as a little-endian u16 (1, 0), then the reserved word (0, 0).
  Bytes fixture = {'J', 'A', 'M', 0, 1, 0, 0, 0};  // signature, revision 1, reserved word
  const uint32_t fields[] = {
      24,          // 8 subfield length
      2,           // 12 times read
      0x11111111,  // 16 MSGID CRC
      0x22222222,  // 20 REPLY CRC
      5,           // 24 reply-to
      6,           // 28 first reply
      7,           // 32 next reply
      1000,        // 36 date written
      1001,        // 40 date received
      1002,        // 44 date processed
      42,          // 48 message number
      0x1000011,   // 52 attribute: echomail, Sent, Local
      0,           // 56 second attribute
      512,         // 60 text offset
      99,          // 64 text length
      0xFFFFFFFF,  // 68 password CRC
      3,           // 72 cost
  };
  for (uint32_t f : fields) Le32(fixture, f);
  // 8 head bytes + 17 × 4 field bytes = 76.
  ASSERT_EQ(fixture.size(), jam::kMsgHeaderSize);

  jam::MsgHeader h;
  bytes::Reader r(fixture);
  ASSERT_EQ(jam::DecodeMsgHeader(r, h), jam::DecodeResult::kOk);
  EXPECT_EQ(h.Revision, 1);
  EXPECT_EQ(h.SubfieldLen, 24u);
  EXPECT_EQ(h.TimesRead, 2u);
  EXPECT_EQ(h.MsgIdCrc, 0x11111111u);
  EXPECT_EQ(h.ReplyCrc, 0x22222222u);
  EXPECT_EQ(h.ReplyTo, 5u);
  EXPECT_EQ(h.Reply1st, 6u);
  EXPECT_EQ(h.ReplyNext, 7u);
  EXPECT_EQ(h.DateWritten, 1000u);
  EXPECT_EQ(h.DateReceived, 1001u);
  EXPECT_EQ(h.DateProcessed, 1002u);
  EXPECT_EQ(h.MessageNumber, 42u);
  // The 0x1000000 bit of this value is Attr::TypeEcho.
  EXPECT_EQ(h.Attribute, 0x1000011u);
  EXPECT_EQ(h.TextOffset, 512u);
  EXPECT_EQ(h.TextLength, 99u);
  EXPECT_EQ(h.Cost, 3u);

  bytes::Writer w;
  jam::EncodeMsgHeader(h, w);
  EXPECT_EQ(Encoded(w), fixture);
}

TEST(JamFormat, MessageHeaderRejectsShortOrUnsigned) {
  Bytes data(jam::kMsgHeaderSize, 0);
  jam::MsgHeader h;
  bytes::Reader bad(data);
  // All zeros: long enough, so the signature test is the one that fails.
  EXPECT_EQ(jam::DecodeMsgHeader(bad, h), jam::DecodeResult::kBadSignature);
  data[0] = 'J';
  data[1] = 'A';
  data[2] = 'M';
  // Now the signature is right but one byte is missing, so the result is kShort.
  bytes::Reader shortData(data.data(), jam::kMsgHeaderSize - 1);
  EXPECT_EQ(jam::DecodeMsgHeader(shortData, h), jam::DecodeResult::kShort);
}

TEST(JamFormat, SubfieldsMatchTheirLayout) {
  // Each subfield is u16 id, u16 HiId, u32 length, then the data; the second one has length 0 and
  // no data bytes.
  const Bytes fixture = {
      2, 0, 0, 0, 4, 0, 0, 0, 'J', 'o', 'h', 'n',  // sender name "John"
      0xD1, 0x07, 0, 0, 0, 0, 0, 0,                // seen-by, empty
  };
  bytes::Reader r(fixture);
  std::vector<jam::SubfieldEntry> subfields;
  ASSERT_TRUE(jam::DecodeSubfields(r, subfields));
  ASSERT_EQ(subfields.size(), 2u);
  EXPECT_EQ(subfields[0].Id, jam::Subfield::SenderName);
  EXPECT_EQ(subfields[0].Data, "John");
  EXPECT_EQ(subfields[1].Id, jam::Subfield::SeenBy2D);
  EXPECT_EQ(subfields[1].Data, "");

  bytes::Writer w;
  jam::EncodeSubfield(jam::Subfield::SenderName, "John", w);
  jam::EncodeSubfield(jam::Subfield::SeenBy2D, "", w);
  EXPECT_EQ(Encoded(w), fixture);
}

// The walk keeps the whole subfields before a damaged one and never reads
// behind the block it was given.
TEST(JamFormat, SubfieldWalkStopsAtTheBlockEnd) {
  struct Case {
    const char* name;
    Bytes block;
    size_t whole;
  };
  // Traces: "length past the end" claims 5 bytes with 2 present, so nothing is kept. "huge length"
  // is caught by the check against remaining bytes before any read. "cut head" keeps the 9-byte
  // subfield, then fails on 3 leftover bytes, fewer than the 8 a head needs.
  const Case cases[] = {
      {"length past the end", {6, 0, 0, 0, 5, 0, 0, 0, 'a', 'b'}, 0},
      {"huge length", {6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0},
      {"cut head", {6, 0, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes::Reader r(c.block);
    std::vector<jam::SubfieldEntry> subfields;
    EXPECT_FALSE(jam::DecodeSubfields(r, subfields));
    EXPECT_EQ(subfields.size(), c.whole);
  }
}

TEST(JamFormat, IndexEntryAndDeletedMark) {
  // Little-endian ToCrc, then HeaderOffset 0x400 = 1024, the first byte after the fixed header.
  const Bytes fixture = {0x22, 0x8E, 0xE7, 0xC4, 0x00, 0x04, 0, 0};
  bytes::Reader r(fixture);
  const jam::IndexEntry e = jam::DecodeIndexEntry(r);
  EXPECT_EQ(e.ToCrc, 0xC4E78E22u);
  EXPECT_EQ(e.HeaderOffset, 1024u);
  EXPECT_FALSE(e.Missing());
  bytes::Writer w;
  jam::EncodeIndexEntry(e, w);
  EXPECT_EQ(Encoded(w), fixture);

  // Eight 0xFF bytes are both a missing entry and what a default IndexEntry encodes to (kNoCrc,
  // kNoOffset).
  const Bytes deleted(8, 0xFF);
  bytes::Reader rd(deleted);
  EXPECT_TRUE(jam::DecodeIndexEntry(rd).Missing());
  bytes::Writer wd;
  jam::EncodeIndexEntry(jam::IndexEntry{}, wd);
  EXPECT_EQ(Encoded(wd), deleted);

  // An empty addressee name has the CRC 0xFFFFFFFF; its message is there.
  const Bytes emptyName = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0, 0};
  // CRC 0xFFFFFFFF with a real offset is not missing, showing that Missing looks only at the
  // offset.
  bytes::Reader re(emptyName);
  EXPECT_FALSE(jam::DecodeIndexEntry(re).Missing());
}

TEST(JamFormat, LastReadRecordMatchesItsLayout) {
  Bytes fixture;
  // Arbitrary values; the test checks the four-field order by decoding, then encoding again.
  Le32(fixture, 0x12345678);  // user CRC
  Le32(fixture, 0);           // user id
  Le32(fixture, 25);          // last read
  Le32(fixture, 30);          // highest read
  bytes::Reader r(fixture);
  const jam::LastReadRecord l = jam::DecodeLastRead(r);
  EXPECT_EQ(l.UserCrc, 0x12345678u);
  EXPECT_EQ(l.UserId, 0u);
  EXPECT_EQ(l.LastReadMsg, 25u);
  EXPECT_EQ(l.HighReadMsg, 30u);
  bytes::Writer w;
  jam::EncodeLastRead(l, w);
  EXPECT_EQ(Encoded(w), fixture);
}

}  // namespace
