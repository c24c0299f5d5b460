#pragma once
// Byte layout of a JAM message base: four files named by the area path plus
// ".jhr", ".jdt", ".jdx" and ".jlr". All numbers are little-endian.
//
// .jhr  fixed header, 1024 bytes:
//         0  "JAM" 0          signature
//         4  u32 DateCreated  UnixTime
//         8  u32 ModCounter   grows with every change
//        12  u32 ActiveMsgs   messages not deleted
//        16  u32 PasswordCrc  0xFFFFFFFF: none
//        20  u32 BaseMsgNum   number of the first index entry
//        24  1000 reserved bytes, kept as found
//       then per message a 76-byte header followed by SubfieldLen bytes of
//       subfields:
//         0  "JAM" 0          signature
//         4  u16 Revision     1
//         6  u16 ReservedWord
//         8  u32 SubfieldLen
//        12  u32 TimesRead
//        16  u32 MsgIdCrc     name CRC of the MSGID value
//        20  u32 ReplyCrc     name CRC of the REPLY value
//        24  u32 ReplyTo, 28 u32 Reply1st, 32 u32 ReplyNext   message numbers
//        36  u32 DateWritten, 40 u32 DateReceived, 44 u32 DateProcessed
//        48  u32 MessageNumber
//        52  u32 Attribute, 56 u32 Attribute2
//        60  u32 TextOffset   into .jdt
//        64  u32 TextLength
//        68  u32 PasswordCrc
//        72  u32 Cost
//       a subfield: u16 LoId, u16 HiId, u32 DataLength, DataLength bytes.
// .jdt  message texts, lines ended by CR, no closing byte.
// .jdx  per message number (from BaseMsgNum on) 8 bytes: u32 ToCrc (name
//       CRC of the addressee), u32 HeaderOffset into .jhr. An offset of
//       0xFFFFFFFF marks a missing or deleted message.
// .jlr  lastread records, 16 bytes: u32 UserCrc, u32 UserId,
//       u32 LastReadMsg, u32 HighReadMsg.
//
// Name CRC: CRC-32 (polynomial 0xEDB88320) started at 0xFFFFFFFF over the
// lower-cased text, without the final inversion.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"

namespace jam {

inline constexpr size_t kFixedHeaderSize = 1024;
inline constexpr size_t kMsgHeaderSize = 76;
inline constexpr size_t kIndexEntrySize = 8;
inline constexpr size_t kLastReadSize = 16;
inline constexpr size_t kSubfieldHeadSize = 8;
inline constexpr uint32_t kNoCrc = 0xFFFFFFFF;
inline constexpr uint32_t kNoOffset = 0xFFFFFFFF;
// The largest subfield block read or written for one message. Our messages
// never need more (their whole text is bounded by the largest message
// buffer); a larger length in a file is damage, not data.
inline constexpr uint32_t kMaxSubfieldLen = 4'000'000;

// Subfield identifiers (LoId; HiId is always 0).
namespace Subfield {
inline constexpr uint16_t OAddress = 0;
inline constexpr uint16_t DAddress = 1;
inline constexpr uint16_t SenderName = 2;
inline constexpr uint16_t ReceiverName = 3;
inline constexpr uint16_t MsgId = 4;
inline constexpr uint16_t ReplyId = 5;
inline constexpr uint16_t Subject = 6;
inline constexpr uint16_t Pid = 7;
inline constexpr uint16_t Trace = 8;
inline constexpr uint16_t EnclosedFile = 9;
inline constexpr uint16_t EnclosedFreq = 11;
inline constexpr uint16_t FtsKludge = 2000;
inline constexpr uint16_t SeenBy2D = 2001;
inline constexpr uint16_t Path2D = 2002;
inline constexpr uint16_t Flags = 2003;
inline constexpr uint16_t TzUtcInfo = 2004;
}  // namespace Subfield

// Attribute bits of the message kind; the other bits equal MsgAttr.
namespace Attr {
inline constexpr uint32_t TypeLocal = 0x800000;
inline constexpr uint32_t TypeEcho = 0x1000000;
inline constexpr uint32_t TypeNet = 0x2000000;
}  // namespace Attr

struct FixedHeader {
  uint32_t DateCreated = 0;
  uint32_t ModCounter = 0;
  uint32_t ActiveMsgs = 0;
  uint32_t PasswordCrc = kNoCrc;
  uint32_t BaseMsgNum = 1;
  std::array<uint8_t, 1000> Reserved{};
};

struct MsgHeader {
  uint16_t Revision = 1;
  uint16_t ReservedWord = 0;
  uint32_t SubfieldLen = 0;
  uint32_t TimesRead = 0;
  uint32_t MsgIdCrc = kNoCrc;
  uint32_t ReplyCrc = kNoCrc;
  uint32_t ReplyTo = 0;
  uint32_t Reply1st = 0;
  uint32_t ReplyNext = 0;
  uint32_t DateWritten = 0;
  uint32_t DateReceived = 0;
  uint32_t DateProcessed = 0;
  uint32_t MessageNumber = 0;
  uint32_t Attribute = 0;
  uint32_t Attribute2 = 0;
  uint32_t TextOffset = 0;
  uint32_t TextLength = 0;
  uint32_t PasswordCrc = kNoCrc;
  uint32_t Cost = 0;
};

struct SubfieldEntry {
  uint16_t Id = 0;
  uint16_t HiId = 0;
  std::string Data;
};

struct IndexEntry {
  uint32_t ToCrc = kNoCrc;
  uint32_t HeaderOffset = kNoOffset;
  // A negative offset marks a missing or deleted message. The CRC alone does
  // not: it is also the CRC of an empty addressee name.
  bool Missing() const { return static_cast<int32_t>(HeaderOffset) < 0; }
};

struct LastReadRecord {
  uint32_t UserCrc = 0;
  uint32_t UserId = 0;
  uint32_t LastReadMsg = 0;
  uint32_t HighReadMsg = 0;
};

enum class DecodeResult { kOk, kShort, kBadSignature };

uint32_t NameCrc(std::string_view name);

void EncodeFixedHeader(const FixedHeader& h, bytes::Writer& w);
DecodeResult DecodeFixedHeader(bytes::Reader& r, FixedHeader& h);

void EncodeMsgHeader(const MsgHeader& h, bytes::Writer& w);
DecodeResult DecodeMsgHeader(bytes::Reader& r, MsgHeader& h);

void EncodeSubfield(uint16_t id, std::string_view data, bytes::Writer& w);
// Walks a subfield block. A subfield whose length runs past the block ends
// the walk; the result is then false and `out` holds the whole ones before it.
bool DecodeSubfields(bytes::Reader& r, std::vector<SubfieldEntry>& out);

void EncodeIndexEntry(const IndexEntry& e, bytes::Writer& w);
IndexEntry DecodeIndexEntry(bytes::Reader& r);

void EncodeLastRead(const LastReadRecord& l, bytes::Writer& w);
LastReadRecord DecodeLastRead(bytes::Reader& r);

}  // namespace jam
