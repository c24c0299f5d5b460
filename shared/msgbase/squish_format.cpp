/*
 * Converts each record of a Squish base between its struct and its little-endian bytes, field by
 * field in file order, through bytes::Writer and bytes::Reader. Each Encode function has a Decode
 * twin that must read the same fields at the same positions. One table converts attribute bits in
 * both directions. The file also hashes addressee names for the index and splits the leading
 * control lines from a message's text.
 */
#include "shared/msgbase/squish_format.h"

#include "platform/case_lookup.h"

namespace squish {

namespace {

// One row links a Squish bit to our attribute; a bit with no row, such as AuditReq, is dropped by
// both conversions.
struct AttrPair {
  uint32_t squish;
  TMsgAttr ours;
};

constexpr AttrPair kAttrMap[] = {
    {Attr::Private, MsgAttr::Private},         {Attr::Crash, MsgAttr::Crash},
    {Attr::Read, MsgAttr::Read},               {Attr::Sent, MsgAttr::Sent},
    {Attr::FileAttach, MsgAttr::FileAttach},   {Attr::InTransit, MsgAttr::InTransit},
    {Attr::Orphan, MsgAttr::Orphan},           {Attr::KillSent, MsgAttr::KillSent},
    {Attr::Local, MsgAttr::Local},             {Attr::Hold, MsgAttr::Hold},
    {Attr::FileRequest, MsgAttr::FileRequest}, {Attr::ReceiptReq, MsgAttr::ReceiptReq},
    {Attr::ConfirmReq, MsgAttr::ConfirmReq},   {Attr::Scanned, MsgAttr::Scanned},
};

}  // namespace

void EncodeBaseHeader(const BaseHeader& h, bytes::Writer& w) {
  w.u16(h.HeaderLen);
  w.u16(h.Reserved1);
  w.u32(h.NumMsg);
  w.u32(h.HighMsg);
  w.u32(h.SkipMsg);
  w.u32(h.HighWater);
  w.u32(h.NextUid);
  w.zstring(h.BaseName, kBaseNameSize);
  w.u32(h.BeginFrame);
  w.u32(h.LastFrame);
  w.u32(h.FreeFrame);
  w.u32(h.LastFreeFrame);
  w.u32(h.EndFrame);
  w.u32(h.MaxMsg);
  w.u16(h.KeepDays);
  w.u16(h.FrameHeaderSize);
  w.raw(h.Reserved2.data(), h.Reserved2.size());
}

void DecodeBaseHeader(bytes::Reader& r, BaseHeader& h) {
  h.HeaderLen = r.u16();
  h.Reserved1 = r.u16();
  h.NumMsg = r.u32();
  h.HighMsg = r.u32();
  h.SkipMsg = r.u32();
  h.HighWater = r.u32();
  h.NextUid = r.u32();
  h.BaseName = r.zstring(kBaseNameSize);
  h.BeginFrame = r.u32();
  h.LastFrame = r.u32();
  h.FreeFrame = r.u32();
  h.LastFreeFrame = r.u32();
  h.EndFrame = r.u32();
  h.MaxMsg = r.u32();
  h.KeepDays = r.u16();
  h.FrameHeaderSize = r.u16();
  // Reserved2 is zeroed before the copy, so if raw returns fewer bytes on a short record, the tail
  // stays zero instead of keeping earlier contents.
  const std::string rest = r.raw(h.Reserved2.size());
  h.Reserved2.fill(0);
  for (size_t i = 0; i < rest.size(); ++i) h.Reserved2[i] = static_cast<uint8_t>(rest[i]);
}

void EncodeFrameHeader(const FrameHeader& f, bytes::Writer& w) {
  w.u32(f.Id);
  w.u32(f.NextFrame);
  w.u32(f.PrevFrame);
  w.u32(f.FrameLength);
  w.u32(f.MsgLength);
  w.u32(f.ControlLength);
  w.u16(f.FrameType);
  w.u16(f.Reserved);
}

void DecodeFrameHeader(bytes::Reader& r, FrameHeader& f) {
  f.Id = r.u32();
  f.NextFrame = r.u32();
  f.PrevFrame = r.u32();
  f.FrameLength = r.u32();
  f.MsgLength = r.u32();
  f.ControlLength = r.u32();
  f.FrameType = r.u16();
  f.Reserved = r.u16();
}

// The field order fixes the 238-byte layout: 148 bytes of names and subject, two 8-byte addresses,
// 8 bytes of dates, then UtcOffset. That puts ReplyTo at 174 and Uid at 214 (4 + 36 × 9 later),
// matching kReplyToAt and kUidAt.
void EncodeMsgHeader(const MsgHeader& m, bytes::Writer& w) {
  w.u32(m.Attr);
  w.zstring(m.From, kNameSize);
  w.zstring(m.To, kNameSize);
  w.zstring(m.Subject, kSubjectSize);
  WriteNodeAddr(w, m.Orig);
  WriteNodeAddr(w, m.Dest);
  w.u16(m.WrittenDate);
  w.u16(m.WrittenTime);
  w.u16(m.ArrivedDate);
  w.u16(m.ArrivedTime);
  w.i16(m.UtcOffset);
  w.u32(m.ReplyTo);
  for (uint32_t reply : m.Replies) w.u32(reply);
  w.u32(m.Uid);
  w.raw(m.FtsDate.data(), m.FtsDate.size());
}

void DecodeMsgHeader(bytes::Reader& r, MsgHeader& m) {
  m.Attr = r.u32();
  m.From = r.zstring(kNameSize);
  m.To = r.zstring(kNameSize);
  m.Subject = r.zstring(kSubjectSize);
  m.Orig = ReadNodeAddr(r);
  m.Dest = ReadNodeAddr(r);
  m.WrittenDate = r.u16();
  m.WrittenTime = r.u16();
  m.ArrivedDate = r.u16();
  m.ArrivedTime = r.u16();
  m.UtcOffset = r.i16();
  m.ReplyTo = r.u32();
  for (uint32_t& reply : m.Replies) reply = r.u32();
  m.Uid = r.u32();
  const std::string date = r.raw(m.FtsDate.size());
  m.FtsDate.fill(0);
  for (size_t i = 0; i < date.size(); ++i) m.FtsDate[i] = static_cast<uint8_t>(date[i]);
}

void EncodeIndexEntry(const IndexEntry& e, bytes::Writer& w) { EncodeIndexEntries(&e, 1, w); }

// Appends count × 12 zero bytes at the writer's end, then patches the three words into each
// record. For example, if the writer already holds 24 bytes, the second entry's Uid lands at 24 +
// 12 + 4 = 40.
void EncodeIndexEntries(const IndexEntry* first, size_t count, bytes::Writer& w) {
  size_t at = w.size();
  w.zeros(count * kIndexEntrySize);
  for (const IndexEntry* e = first; e != first + count; ++e, at += kIndexEntrySize) {
    w.patch_u32(at, e->FrameOffset);
    w.patch_u32(at + 4, e->Uid);
    w.patch_u32(at + 8, e->NameHash);
  }
}

IndexEntry DecodeIndexEntry(bytes::Reader& r) {
  IndexEntry e;
  e.FrameOffset = r.u32();
  e.Uid = r.u32();
  e.NameHash = r.u32();
  return e;
}

// Each character shifts the hash left four bits and adds the case-folded byte. When the top nibble
// is set, it is also ORed into bits 4–7 and left in place. An empty name gives 0.
uint32_t SquishHash(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) {
    h = (h << 4) + static_cast<uint8_t>(platform::FoldAsciiCase(c));
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h |= (g >> 24) | g;
  }
  // Clearing bit 31 keeps every result within 31 bits.
  return h & 0x7FFFFFFFu;
}

// Every table row whose attribute is set contributes its Squish bit; attributes without a row add
// nothing.
uint32_t AttrToSquish(TMsgAttr attr) {
  uint32_t result = 0;
  for (const AttrPair& p : kAttrMap) {
    if (attr & p.ours) result |= p.squish;
  }
  return result;
}

TMsgAttr AttrFromSquish(uint32_t squishAttr) {
  TMsgAttr result = 0;
  for (const AttrPair& p : kAttrMap) {
    if (squishAttr & p.squish) result |= p.ours;
  }
  return result;
}

// For example, "\x01MSGID: x\r\n\x01PID: y\rHi" gives "\x01MSGID: x\x01PID: y" plus a 0 byte, with
// bodyAt at 'H'. CR, LF or CRLF each end one line. Text not starting with 0x01 gives an empty
// result and bodyAt 0.
std::string ControlInfoOf(std::string_view text, size_t& bodyAt) {
  std::string control;
  bodyAt = 0;
  while (bodyAt < text.size() && text[bodyAt] == '\x01') {
    size_t end = text.find_first_of("\r\n", bodyAt);
    if (end == std::string_view::npos) end = text.size();
    control.append(text.substr(bodyAt, end - bodyAt));
    bodyAt = end;
    if (bodyAt < text.size() && text[bodyAt] == '\r') ++bodyAt;
    if (bodyAt < text.size() && text[bodyAt] == '\n') ++bodyAt;
  }
  // The closing 0 is added only when at least one control line was found.
  if (!control.empty()) control.push_back('\0');
  return control;
}

}  // namespace squish
