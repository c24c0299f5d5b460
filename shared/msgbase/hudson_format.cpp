/*
 * Converts the records of a Hudson base between structs and bytes, and the attribute bytes and
 * post date strings between the Hudson form and ours. Each Encode and Decode pair walks the same
 * fields in the same order through bytes::Writer and bytes::Reader, so a change to one must be
 * made to the other, or every later offset shifts. Attributes are mapped through two tables of bit
 * pairs; the unmoved and Netmail bits are handled outside the tables, depending on the message
 * kind and Scanned.
 */
#include "shared/msgbase/hudson_format.h"

#include "support/znlib/datetext.h"

namespace hudson {

namespace {

// One Hudson bit together with the attribute of ours it stands for.
struct BitPair {
  uint8_t bit;
  TMsgAttr ours;
};

// Neither unmoved bit nor the Netmail bit is listed; MsgAttrToByte and AttrToHudson set them from
// the kind and Scanned.
constexpr BitPair kMsgBits[] = {
    {MsgBit::Local, MsgAttr::Local},
    {MsgBit::Private, MsgAttr::Private},
    {MsgBit::Received, MsgAttr::Read},
    {MsgBit::Deleted, MsgAttr::Deleted},
};

// AuditReq has no pair, so reading it adds nothing and it is never written.
constexpr BitPair kNetBits[] = {
    {NetBit::Sent, MsgAttr::Sent},
    {NetBit::KillSent, MsgAttr::KillSent},
    {NetBit::Crash, MsgAttr::Crash},
    {NetBit::FileRequest, MsgAttr::FileRequest},
    {NetBit::FileAttach, MsgAttr::FileAttach},
    {NetBit::ReceiptReq, MsgAttr::ReceiptReq},
    {NetBit::ReturnReceipt, MsgAttr::ConfirmReq},
};

// Two digits at pos of s; a character that is not a digit counts as 0.
uint16_t TwoDigits(const std::string& s, size_t pos) {
  // Example: "x5" gives 0 × 10 = 0, then 0 × 10 + 5 = 5; a position past the end of s also counts
  // as 0, so "" gives 0.
  uint16_t v = 0;
  for (size_t i = pos; i < pos + 2; ++i) {
    v = static_cast<uint16_t>(v * 10);
    if (i < s.size() && s[i] >= '0' && s[i] <= '9') v = static_cast<uint16_t>(v + (s[i] - '0'));
  }
  return v;
}

}  // namespace

void EncodeInfo(const InfoRecord& info, bytes::Writer& w) {
  w.u16(info.LowMsg);
  w.u16(info.HighMsg);
  w.u16(info.TotalMsgs);
  // 3 × 2 + 200 × 2 = 406 bytes, the size of the info record.
  for (uint16_t n : info.BoardMsgs) w.u16(n);
}

void DecodeInfo(bytes::Reader& r, InfoRecord& info) {
  info.LowMsg = r.u16();
  info.HighMsg = r.u16();
  info.TotalMsgs = r.u16();
  for (uint16_t& n : info.BoardMsgs) n = r.u16();
}

void EncodeIdx(const IdxRecord& idx, bytes::Writer& w) {
  w.u16(idx.MsgNum);
  w.u8(idx.Board);
}

IdxRecord DecodeIdx(bytes::Reader& r) {
  IdxRecord idx;
  idx.MsgNum = r.u16();
  idx.Board = r.u8();
  return idx;
}

// Widths add up to 187: 20 bytes of u16 fields, then zones, cost, attribute bytes and board up to
// 27, then each string of N takes N + 1 bytes (6, 9, 36, 36, 73).
void EncodeHdr(const HdrRecord& h, bytes::Writer& w) {
  w.u16(h.MsgNum);
  w.u16(h.PrevReply);
  w.u16(h.NextReply);
  w.u16(h.TimesRead);
  w.u16(h.StartBlock);
  w.u16(h.NumBlocks);
  w.u16(h.DestNet);
  w.u16(h.DestNode);
  w.u16(h.OrigNet);
  w.u16(h.OrigNode);
  w.u8(h.DestZone);
  w.u8(h.OrigZone);
  w.u16(h.Cost);
  w.u8(h.MsgAttr);
  w.u8(h.NetAttr);
  w.u8(h.Board);
  w.pstring(h.PostTime, 5);
  w.pstring(h.PostDate, 8);
  w.pstring(h.WhoTo, 35);
  w.pstring(h.WhoFrom, 35);
  w.pstring(h.Subject, 72);
}

void DecodeHdr(bytes::Reader& r, HdrRecord& h) {
  h.MsgNum = r.u16();
  h.PrevReply = r.u16();
  h.NextReply = r.u16();
  h.TimesRead = r.u16();
  h.StartBlock = r.u16();
  h.NumBlocks = r.u16();
  h.DestNet = r.u16();
  h.DestNode = r.u16();
  h.OrigNet = r.u16();
  h.OrigNode = r.u16();
  h.DestZone = r.u8();
  h.OrigZone = r.u8();
  h.Cost = r.u16();
  h.MsgAttr = r.u8();
  h.NetAttr = r.u8();
  h.Board = r.u8();
  h.PostTime = r.pstring(5);
  h.PostDate = r.pstring(8);
  h.WhoTo = r.pstring(35);
  h.WhoFrom = r.pstring(35);
  h.Subject = r.pstring(72);
}

uint8_t MsgAttrToByte(TMsgAttr attr, uint8_t kind) {
  uint8_t msgAttr = 0;
  for (const BitPair& p : kMsgBits) {
    if (attr & p.ours) msgAttr |= p.bit;
  }
  // Unscanned messages get an unmoved bit for their kind; a kind that is neither echomail nor
  // netmail gets both, giving 0x22.
  if (!(attr & MsgAttr::Scanned)) {
    if (kind != MsgType::Echomail) msgAttr |= MsgBit::UnmovedNet;
    if (kind != MsgType::Netmail) msgAttr |= MsgBit::UnmovedEcho;
  }
  return msgAttr;
}

TMsgAttr MsgAttrFromByte(uint8_t msgAttr) {
  TMsgAttr attr = 0;
  for (const BitPair& p : kMsgBits) {
    if (msgAttr & p.bit) attr |= p.ours;
  }
  // Scanned is set exactly when neither unmoved bit is set, which reverses the rule above.
  if (!(msgAttr & (MsgBit::UnmovedNet | MsgBit::UnmovedEcho))) attr |= MsgAttr::Scanned;
  return attr;
}

void AttrToHudson(TMsgAttr attr, uint8_t kind, uint8_t& msgAttr, uint8_t& netAttr) {
  msgAttr = MsgAttrToByte(attr, kind);
  netAttr = 0;
  for (const BitPair& p : kNetBits) {
    if (attr & p.ours) netAttr |= p.bit;
  }
  // Added after MsgAttrToByte and regardless of Scanned, so a scanned netmail still yields 0x04.
  if (kind == MsgType::Netmail) msgAttr |= MsgBit::Netmail;
}

TMsgAttr AttrFromHudson(uint8_t msgAttr, uint8_t netAttr) {
  TMsgAttr attr = MsgAttrFromByte(msgAttr);
  for (const BitPair& p : kNetBits) {
    if (netAttr & p.bit) attr |= p.ours;
  }
  return attr;
}

uint8_t KindFromHudson(uint8_t msgAttr) {
  // Only these two kinds come back, so any message without the Netmail bit reads as echomail.
  return (msgAttr & MsgBit::Netmail) ? MsgType::Netmail : MsgType::Echomail;
}

void FormatPostDate(const zndate::TDateTime16& dt, std::string& date, std::string& time) {
  date = zndate::FORMATTEDDATE(dt, "MM-DD-YY");
  time = zndate::FORMATTEDDATE(dt, "HH:II");
}

// Fields sit at fixed offsets 0, 3 and 6, and the separators between them are never checked; the
// zero-initialised value leaves all other fields 0.
zndate::TDateTime16 ParsePostDate(const std::string& date, const std::string& time) {
  zndate::TDateTime16 dt{};
  dt.Month = TwoDigits(date, 0);
  dt.Day = TwoDigits(date, 3);
  dt.Year = TwoDigits(date, 6);
  if (dt.Year < 1900) dt.Year = static_cast<uint16_t>(dt.Year + 1900);
  // Example: "79" becomes 79 + 1900 = 1979, which is below 1980, so 2079; "80" stays 1980.
  if (dt.Year < 1980) dt.Year = static_cast<uint16_t>(dt.Year + 100);
  dt.Hour = TwoDigits(time, 0);
  dt.Min = TwoDigits(time, 3);
  return dt;
}

}  // namespace hudson
