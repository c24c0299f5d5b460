/*
 * Converts a LinkRecord to and from its fixed byte image, and the MailStatus and Capability values
 * to and from their short texts. WriteLinkRecord and ReadLinkRecord walk the fields in the same
 * order, so a field added or moved in one must be matched in the other. Each string goes through
 * pstring with its field size, which keeps every later field at its fixed offset whatever the text
 * length.
 */
#include "shared/config/link_record.h"

#include "support/znlib/znstring.h"

void WriteLinkRecord(bytes::Writer& w, const LinkRecord& rec) {
  w.pstring(rec.Sysop, kLinkSysopSize);
  WriteNodeAddr(w, rec.Address);
  WriteNodeAddr(w, rec.UseAka);
  w.pstring(rec.PktPwd, kLinkPktPwdSize);
  w.pstring(rec.MgrPwd, kLinkMgrPwdSize);
  w.u16(rec.Level);
  w.u8(static_cast<uint8_t>(rec.Packer));
  w.pstring(rec.Group, kLinkGroupSize);
  w.u8(rec.MailStatus);
  w.u16(rec.Capability);
  w.u32(rec.LinkFlags);
  w.u32(rec.Flow);
  w.u32(rec.FlowKb);
  w.pstring(rec.Comment, kLinkCommentSize);
  w.u32(rec.MaxPktSize);
  w.u32(rec.MaxZipSize);
  w.i32(rec.StatDate);
  w.i32(rec.LastInDate);
}

LinkRecord ReadLinkRecord(bytes::Reader& r) {
  LinkRecord rec;
  rec.Sysop = r.pstring(kLinkSysopSize);
  rec.Address = ReadNodeAddr(r);
  rec.UseAka = ReadNodeAddr(r);
  rec.PktPwd = r.pstring(kLinkPktPwdSize);
  rec.MgrPwd = r.pstring(kLinkMgrPwdSize);
  rec.Level = r.u16();
  // Packer is read as an unsigned byte and then cast, so any stored byte comes back as the same
  // char that WriteLinkRecord wrote.
  rec.Packer = static_cast<char>(r.u8());
  rec.Group = r.pstring(kLinkGroupSize);
  rec.MailStatus = r.u8();
  rec.Capability = r.u16();
  rec.LinkFlags = r.u32();
  rec.Flow = r.u32();
  rec.FlowKb = r.u32();
  rec.Comment = r.pstring(kLinkCommentSize);
  rec.MaxPktSize = r.u32();
  rec.MaxZipSize = r.u32();
  rec.StatDate = r.i32();
  rec.LastInDate = r.i32();
  return rec;
}

std::string MailStatusLetters(uint8_t status) {
  std::string letters;
  if (status & MailStatusBit::Hold) letters += 'H';
  if (status & MailStatusBit::Direct) letters += 'D';
  if (status & MailStatusBit::Crash) letters += 'C';
  // Only bits 1, 2 and 4 give letters; a value with none of them, such as 0 or 8, yields "N".
  return letters.empty() ? "N" : letters;
}

uint8_t ParseMailStatusLetters(const std::string& text) {
  uint8_t status = 0;
  for (char c : text) {
    switch (c) {
      case 'H': case 'h': status |= MailStatusBit::Hold; break;
      case 'D': case 'd': status |= MailStatusBit::Direct; break;
      case 'C': case 'c': status |= MailStatusBit::Crash; break;
      // Other characters are skipped, so "N" parses to 0 and "xCx" to Crash alone.
      default: break;
    }
  }
  return status;
}

std::string CapabilityText(uint16_t capability) {
  switch (capability) {
    case LinkCapability::Type2: return "2";
    case LinkCapability::Type2Plus: return "2+";
    default: return "*";
  }
}

uint16_t ParseCapability(const std::string& text) {
  // Blanks around the text are dropped first, so " 2 " counts as "2"; "2++" or "3" still fall
  // through to Unknown.
  const std::string t = znstring::TRIM(text);
  if (t == "2") return LinkCapability::Type2;
  if (t == "2+") return LinkCapability::Type2Plus;
  return LinkCapability::Unknown;
}
