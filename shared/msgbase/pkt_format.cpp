/*
 * Converts the packet header and the packed message header between their little-endian byte
 * layouts and plain field structs, and maps packet attribute bits to message attribute bits and
 * back. Fields are read and written strictly one after another, so the order of the calls in each
 * Encode and Decode is what places every field at its offset. Decode followed by Encode gives back
 * the same bytes.
 */
#include "shared/msgbase/pkt_format.h"

#include "platform/byte_codec.h"
#include "shared/msgbase/msg_header.h"

#include <algorithm>

namespace {

// The array starts zeroed, so any byte the copy does not reach stays 0.
template <size_t N>
std::array<uint8_t, N> ReadBytes(bytes::Reader& r) {
  std::array<uint8_t, N> out{};
  std::string s = r.raw(N);
  std::copy(s.begin(), s.end(), out.begin());
  return out;
}

template <size_t N>
void WriteBytes(bytes::Writer& w, const std::array<uint8_t, N>& a) {
  w.raw(a.data(), a.size());
}

// Copies at most N bytes: a longer vector is cut and a shorter one leaves zeros at the end.
template <size_t N>
std::array<uint8_t, N> ToArray(const std::vector<uint8_t>& v) {
  std::array<uint8_t, N> out{};
  std::copy_n(v.begin(), std::min(N, v.size()), out.begin());
  return out;
}

// One row of the table: a bit of the packet attribute word and the MsgAttr bit with the same
// meaning.
struct AttrPair {
  uint16_t pkt;
  TMsgAttr msg;
};

// Packet bit and MsgAttr bit of the same meaning.
constexpr AttrPair kAttrPairs[] = {
    {0x0001, MsgAttr::Private},  {0x0002, MsgAttr::Crash},       {0x0004, MsgAttr::Read},
    {0x0008, MsgAttr::Sent},     {0x0010, MsgAttr::FileAttach},  {0x0020, MsgAttr::InTransit},
    {0x0040, MsgAttr::Orphan},   {0x0080, MsgAttr::KillSent},    {0x0100, MsgAttr::Local},
    {0x0200, MsgAttr::Hold},     {0x0800, MsgAttr::FileRequest}, {0x1000, MsgAttr::ReceiptReq},
};
// Also turned into Scanned on read, so a message that came in as sent is not exported again.
constexpr uint16_t kPktSent = 0x0008;

}  // namespace

// Each table bit set in pktAttr sets its MsgAttr bit, and bits not in the table are dropped. For
// example, 0x0108 gives Local, Sent and Scanned.
uint32_t pkt::AttrToMsgAttr(uint16_t pktAttr) {
  uint32_t attr = 0;
  for (const AttrPair& p : kAttrPairs) {
    if (pktAttr & p.pkt) attr |= p.msg;
  }
  if (pktAttr & kPktSent) attr |= MsgAttr::Scanned;
  return attr;
}

// Scanned has no row in the table, so it is never written. A message read as Sent comes back as
// 0x0008 alone.
uint16_t pkt::MsgAttrToAttr(uint32_t msgAttr) {
  uint16_t attr = 0;
  for (const AttrPair& p : kAttrPairs) {
    if (msgAttr & p.msg) attr |= p.pkt;
  }
  return attr;
}

// The writes total 24+2+8+8+2+10+4 = 58 bytes. This must equal kHeaderSize, or ToArray cuts the
// result or pads it with zeros.
pkt::HeaderBytes TPktHeader::Encode() const {
  bytes::Writer w(pkt::kHeaderSize);
  w.u16(OrigNode);
  w.u16(DestNode);
  w.u16(Year);
  w.u16(Month);
  w.u16(Day);
  w.u16(Hour);
  w.u16(Min);
  w.u16(Sec);
  w.u16(Baud);
  w.u16(PktType);
  w.u16(OrigNet);
  w.u16(DestNet);
  w.u8(ProductCodeLow);
  w.u8(RevisionMajor);
  WriteBytes(w, Password);
  w.u16(QOrigZone);
  w.u16(QDestZone);
  w.u16(AuxNet);
  w.u16(CapWordCopy);
  w.u8(ProductCodeHigh);
  w.u8(RevisionMinor);
  w.u16(CapWord);
  w.u16(OrigZone);
  w.u16(DestZone);
  w.u16(OrigPoint);
  w.u16(DestPoint);
  WriteBytes(w, ProductData);
  return ToArray<pkt::kHeaderSize>(w.data());
}

// Reads in exactly Encode's order, which is what lets any 58 bytes come back unchanged after
// Decode and Encode.
TPktHeader TPktHeader::Decode(const pkt::HeaderBytes& bytes) {
  bytes::Reader r(bytes.data(), bytes.size());
  TPktHeader h;
  h.OrigNode = r.u16();
  h.DestNode = r.u16();
  h.Year = r.u16();
  h.Month = r.u16();
  h.Day = r.u16();
  h.Hour = r.u16();
  h.Min = r.u16();
  h.Sec = r.u16();
  h.Baud = r.u16();
  h.PktType = r.u16();
  h.OrigNet = r.u16();
  h.DestNet = r.u16();
  h.ProductCodeLow = r.u8();
  h.RevisionMajor = r.u8();
  h.Password = ReadBytes<pkt::kPasswordSize>(r);
  h.QOrigZone = r.u16();
  h.QDestZone = r.u16();
  h.AuxNet = r.u16();
  h.CapWordCopy = r.u16();
  h.ProductCodeHigh = r.u8();
  h.RevisionMinor = r.u8();
  h.CapWord = r.u16();
  h.OrigZone = r.u16();
  h.DestZone = r.u16();
  h.OrigPoint = r.u16();
  h.DestPoint = r.u16();
  h.ProductData = ReadBytes<pkt::kProductDataSize>(r);
  return h;
}

// Seven words go in low byte first (14 bytes), then the 20 date bytes at offset 14.
pkt::PackedHeaderBytes TPackedMsgHeader::Encode() const {
  // Encoded for every message a packet gets: straight into the array.
  static_assert(pkt::kPackedHeaderSize == 7 * 2 + pkt::kDateFieldSize);
  pkt::PackedHeaderBytes out{};
  size_t at = 0;
  // The order must match the u16 reads in Decode.
  for (uint16_t v : {MsgType, OrigNode, DestNode, OrigNet, DestNet, Attr, Cost}) {
    out[at++] = static_cast<uint8_t>(v & 0xFF);
    out[at++] = static_cast<uint8_t>(v >> 8);
  }
  std::copy(DateTime.begin(), DateTime.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

TPackedMsgHeader TPackedMsgHeader::Decode(const pkt::PackedHeaderBytes& bytes) {
  bytes::Reader r(bytes.data(), bytes.size());
  TPackedMsgHeader h;
  h.MsgType = r.u16();
  h.OrigNode = r.u16();
  h.DestNode = r.u16();
  h.OrigNet = r.u16();
  h.DestNet = r.u16();
  h.Attr = r.u16();
  h.Cost = r.u16();
  h.DateTime = ReadBytes<pkt::kDateFieldSize>(r);
  return h;
}
