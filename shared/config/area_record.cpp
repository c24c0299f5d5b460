/*
 * Converts an AreaRecord to and from its fixed 398-byte image. Writer and reader take the fields
 * in the same order as the offsets in area_record.h. A field that is added, moved or resized must
 * change both functions and kAreaRecordSize together.
 */
#include "shared/config/area_record.h"

void WriteAreaRecord(bytes::Writer& w, const AreaRecord& rec) {
  // pstring reserves a length byte plus the given size, so the tag takes 61 bytes and Nr starts at
  // offset 61.
  w.pstring(rec.Tag, kAreaTagSize);
  w.u16(rec.Nr);
  w.pstring(rec.Path, kAreaPathSize);
  // The base type is stored as its letter. ReadAreaRecord turns that letter back with
  // StoredBaseType::FromLetter.
  w.u8(static_cast<uint8_t>(rec.BaseTyp.Letter()));
  w.u8(static_cast<uint8_t>(rec.Group));
  w.u8(static_cast<uint8_t>(rec.Typ));
  WriteNodeAddr(w, rec.MainAka);
  WriteNodeAddr(w, rec.Uplink);
  w.u32(rec.AreaFlags);
  w.u16(rec.WriteLevel);
  w.u16(rec.ReadLevel);
  w.u16(rec.MaxMsgs);
  w.u16(rec.MinMsgs);
  w.u16(rec.DaysOld);
  w.u16(rec.AgeExtra);
  w.u32(rec.Flow);
  w.u32(rec.TodayFlow);
  w.pstring(rec.Desc, kAreaDescSize);
  w.pstring(rec.Origin, kAreaOriginSize);
  // Both dates are signed 32-bit day numbers; a LastMsgRcvd of 0 means no message yet.
  w.i32(rec.StatDate);
  w.i32(rec.LastMsgRcvd);
  w.pstring(rec.RuleFile, kAreaRuleFileSize);
  w.u16(rec.LinkCount);
}

AreaRecord ReadAreaRecord(bytes::Reader& r) {
  AreaRecord rec;
  rec.Tag = r.pstring(kAreaTagSize);
  rec.Nr = r.u16();
  rec.Path = r.pstring(kAreaPathSize);
  rec.BaseTyp = StoredBaseType::FromLetter(static_cast<char>(r.u8()));
  rec.Group = static_cast<char>(r.u8());
  rec.Typ = static_cast<char>(r.u8());
  rec.MainAka = ReadNodeAddr(r);
  rec.Uplink = ReadNodeAddr(r);
  rec.AreaFlags = r.u32();
  rec.WriteLevel = r.u16();
  rec.ReadLevel = r.u16();
  rec.MaxMsgs = r.u16();
  rec.MinMsgs = r.u16();
  rec.DaysOld = r.u16();
  rec.AgeExtra = r.u16();
  rec.Flow = r.u32();
  rec.TodayFlow = r.u32();
  rec.Desc = r.pstring(kAreaDescSize);
  rec.Origin = r.pstring(kAreaOriginSize);
  rec.StatDate = r.i32();
  rec.LastMsgRcvd = r.i32();
  rec.RuleFile = r.pstring(kAreaRuleFileSize);
  rec.LinkCount = r.u16();
  return rec;
}
