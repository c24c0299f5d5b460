#pragma once
// Byte layout of a Squish message base: three files named by the area path
// plus ".sqd" (data), ".sqi" (index) and ".sql" (lastread). All numbers are
// little-endian.
//
// .sqd  base header, HeaderLen bytes (256; we read and write its first 256
//       bytes and leave any further ones alone):
//         0  u16 HeaderLen        256
//         2  u16 Reserved1
//         4  u32 NumMsg           messages in the base
//         8  u32 HighMsg          = NumMsg
//        12  u32 SkipMsg          oldest messages spared when trimming
//        16  u32 HighWater
//        20  u32 NextUid          unique identifier of the next message
//        24  80 bytes BaseName    zero-terminated
//       104  u32 BeginFrame, 108 u32 LastFrame      the message chain
//       112  u32 FreeFrame, 116 u32 LastFreeFrame   the free chain
//       120  u32 EndFrame         end of the used file
//       124  u32 MaxMsg           0: no limit
//       128  u16 KeepDays
//       130  u16 FrameHeaderSize  28
//       132  124 reserved bytes, kept as found
//       then frames, each a 28-byte frame header followed by FrameLength
//       bytes:
//         0  u32 Id               0xAFAE4453
//         4  u32 NextFrame, 8 u32 PrevFrame   offsets in the same chain, 0 none
//        12  u32 FrameLength      bytes behind the frame header
//        16  u32 MsgLength        238 + control information + text
//        20  u32 ControlLength    control information in front of the text
//        24  u16 FrameType        0 message, 1 free
//        26  u16 Reserved
//       a message frame holds the 238-byte message header, then the control
//       information and the text:
//         0  u32 Attr
//         4  36 bytes From, 40 36 bytes To, 76 72 bytes Subject (zero-terminated)
//       148  Orig, 156 Dest       u16 zone, net, node, point each
//       164  DateWritten, 168 DateArrived   u16 date, u16 time (DOS packed)
//       172  i16 UtcOffset
//       174  u32 ReplyTo
//       178  9 × u32 Replies
//       214  u32 Uid
//       218  20 bytes FtsDate     "DD NNN YY  HH:MM:SS" and a 0 byte
// .sqi  per message 12 bytes: u32 FrameOffset, u32 Uid, u32 NameHash (of
//       the addressee).
// .sql  per user a u32: the unique identifier last read; user n at 4·n.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_codec.h"
#include "shared/msgbase/msg_header.h"
#include "support/znlib/nodeaddr.h"

namespace squish {

inline constexpr size_t kBaseHeaderSize = 256;
// The longest base header a file may declare; we read the first 256 bytes of
// it and skip the rest.
inline constexpr uint16_t kMaxHeaderLen = 356;
inline constexpr size_t kFrameHeaderSize = 28;
inline constexpr size_t kMsgHeaderSize = 238;
inline constexpr size_t kIndexEntrySize = 12;
inline constexpr size_t kLastReadSize = 4;
inline constexpr uint32_t kFrameId = 0xAFAE4453;
inline constexpr uint16_t kFrameMessage = 0;
inline constexpr uint16_t kFrameFree = 1;
inline constexpr size_t kBaseNameSize = 80;
inline constexpr size_t kNameSize = 36;
inline constexpr size_t kSubjectSize = 72;
inline constexpr size_t kReplyCount = 9;
inline constexpr size_t kFtsDateSize = 20;

// Squish attribute bits with a counterpart among our attributes.
namespace Attr {
inline constexpr uint32_t Private = 0x1;
inline constexpr uint32_t Crash = 0x2;
inline constexpr uint32_t Read = 0x4;
inline constexpr uint32_t Sent = 0x8;
inline constexpr uint32_t FileAttach = 0x10;
inline constexpr uint32_t InTransit = 0x20;
inline constexpr uint32_t Orphan = 0x40;
inline constexpr uint32_t KillSent = 0x80;
inline constexpr uint32_t Local = 0x100;
inline constexpr uint32_t Hold = 0x200;
inline constexpr uint32_t FileRequest = 0x800;
inline constexpr uint32_t ReceiptReq = 0x1000;
inline constexpr uint32_t ConfirmReq = 0x2000;
inline constexpr uint32_t AuditReq = 0x4000;
inline constexpr uint32_t Scanned = 0x10000;
// Every bit the mapping knows; the others are kept as they are found.
inline constexpr uint32_t Mapped = 0x13BFF;
}  // namespace Attr

struct BaseHeader {
  uint16_t HeaderLen = kBaseHeaderSize;
  uint16_t Reserved1 = 0;
  uint32_t NumMsg = 0;
  uint32_t HighMsg = 0;
  uint32_t SkipMsg = 0;
  uint32_t HighWater = 0;
  uint32_t NextUid = 1;
  std::string BaseName;  // at most 79 characters
  uint32_t BeginFrame = 0;
  uint32_t LastFrame = 0;
  uint32_t FreeFrame = 0;
  uint32_t LastFreeFrame = 0;
  uint32_t EndFrame = kBaseHeaderSize;
  uint32_t MaxMsg = 0;
  uint16_t KeepDays = 0;
  uint16_t FrameHeaderSize = kFrameHeaderSize;
  std::array<uint8_t, 124> Reserved2{};
};

struct FrameHeader {
  uint32_t Id = kFrameId;
  uint32_t NextFrame = 0;
  uint32_t PrevFrame = 0;
  uint32_t FrameLength = 0;
  uint32_t MsgLength = 0;
  uint32_t ControlLength = 0;
  uint16_t FrameType = kFrameMessage;
  uint16_t Reserved = 0;
};

struct MsgHeader {
  uint32_t Attr = 0;
  std::string From, To, Subject;  // at most 35, 35 and 71 characters
  TNodeAddr Orig{}, Dest{};
  uint16_t WrittenDate = 0, WrittenTime = 0;
  uint16_t ArrivedDate = 0, ArrivedTime = 0;
  int16_t UtcOffset = 0;
  uint32_t ReplyTo = 0;
  std::array<uint32_t, kReplyCount> Replies{};
  uint32_t Uid = 0;
  std::array<uint8_t, kFtsDateSize> FtsDate{};
};

struct IndexEntry {
  uint32_t FrameOffset = 0;
  uint32_t Uid = 0;
  uint32_t NameHash = 0;
};

// Each decoder reads exactly its record's size; a short record leaves
// `r.ok()` false.
void EncodeBaseHeader(const BaseHeader& h, bytes::Writer& w);
void DecodeBaseHeader(bytes::Reader& r, BaseHeader& h);
void EncodeFrameHeader(const FrameHeader& f, bytes::Writer& w);
void DecodeFrameHeader(bytes::Reader& r, FrameHeader& f);
void EncodeMsgHeader(const MsgHeader& m, bytes::Writer& w);
void DecodeMsgHeader(bytes::Reader& r, MsgHeader& m);
void EncodeIndexEntry(const IndexEntry& e, bytes::Writer& w);
// The records of count entries from first on, as the index file holds them;
// a whole index is written with one fill instead of field by field.
void EncodeIndexEntries(const IndexEntry* first, size_t count, bytes::Writer& w);
IndexEntry DecodeIndexEntry(bytes::Reader& r);

// The control information Squish keeps in front of a message's text, as
// other Squish programs write and read it: the control lines at the start
// of `text`, run together each with its 0x01 (their line ends dropped) and
// closed by a 0 byte; empty when the text starts with none. `bodyAt` is
// where the text behind them starts.
std::string ControlInfoOf(std::string_view text, size_t& bodyAt);

// Offsets in the 238-byte message header of the fields a stored copy
// changes.
inline constexpr size_t kReplyToAt = 174;
inline constexpr size_t kUidAt = 214;

// Hash of a name for the index: case-insensitive, 31 bits.
uint32_t SquishHash(std::string_view name);

// Our attributes and the Squish bits, both ways (Scanned included; Sent is
// independent of it).
uint32_t AttrToSquish(TMsgAttr attr);
TMsgAttr AttrFromSquish(uint32_t squishAttr);

}  // namespace squish
