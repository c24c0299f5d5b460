#pragma once
// Byte layout of an Ezycom message base. Each board b (1 to 1536) keeps a
// header file and a text file in a subdirectory of the base directory; a few
// files in the base directory are shared by all boards. All numbers are
// little-endian; a string of N is a length byte and N bytes.
//
// AREA<(b-1) div 100 + 1>/MH<b, 5 digits>.BBS   per message 186 bytes:
//     0 u16 ReplyTo, 2 u16 SeeAlso, 4 i32 TextStart (byte offset in MT),
//     8 u32 TextLength, 12 destination zone, net, node, point (u16 each),
//    20 origin zone, net, node, point, 28 u16 Cost, 30 u8 MsgAttr,
//    31 u8 NetAttr, 32 u8 ExtraAttr, 33 u32 DateWritten, 37 u32 DateReceived
//       (both packed as DOS file times), 41 WhoTo (35), 77 WhoFrom (35),
//   113 Subject (72). Message n is record n - 1.
// AREA.../MT<b, 5 digits>.BBS   the texts back to back, each ended by a 0 byte.
// MsgFast.Bbs    per message 8 bytes: u32 CRC-32 of the upper-cased addressee
//                (start 0xFFFFFFFF, no final inversion), u16 board, u16 number
// MsgExprt.Bbs   1536 bytes, board b at b - 1: 1 = board has mail to export
// MsgReply.Bbs   1536 bytes, board b at b - 1: 1 = board has new mail
// MsgCount.Bbs   1536 × u16, board b at 2·(b-1): messages written
// LastComb.Bbs   per user 96 groups of 17 words, one group per 16 boards: a
//                flags word, then 16 words holding the last-read number + 1
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "shared/msgbase/msg_header.h"

namespace ezycom {

inline constexpr size_t kHdrSize = 186;
inline constexpr size_t kFastSize = 8;
inline constexpr uint16_t kBoards = 1536;
inline constexpr size_t kExportSize = kBoards;
inline constexpr size_t kReplySize = kBoards;
inline constexpr size_t kCountSize = 2 * kBoards;
inline constexpr size_t kBoardsPerGroup = 16;
inline constexpr size_t kLastReadRecordSize = 2 * (kBoards / kBoardsPerGroup) * (kBoardsPerGroup + 1);
inline constexpr size_t kMaxName = 35;
inline constexpr size_t kMaxSubject = 72;

// Network attribute bits (the message attribute byte is that of Hudson).
namespace NetBit {
inline constexpr uint8_t KillSent = 0x1;
inline constexpr uint8_t Sent = 0x2;
inline constexpr uint8_t FileAttach = 0x4;
inline constexpr uint8_t Crash = 0x8;
inline constexpr uint8_t FileRequest = 0x10;
inline constexpr uint8_t ReceiptReq = 0x20;
inline constexpr uint8_t ConfirmReq = 0x80;
}  // namespace NetBit

struct HdrRecord {
  uint16_t ReplyTo = 0;
  uint16_t SeeAlso = 0;
  int32_t TextStart = 0;
  uint32_t TextLength = 0;
  TNodeAddr Dest{};
  TNodeAddr Orig{};
  uint16_t Cost = 0;
  uint8_t MsgAttr = 0;
  uint8_t NetAttr = 0;
  uint8_t ExtraAttr = 0;
  uint32_t DateWritten = 0;
  uint32_t DateReceived = 0;
  std::string WhoTo, WhoFrom, Subject;
};

void EncodeHdr(const HdrRecord& hdr, bytes::Writer& w);
void DecodeHdr(bytes::Reader& r, HdrRecord& hdr);

// Both attribute bytes from ours. The network byte is kept for netmail only.
void AttrToEzycom(TMsgAttr attr, uint8_t kind, uint8_t& msgAttr, uint8_t& netAttr);
TMsgAttr AttrFromEzycom(uint8_t msgAttr, uint8_t netAttr);

// "AREA3/" for board 250: the subdirectory of the base directory.
std::string BoardDirectory(uint16_t board);
// "MH00250.BBS" and "MT00250.BBS".
std::string HeaderFileName(uint16_t board);
std::string TextFileName(uint16_t board);
// Byte offset of board b's word in one user's LastComb.Bbs record.
size_t LastReadWordOffset(uint16_t board);
// The MsgFast.Bbs key of an addressee.
uint32_t AddresseeCrc(const std::string& toName);

}  // namespace ezycom
