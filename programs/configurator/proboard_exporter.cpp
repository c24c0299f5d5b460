/*
 * Writes areas into a file of fixed-size records, one per board number. A layout table gives the
 * record size, the field offsets and widths, and the limits of each file variant. The constructor
 * loads or creates the area file and reads up to MaxAkas addresses, and a nonzero Status blocks
 * every write. Buffer holds one record: ReadBoard loads it for board n, the Set methods patch
 * single fields into it, and WriteBoard stores it at (n - 1) times RecordSize. ClearBoard writes a
 * blanked copy and then restores Buffer.
 */
#include "programs/configurator/proboard_exporter.h"

#include "platform/file_system.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

const TProboardLayout kProboard212Layout = {500, 61, 10000, true, 4, 81, 79, 85, 86, 87, 88, 81, 180, 190,
                                            200, 61, 262, 266, 268, 308, 61, 386};
const TProboardLayout kProboard200Layout = {300, 21, 0, false, 2, 31, 30, 33, 34, 35, 36, 80, 123, 129,
                                            135, 62, 197, 201, 203, 243, 21, 281};

namespace {

// This Status is set when an existing area file cannot be loaded.
constexpr int16_t kAreaFileFailed = 100;

uint8_t BaseTypeCode(MsgBaseType baseTyp) {
  switch (baseTyp) {
    case MsgBaseType::Hudson: return 0;
    case MsgBaseType::Squish: return 1;
    case MsgBaseType::FidoMsg: return 2;
    // Every other base type is coded 3, and that includes the accepted Jam bases.
    default: return 3;
  }
}

std::string WithSlash(const std::string& path) {
  // A forward slash is added unless the path already ends in either delimiter; an empty path stays
  // empty.
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  return path + "/";
}

}  // namespace

TProboardExporter::TProboardExporter(const std::string& dir, const std::string& areaFile,
                                     const std::string& akaFile, const TProboardLayout& layout,
                                     bool reportMissingAkas)
    : TMailboxExporter(dir + "config.pro", dir + areaFile), Buffer(layout.RecordSize), Layout(layout) {
  // A failure in the base exporter's setup leaves the area file and the addresses unread.
  if (Status != 0) return;
  if (fileutil::FileExists(ChangedFile)) {
    if (Areas.Load(ChangedFile) != 0) {
      Status = kAreaFileFailed;
      return;
    }
  } else {
    // A missing area file is created rather than treated as an error.
    Areas.Create(ChangedFile);
  }
  std::string data;
  if (platform::ReadWholeFile(dir + akaFile, data) != 0) {
    // The report appears only when reportMissingAkas is set. Either way Akas stays empty and
    // Status is not changed.
    if (reportMissingAkas) MessageProc(-1, "AKA Datei nicht gefunden " + dir + akaFile, 4);
    return;
  }
  // Whole addresses are read until MaxAkas is reached or fewer than kNodeAddrSize bytes remain; a
  // trailing partial address is ignored.
  bytes::Reader r(data);
  while (Akas.size() < Layout.MaxAkas && r.remaining() >= kNodeAddrSize) Akas.push_back(ReadNodeAddr(r));
}

TProboard212Exporter::TProboard212Exporter(const std::string& dir)
    : TProboardExporter(dir, "messages.pb", "aka.pro", kProboard212Layout, true) {}

TProboard200Exporter::TProboard200Exporter(const std::string& dir)
    : TProboardExporter(dir, "msgareas.pb", "aka.pb", kProboard200Layout, false) {}

bool TProboardExporter::AcceptArea(const TArea* area) {
  if (!TMailboxExporter::AcceptArea(area)) return false;
  const MsgBaseType base = area->Rec.BaseTyp.Type();
  if (base != MsgBaseType::Hudson && base != MsgBaseType::Jam && base != MsgBaseType::FidoMsg &&
      base != MsgBaseType::Squish)
    return false;
  // A MaxBoard of 0 sets no limit. Otherwise higher area numbers are left out; with MaxBoard 200,
  // for example, area 201 is skipped.
  return Layout.MaxBoard == 0 || area->Rec.Nr <= Layout.MaxBoard;
}

bool TProboardExporter::ReadBoard(uint32_t n) {
  // Board numbers start at 1. Board 0 or a failed read leaves Buffer zero-filled at full record
  // size and returns false, so the Set methods then fill a fresh record.
  if (n == 0 || !Areas.Read((n - 1) * Layout.RecordSize, Layout.RecordSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(Layout.RecordSize, 0);
    return false;
  }
  return true;
}

bool TProboardExporter::WriteBoard(uint32_t n) {
  if (Status != 0 || n == 0) return false;
  Areas.Write((n - 1) * Layout.RecordSize, Buffer.Bytes);
  return true;
}

void TProboardExporter::ClearBoard(uint32_t n) {
  // Buffer is saved and restored around the blanking, so a record being built is not lost.
  const TBoardRecord saved = Buffer;
  Buffer.Fill(Layout.Name, Layout.NameWidth, 0);
  Buffer.Fill(Layout.Tag, Layout.TagWidth, 0);
  // Only the number words, the name and the tag are zeroed; all other fields keep their values.
  Buffer.SetU16(0, 0);
  if (Layout.HudsonBoardWord) Buffer.SetU16(2, 0);
  WriteBoard(n);
  Buffer = saved;
}

bool TProboardExporter::RecordMatchesArea(const TArea* area) {
  if (!area) return false;
  const AreaRecord& rec = area->Rec;
  // Each area kind must carry its own kind code: echomail 2, local 0 and netmail 1. Echomail also
  // needs the same tag, compared ignoring case.
  const uint8_t kind = Buffer.U8(Layout.Kind);
  switch (rec.Typ) {
    case AreaKind::Echomail:
      if (kind != 2) return false;
      if (znstring::STUPCASE(Buffer.ZString(Layout.Tag, Layout.TagWidth)) != znstring::STUPCASE(rec.Tag))
        return false;
      break;
    case AreaKind::Local:
      if (kind != 0) return false;
      break;
    case AreaKind::Netmail:
      if (kind != 1) return false;
      break;
    default:
      break;
  }
  const uint8_t base = Buffer.U8(Layout.BaseType);
  const std::string storedPath = znstring::STUPCASE(Buffer.ZString(Layout.Path, Layout.PathWidth));
  const std::string path = znstring::STUPCASE(rec.Path);
  // Paths are compared ignoring case, and Hudson needs no path. A FidoMsg path stored without a
  // closing slash still matches, because WithSlash adds one before the compare.
  switch (rec.BaseTyp.Type()) {
    case MsgBaseType::Hudson:
      if (base != 0) return false;
      break;
    case MsgBaseType::Squish:
      if (base != 1 || storedPath != path) return false;
      break;
    case MsgBaseType::FidoMsg:
      if (base != 2 || WithSlash(storedPath) != path) return false;
      break;
    case MsgBaseType::Jam:
      if (base != 3 || storedPath != path) return false;
      break;
    default:
      break;
  }
  const std::string name = Buffer.ZString(Layout.Name, Layout.NameWidth);
  // The stored name must equal the description exactly, or equal the tag ignoring case.
  return name == rec.Desc || znstring::STUPCASE(name) == znstring::STUPCASE(rec.Tag);
}

void TProboardExporter::SetName(const TArea& area) {
  Buffer.SetU16(0, area.Rec.Nr);
  // The second word carries the board number only for Hudson areas in layouts with
  // HudsonBoardWord.
  if (Layout.HudsonBoardWord && area.Rec.BaseTyp == MsgBaseType::Hudson) Buffer.SetU16(2, area.Rec.Nr);
  const std::string& name = area.Rec.Desc.empty() ? area.Rec.Tag : area.Rec.Desc;
  // The name falls back to the tag and is cut to NameMax characters before it goes into the
  // NameWidth field.
  Buffer.SetZString(Layout.Name, Layout.NameWidth, name.substr(0, Layout.NameMax));
  Buffer.SetZString(Layout.Tag, Layout.TagWidth, area.Rec.Tag);
}

void TProboardExporter::SetBase(const TArea& area) {
  Buffer.SetU8(Layout.BaseType, BaseTypeCode(area.Rec.BaseTyp.Type()));
  // An empty path leaves the stored path untouched.
  if (!area.Rec.Path.empty()) Buffer.SetZString(Layout.Path, Layout.PathWidth, area.Rec.Path);
}

void TProboardExporter::SetKind(const TArea& area) {
  // Local areas set only Kind, so EchoKind keeps its previous value.
  switch (area.Rec.Typ) {
    case AreaKind::Echomail:
      Buffer.SetU8(Layout.Kind, 2);
      Buffer.SetU8(Layout.EchoKind, 2);
      break;
    case AreaKind::Local:
      Buffer.SetU8(Layout.Kind, 0);
      break;
    case AreaKind::Netmail:
      Buffer.SetU8(Layout.Kind, 1);
      Buffer.SetU8(Layout.EchoKind, 1);
      break;
    default:
      break;
  }
}

void TProboardExporter::SetLimits(const TArea& area) {
  Buffer.SetU16(Layout.DaysOld, area.Rec.DaysOld);
  Buffer.SetU16(Layout.MaxMsgs, area.Rec.MaxMsgs);
}

void TProboardExporter::SetAka(const TArea& area) {
  const std::string origin = area.GetOrigin();
  // An empty origin keeps the stored one.
  if (!origin.empty()) Buffer.SetZString(Layout.Origin, Layout.OriginWidth, origin);
  // The index of a matching address is stored. With duplicates the last match wins, and no match
  // leaves the field as it was.
  for (size_t i = 0; i < Akas.size(); ++i)
    if (znstring::SAMEADDR(Akas[i], area.Rec.MainAka)) Buffer.SetU16(Layout.AkaIndex, static_cast<uint16_t>(i));
}

// Each of the two default words is set to 32000 only when it is zero, so nonzero values already in
// the record survive.
void TProboardExporter::SetDefaults(const TArea&) {
  for (size_t offset : {Layout.Default1, Layout.Default2})
    if (Buffer.U16(offset) == 0) Buffer.SetU16(offset, 32000);
}

void TProboardExporter::SetGroup(const TArea& area) {
  // Only the group '*' sets the all-groups byte; any other group clears it.
  Buffer.SetU8(Layout.AllGroups, area.Rec.Group == '*' ? 1 : 0);
}
