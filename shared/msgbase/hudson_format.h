#pragma once
// Byte layout of a Hudson message base: the boards 1 to 200 of one directory
// share five files, and readers keep their places in a sixth. All numbers
// are little-endian; a string of N is a length byte and N bytes.
//
// MSGINFO.BBS   one record of 406 bytes:
//                 0 u16 LowMsg, 2 u16 HighMsg, 4 u16 TotalMsgs,
//                 6 200 × u16 messages per board (board b at 6 + 2·(b-1))
// MSGIDX.BBS    per message 3 bytes: u16 MsgNum (0xFFFF deleted), u8 Board
// MSGTOIDX.BBS  per message 36 bytes: the addressee, string of 35
// MSGHDR.BBS    per message 187 bytes:
//                 0 u16 MsgNum, 2 u16 PrevReply, 4 u16 NextReply,
//                 6 u16 TimesRead, 8 u16 StartBlock, 10 u16 NumBlocks,
//                12 u16 DestNet, 14 u16 DestNode, 16 u16 OrigNet, 18 u16 OrigNode,
//                20 u8 DestZone, 21 u8 OrigZone, 22 u16 Cost,
//                24 u8 MsgAttr, 25 u8 NetAttr, 26 u8 Board,
//                27 PostTime (string of 5, "HH:MM"), 33 PostDate (string of 8,
//                "MM-DD-YY"), 42 WhoTo (35), 78 WhoFrom (35), 114 Subject (72)
// MSGTXT.BBS    256-byte blocks, each a string of 255
// LASTREAD.BBS  per user 400 bytes: 200 × u16, the message last read on each
//               board (board b at 2·(b-1))
// The records of MSGIDX, MSGTOIDX and MSGHDR run in parallel: record i of
// each belongs to the same message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "shared/msgbase/msg_header.h"

namespace hudson {

inline constexpr size_t kInfoSize = 406;
inline constexpr size_t kIdxSize = 3;
inline constexpr size_t kToIdxSize = 36;
inline constexpr size_t kHdrSize = 187;
inline constexpr size_t kTxtSize = 256;
inline constexpr size_t kBlockText = 255;
inline constexpr size_t kLastReadSize = 400;
inline constexpr uint16_t kBoards = 200;
inline constexpr uint16_t kDeletedNum = 0xFFFF;

// Message attribute bits.
namespace MsgBit {
inline constexpr uint8_t Deleted = 0x1;
inline constexpr uint8_t UnmovedNet = 0x2;
inline constexpr uint8_t Netmail = 0x4;
inline constexpr uint8_t Private = 0x8;
inline constexpr uint8_t Received = 0x10;
inline constexpr uint8_t UnmovedEcho = 0x20;
inline constexpr uint8_t Local = 0x40;
}  // namespace MsgBit

// Network attribute bits.
namespace NetBit {
inline constexpr uint8_t KillSent = 0x1;
inline constexpr uint8_t Sent = 0x2;
inline constexpr uint8_t FileAttach = 0x4;
inline constexpr uint8_t Crash = 0x8;
inline constexpr uint8_t ReceiptReq = 0x10;
inline constexpr uint8_t AuditReq = 0x20;
inline constexpr uint8_t ReturnReceipt = 0x40;
inline constexpr uint8_t FileRequest = 0x80;
}  // namespace NetBit

struct InfoRecord {
  uint16_t LowMsg = 1;
  uint16_t HighMsg = 0;
  uint16_t TotalMsgs = 0;
  std::array<uint16_t, kBoards> BoardMsgs{};  // board b at b - 1
};

struct IdxRecord {
  uint16_t MsgNum = 0;
  uint8_t Board = 0;
};

struct HdrRecord {
  uint16_t MsgNum = 0;
  uint16_t PrevReply = 0;
  uint16_t NextReply = 0;
  uint16_t TimesRead = 0;
  uint16_t StartBlock = 0;
  uint16_t NumBlocks = 0;
  uint16_t DestNet = 0, DestNode = 0, OrigNet = 0, OrigNode = 0;
  uint8_t DestZone = 0, OrigZone = 0;
  uint16_t Cost = 0;
  uint8_t MsgAttr = 0;
  uint8_t NetAttr = 0;
  uint8_t Board = 0;
  std::string PostTime, PostDate, WhoTo, WhoFrom, Subject;
};

void EncodeInfo(const InfoRecord& info, bytes::Writer& w);
void DecodeInfo(bytes::Reader& r, InfoRecord& info);
void EncodeIdx(const IdxRecord& idx, bytes::Writer& w);
IdxRecord DecodeIdx(bytes::Reader& r);
void EncodeHdr(const HdrRecord& hdr, bytes::Writer& w);
void DecodeHdr(bytes::Reader& r, HdrRecord& hdr);

// The message attribute byte alone (Local, Private, Received, Deleted and
// the unmoved bits), which the Ezycom format stores the same way. Writing
// needs the kind: a message not yet exported is marked unmoved for its kind.
// Reading gives Scanned exactly when neither unmoved bit is set.
uint8_t MsgAttrToByte(TMsgAttr attr, uint8_t kind);
TMsgAttr MsgAttrFromByte(uint8_t msgAttr);

// The attribute bytes of a message header and ours, both ways.
void AttrToHudson(TMsgAttr attr, uint8_t kind, uint8_t& msgAttr, uint8_t& netAttr);
TMsgAttr AttrFromHudson(uint8_t msgAttr, uint8_t netAttr);
uint8_t KindFromHudson(uint8_t msgAttr);

// "MM-DD-YY" and "HH:MM"; two-digit years before 80 belong to 2000 and on.
void FormatPostDate(const zndate::TDateTime16& dt, std::string& date, std::string& time);
zndate::TDateTime16 ParsePostDate(const std::string& date, const std::string& time);

}  // namespace hudson
