/*
 * Converts Ezycom message headers between the in-memory record and their byte form, and derives a
 * board's directory, file names, last-read word offset and addressee key. EncodeHdr and DecodeHdr
 * visit the fields in the same order, so a change to one must be mirrored in the other.
 * AttrToEzycom and AttrFromEzycom share kNetBits, so a network bit maps the same way in both
 * directions, while the message attribute byte is left to the Hudson conversion.
 */
#include "shared/msgbase/ezycom_format.h"

#include <cstdio>

#include "shared/msgbase/hudson_format.h"
#include "support/znlib/crc32.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/znstring.h"

namespace ezycom {

namespace {

struct NetBitPair {
  uint8_t bit;
  TMsgAttr ours;
};

// Each entry pairs an Ezycom network bit with our attribute; both conversions loop over it, so a
// new pair works both ways.
constexpr NetBitPair kNetBits[] = {
    {NetBit::KillSent, MsgAttr::KillSent},       {NetBit::Sent, MsgAttr::Sent},
    {NetBit::FileAttach, MsgAttr::FileAttach},   {NetBit::Crash, MsgAttr::Crash},
    {NetBit::FileRequest, MsgAttr::FileRequest}, {NetBit::ReceiptReq, MsgAttr::ReceiptReq},
    {NetBit::ConfirmReq, MsgAttr::ConfirmReq},
};

std::string BoardDigits(uint16_t board) {
  char digits[8];
  // "%05u" zero-pads to five digits, so board 250 gives "00250". Any uint16_t has at most five
  // digits, which fits the 8-byte buffer with its NUL.
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(board));
  return digits;
}

}  // namespace

void EncodeHdr(const HdrRecord& h, bytes::Writer& w) {
  w.u16(h.ReplyTo);
  w.u16(h.SeeAlso);
  w.i32(h.TextStart);
  w.u32(h.TextLength);
  WriteNodeAddr(w, h.Dest);
  WriteNodeAddr(w, h.Orig);
  w.u16(h.Cost);
  w.u8(h.MsgAttr);
  w.u8(h.NetAttr);
  w.u8(h.ExtraAttr);
  w.u32(h.DateWritten);
  w.u32(h.DateReceived);
  w.pstring(h.WhoTo, kMaxName);
  w.pstring(h.WhoFrom, kMaxName);
  w.pstring(h.Subject, kMaxSubject);
}

void DecodeHdr(bytes::Reader& r, HdrRecord& h) {
  h.ReplyTo = r.u16();
  h.SeeAlso = r.u16();
  h.TextStart = r.i32();
  h.TextLength = r.u32();
  h.Dest = ReadNodeAddr(r);
  h.Orig = ReadNodeAddr(r);
  h.Cost = r.u16();
  h.MsgAttr = r.u8();
  h.NetAttr = r.u8();
  h.ExtraAttr = r.u8();
  h.DateWritten = r.u32();
  h.DateReceived = r.u32();
  h.WhoTo = r.pstring(kMaxName);
  h.WhoFrom = r.pstring(kMaxName);
  h.Subject = r.pstring(kMaxSubject);
}

void AttrToEzycom(TMsgAttr attr, uint8_t kind, uint8_t& msgAttr, uint8_t& netAttr) {
  msgAttr = hudson::MsgAttrToByte(attr, kind);
  netAttr = 0;
  // Non-netmail kinds keep a zero network byte. Reading back applies the network bits whatever the
  // kind.
  if (kind != MsgType::Netmail) return;
  for (const NetBitPair& p : kNetBits) {
    if (attr & p.ours) netAttr |= p.bit;
  }
}

TMsgAttr AttrFromEzycom(uint8_t msgAttr, uint8_t netAttr) {
  TMsgAttr attr = hudson::MsgAttrFromByte(msgAttr);
  for (const NetBitPair& p : kNetBits) {
    if (netAttr & p.bit) attr |= p.ours;
  }
  return attr;
}

std::string BoardDirectory(uint16_t board) {
  // Boards are grouped by hundreds: 100 gives 99/100+1 = 1, 101 gives 2 and 250 gives 3. Board 0
  // is placed like board 1.
  const unsigned group = board == 0 ? 1 : (board - 1u) / 100 + 1;
  return "AREA" + std::to_string(group) + "/";
}

std::string HeaderFileName(uint16_t board) { return "MH" + BoardDigits(board) + ".BBS"; }
std::string TextFileName(uint16_t board) { return "MT" + BoardDigits(board) + ".BBS"; }

size_t LastReadWordOffset(uint16_t board) {
  const size_t b = board == 0 ? 0 : board - 1u;
  // Each group of 16 boards takes 17 words with the flags word first. Board 1 gives 2·(0+0+1) =
  // byte 2. Board 17 gives b = 16 and 2·(16+1+1) = 36, which skips group 2's flags word.
  return 2 * (b + b / kBoardsPerGroup + 1);
}

uint32_t AddresseeCrc(const std::string& toName) {
  const std::string upper = znstring::STUPCASE(toName);
  // The name is upper-cased first, so the key does not depend on case. The start value -1 is the
  // 0xFFFFFFFF start named in the layout.
  return static_cast<uint32_t>(
      crc32::JCRC32(upper.data(), static_cast<uint16_t>(upper.size()), -1));
}

}  // namespace ezycom
