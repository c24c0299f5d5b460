/*
 * Encodes and decodes each JAM record type (base header, message header, subfield, index entry,
 * lastread record) field by field, in on-disk order, through the byte Reader and Writer. The two
 * header decoders check the length first and the signature second. A truncated buffer therefore
 * reports kShort even if its signature is also wrong. A bad signature returns before any field of
 * the output struct is touched. NameCrc produces the value stored in the index's ToCrc and in the
 * header CRC fields.
 */
#include "shared/msgbase/jam_format.h"

#include <algorithm>

#include "support/znlib/crc32.h"
#include "support/znlib/strcase.h"

namespace jam {
namespace {

// The signature includes its closing zero byte, so the view is built with an explicit length of 4;
// built from the bare literal it would stop at that zero and hold only 3 bytes.
constexpr std::string_view kSignature("JAM\0", 4);

bool ReadSignature(bytes::Reader& r) { return r.raw(kSignature.size()) == kSignature; }

}  // namespace

uint32_t NameCrc(std::string_view name) {
  int32_t crc = static_cast<int32_t>(kNoCrc);
  // Each byte is lower-cased before it enters the CRC, so "All" and "ALL" give one value; an empty
  // name leaves the start value kNoCrc unchanged, since no final inversion follows.
  for (char c : name) crc = crc32::UPDCRC32(static_cast<uint8_t>(znstring::LOCASE(c)), crc);
  return static_cast<uint32_t>(crc);
}

void EncodeFixedHeader(const FixedHeader& h, bytes::Writer& w) {
  w.raw(kSignature);
  w.u32(h.DateCreated);
  w.u32(h.ModCounter);
  w.u32(h.ActiveMsgs);
  w.u32(h.PasswordCrc);
  w.u32(h.BaseMsgNum);
  w.raw(h.Reserved.data(), h.Reserved.size());
}

DecodeResult DecodeFixedHeader(bytes::Reader& r, FixedHeader& h) {
  // The length test comes before the signature test, so a cut-off file is reported as short rather
  // than as foreign.
  if (r.remaining() < kFixedHeaderSize) return DecodeResult::kShort;
  if (!ReadSignature(r)) return DecodeResult::kBadSignature;
  h.DateCreated = r.u32();
  h.ModCounter = r.u32();
  h.ActiveMsgs = r.u32();
  h.PasswordCrc = r.u32();
  h.BaseMsgNum = r.u32();
  // Reserved bytes are copied back as read, so encoding the struct again reproduces all 1000 of
  // them.
  const std::string reserved = r.raw(h.Reserved.size());
  std::copy(reserved.begin(), reserved.end(), h.Reserved.begin());
  return DecodeResult::kOk;
}

void EncodeMsgHeader(const MsgHeader& h, bytes::Writer& w) {
  w.raw(kSignature);
  w.u16(h.Revision);
  w.u16(h.ReservedWord);
  // This list fixes the on-disk order of the seventeen u32 fields and must match the list in
  // DecodeMsgHeader; 4 signature bytes + 2 u16 + 17 × 4 = 76 = kMsgHeaderSize.
  for (uint32_t v : {h.SubfieldLen, h.TimesRead, h.MsgIdCrc, h.ReplyCrc, h.ReplyTo, h.Reply1st,
                     h.ReplyNext, h.DateWritten, h.DateReceived, h.DateProcessed, h.MessageNumber,
                     h.Attribute, h.Attribute2, h.TextOffset, h.TextLength, h.PasswordCrc, h.Cost}) {
    w.u32(v);
  }
}

DecodeResult DecodeMsgHeader(bytes::Reader& r, MsgHeader& h) {
  if (r.remaining() < kMsgHeaderSize) return DecodeResult::kShort;
  if (!ReadSignature(r)) return DecodeResult::kBadSignature;
  h.Revision = r.u16();
  h.ReservedWord = r.u16();
  for (uint32_t* field : {&h.SubfieldLen, &h.TimesRead, &h.MsgIdCrc, &h.ReplyCrc, &h.ReplyTo,
                          &h.Reply1st, &h.ReplyNext, &h.DateWritten, &h.DateReceived,
                          &h.DateProcessed, &h.MessageNumber, &h.Attribute, &h.Attribute2,
                          &h.TextOffset, &h.TextLength, &h.PasswordCrc, &h.Cost}) {
    *field = r.u32();
  }
  return DecodeResult::kOk;
}

void EncodeSubfield(uint16_t id, std::string_view data, bytes::Writer& w) {
  w.u16(id);
  // HiId is always written as 0.
  w.u16(0);
  w.u32(static_cast<uint32_t>(data.size()));
  w.raw(data);
}

bool DecodeSubfields(bytes::Reader& r, std::vector<SubfieldEntry>& out) {
  while (r.remaining() > 0) {
    // A tail too short for a subfield head fails the walk; entries already pushed stay in out.
    if (r.remaining() < kSubfieldHeadSize) return false;
    SubfieldEntry entry;
    entry.Id = r.u16();
    entry.HiId = r.u16();
    const uint32_t length = r.u32();
    // The length is checked against the bytes left before anything is read, so a length such as
    // 0xFFFFFFFF fails instead of reading behind the block.
    if (length > r.remaining()) return false;
    entry.Data = r.raw(length);
    out.push_back(std::move(entry));
  }
  return true;
}

void EncodeIndexEntry(const IndexEntry& e, bytes::Writer& w) {
  w.u32(e.ToCrc);
  w.u32(e.HeaderOffset);
}

IndexEntry DecodeIndexEntry(bytes::Reader& r) {
  IndexEntry e;
  e.ToCrc = r.u32();
  e.HeaderOffset = r.u32();
  return e;
}

void EncodeLastRead(const LastReadRecord& l, bytes::Writer& w) {
  w.u32(l.UserCrc);
  w.u32(l.UserId);
  w.u32(l.LastReadMsg);
  w.u32(l.HighReadMsg);
}

LastReadRecord DecodeLastRead(bytes::Reader& r) {
  LastReadRecord l;
  l.UserCrc = r.u32();
  l.UserId = r.u32();
  l.LastReadMsg = r.u32();
  l.HighReadMsg = r.u32();
  return l;
}

}  // namespace jam
