#pragma once
// Byte layout of a mail packet (type 2 with the type-2+ extension).
//
// A packet file is a 58-byte header, then packed messages one after another,
// then a terminator of two zero bytes. Numbers are little-endian 16-bit words.
//
// Packet header, 58 bytes:
//   0 origin node        2 destination node    4 year (4 digits)
//   6 month (0 = Jan)    8 day                10 hour  12 minute  14 second
//  16 baud              18 packet type (2)    20 origin net  22 destination net
//  24 product code low byte                   25 revision major
//  26 password, 8 bytes, NUL-padded (no NUL when it is 8 characters long)
//  34 origin zone       36 destination zone   38 auxiliary net
//  40 capability word, byte-swapped copy (0x0100 for type 2+)
//  42 product code high byte                  43 revision minor
//  44 capability word (1 for type 2+)
//  46 origin zone       48 destination zone   50 origin point  52 destination point
//  54 product data, 4 bytes
//
// Packed message header, 34 bytes, followed by three zero-terminated strings
// (addressee up to 36 bytes, sender up to 36, subject up to 72 with their
// NULs) and the zero-terminated message text:
//   0 message type (2)   2 origin node   4 destination node   6 origin net
//   8 destination net   10 attribute word  12 cost
//  14 date and time "DD NNN YY  HH:II:SS" and a NUL, 20 bytes
#include <array>
#include <cstddef>
#include <cstdint>

namespace pkt {

inline constexpr size_t kHeaderSize = 58;
inline constexpr size_t kPackedHeaderSize = 34;
inline constexpr size_t kPasswordSize = 8;
inline constexpr size_t kDateFieldSize = 20;
inline constexpr size_t kProductDataSize = 4;
inline constexpr uint16_t kPacketType = 2;
inline constexpr uint16_t kPackedMsgType = 2;
// Field widths of the strings behind a packed header, NUL included.
inline constexpr size_t kNameFieldSize = 36;
inline constexpr size_t kSubjectFieldSize = 72;

using HeaderBytes = std::array<uint8_t, kHeaderSize>;
using PackedHeaderBytes = std::array<uint8_t, kPackedHeaderSize>;

}  // namespace pkt

// The 58-byte packet header, field by field. Encoding a decoded header gives
// back the same bytes, so a header read from a peer can be rewritten as is.
struct TPktHeader {
  uint16_t OrigNode = 0;
  uint16_t DestNode = 0;
  uint16_t Year = 0;
  uint16_t Month = 0;  // 0 = January
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Min = 0;
  uint16_t Sec = 0;
  uint16_t Baud = 0;
  uint16_t PktType = 0;
  uint16_t OrigNet = 0;
  uint16_t DestNet = 0;
  uint8_t ProductCodeLow = 0;
  uint8_t RevisionMajor = 0;
  std::array<uint8_t, pkt::kPasswordSize> Password{};
  uint16_t QOrigZone = 0;  // zones of the plain type-2 part
  uint16_t QDestZone = 0;
  uint16_t AuxNet = 0;
  uint16_t CapWordCopy = 0;
  uint8_t ProductCodeHigh = 0;
  uint8_t RevisionMinor = 0;
  uint16_t CapWord = 0;
  uint16_t OrigZone = 0;
  uint16_t DestZone = 0;
  uint16_t OrigPoint = 0;
  uint16_t DestPoint = 0;
  std::array<uint8_t, pkt::kProductDataSize> ProductData{};

  pkt::HeaderBytes Encode() const;
  static TPktHeader Decode(const pkt::HeaderBytes& bytes);
};

// The 34-byte header of one packed message.
struct TPackedMsgHeader {
  uint16_t MsgType = 0;
  uint16_t OrigNode = 0;
  uint16_t DestNode = 0;
  uint16_t OrigNet = 0;
  uint16_t DestNet = 0;
  uint16_t Attr = 0;
  uint16_t Cost = 0;
  std::array<uint8_t, pkt::kDateFieldSize> DateTime{};

  pkt::PackedHeaderBytes Encode() const;
  static TPackedMsgHeader Decode(const pkt::PackedHeaderBytes& bytes);
};

namespace pkt {
// The attribute word of a packed message and the MsgAttr bits of a message.
// Bits without a counterpart are dropped both ways; a packet's Sent bit also
// marks the message as Scanned, so it is not exported again.
uint32_t AttrToMsgAttr(uint16_t pktAttr);
uint16_t MsgAttrToAttr(uint32_t msgAttr);
}  // namespace pkt
