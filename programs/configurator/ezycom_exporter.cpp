/*
 * Reads Ezycom's configuration files to set up a board exporter, and maps the program's areas onto
 * Ezycom's board records. The constructor loads the messages file into a file image, checks the
 * version text, reads the semaphore directory and the 32 addresses, and sets Status at the first
 * failure. ReadBoard copies one 272-byte board into Buffer, the Set methods fill Buffer's fields
 * from an area, and WriteBoard puts Buffer back into the image; the file changes only at Commit.
 * ImportEzycomBoardNumbers only reads boards and copies their numbers into the areas.
 */
#include "programs/configurator/ezycom_exporter.h"

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "shared/config/area_collection.h"
#include "shared/config/main_config.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Status for any file that is missing, unreadable or too short.
constexpr int16_t kFileFailed = 100;
constexpr size_t kConfigSize = 6144;

bool ReadRecord(const std::string& path, size_t size, TBoardRecord& record) {
  std::string data;
  // A file longer than size is accepted; only its first size bytes are kept.
  if (platform::ReadWholeFile(path, data) != 0 || data.size() < size) return false;
  record.Bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
  return true;
}

}  // namespace

TEzycomExporter::TEzycomExporter(const std::string& dir, const std::string& requiredVersion, bool exact,
                                 size_t constantSize, bool boardZeroMissing)
    : TMailboxExporter(dir + "config.ezy", dir + "messages.ezy"), boardZeroMissing_(boardZeroMissing) {
  // A failure already set by the base constructor stops the setup here.
  if (Status != 0) return;
  MailboxDir = dir;
  if (!fileutil::FileExists(ChangedFile) || Messages.Load(ChangedFile) != 0) {
    Status = kFileFailed;
    return;
  }
  TBoardRecord config(kConfigSize);
  const bool configRead = ReadRecord(ConfigFile, kConfigSize, config);
  if (!requiredVersion.empty()) {
    const std::string version = config.PString(0, 255);
    // With exact the whole text must equal requiredVersion; otherwise it need only begin with it,
    // so "1.48" also accepts "1.48a".
    const bool match = exact ? version == requiredVersion : version.rfind(requiredVersion, 0) == 0;
    if (!match) {
      Status = MailboxStatus::WrongVersion;
      return;
    }
  }
  if (!configRead) {
    Status = kFileFailed;
    return;
  }
  SemaphoreDir = MailboxDirectory(config.PString(1550, 255));
  TBoardRecord constant(constantSize);
  if (!ReadRecord(dir + "constant.ezy", constantSize, constant)) {
    Status = kFileFailed;
    return;
  }
  // Address i sits at 415 + 8 i: the first at 423, the 32nd at 671.
  for (size_t i = 1; i <= 32; ++i) Akas[i - 1] = constant.Addr(415 + 8 * i);
  // Tested last, so UserOnline is reported only when every file was read.
  if (UserOnline()) Status = MailboxStatus::UserOnline;
}

// 1.10 needs exactly "1.10", 1.20 checks no version, 1.48 needs the prefix "1.48" and has no board
// 0; each passes its own constant.ezy size.
TEzycom110Exporter::TEzycom110Exporter(const std::string& dir) : TEzycomExporter(dir, "1.10", true, 1575, false) {}
TEzycom120Exporter::TEzycom120Exporter(const std::string& dir) : TEzycomExporter(dir, "", false, 1607, false) {}
TEzycom148Exporter::TEzycom148Exporter(const std::string& dir) : TEzycomExporter(dir, "1.48", false, 1609, true) {}

bool TEzycomExporter::UserOnline() { return !platform::ListDirectory(SemaphoreDir + "MESSNODE.*").empty(); }

bool TEzycomExporter::AcceptArea(const TArea* area) {
  return TMailboxExporter::AcceptArea(area) && area->Rec.Nr <= kEzyMaxBoard &&
         (area->Rec.BaseTyp == MsgBaseType::Ezycom || area->Rec.BaseTyp == MsgBaseType::Passthrough);
}

bool TEzycomExporter::ReadBoard(uint32_t n) {
  // Board 0 of a 1.48 setup fails without touching Buffer.
  if (n > kEzyMaxBoard || (n == 0 && boardZeroMissing_)) return false;
  // Board n sits at (n - 1) * 272, so board 3 starts at 544. Board 0 or an unreadable record
  // leaves Buffer zeroed and Board unchanged.
  if (n == 0 || !Messages.Read((n - 1) * kEzyBoardSize, kEzyBoardSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(kEzyBoardSize, 0);
    return false;
  }
  Board = n;
  return true;
}

bool TEzycomExporter::WriteBoard(uint32_t n) {
  // Refused once Status shows a failure; a record past the image's end grows it with zeros.
  if (Status != 0 || n == 0 || n > kEzyMaxBoard) return false;
  Messages.Write((n - 1) * kEzyBoardSize, Buffer.Bytes);
  Board = n;
  return true;
}

void TEzycomExporter::ClearBoard(uint32_t n) {
  // Only the name, tag and short tag are blanked, and Buffer is restored afterwards so the
  // caller's loaded board survives.
  const TBoardRecord saved = Buffer;
  Buffer.SetPString(0, 30, "");
  Buffer.SetPString(31, 75, "");
  Buffer.SetPString(107, 12, "");
  WriteBoard(n);
  Buffer = saved;
}

bool TEzycomExporter::RecordMatchesArea(const TArea* area) {
  if (!area) return false;
  const AreaRecord& rec = area->Rec;
  if (rec.BaseTyp != MsgBaseType::Ezycom && rec.BaseTyp != MsgBaseType::Passthrough) return false;
  // The type byte must fit the area: 0 or 5 a local Ezycom area, 1 netmail, 2 echomail, 3
  // passthrough echomail, 4 any passthrough area; other values never match.
  switch (Buffer.U8(120)) {
    case 0:
    case 5:
      if (rec.Typ != AreaKind::Local || rec.BaseTyp != MsgBaseType::Ezycom) return false;
      break;
    case 1:
      if (rec.Typ != AreaKind::Netmail || rec.BaseTyp != MsgBaseType::Ezycom) return false;
      break;
    case 2:
      if (rec.Typ != AreaKind::Echomail || rec.BaseTyp != MsgBaseType::Ezycom) return false;
      break;
    case 3:
      if (rec.Typ != AreaKind::Echomail || rec.BaseTyp != MsgBaseType::Passthrough) return false;
      break;
    case 4:
      if (rec.BaseTyp != MsgBaseType::Passthrough) return false;
      break;
    default:
      return false;
  }
  const std::string tag = GetAreaTag();
  return !tag.empty() && tag == rec.Tag;
}

void TEzycomExporter::SetName(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  const std::string name = rec.Desc.empty() ? rec.Tag : rec.Desc;
  // A record of another area, or of none, gets all three names replaced.
  if (!RecordMatchesArea(&area)) {
    Buffer.SetPString(0, 30, name);
    Buffer.SetPString(31, 75, rec.Tag);
    Buffer.SetPString(107, 12, rec.Tag);
    return;
  }
  // On the area's own record only an empty name or short tag is filled in, so names set in Ezycom
  // stay.
  if (Buffer.PString(0, 30).empty()) Buffer.SetPString(0, 30, name);
  if (Buffer.PString(107, 12).empty()) Buffer.SetPString(107, 12, rec.Tag);
}

void TEzycomExporter::SetKind(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  switch (rec.Typ) {
    case AreaKind::Echomail:
      Buffer.SetU8(120, rec.BaseTyp == MsgBaseType::Passthrough ? 3 : 2);
      Buffer.SetU8(121, 0);
      break;
    case AreaKind::Netmail:
      Buffer.SetU8(120, 1);
      Buffer.SetU8(121, 1);
      break;
    case AreaKind::Ordered:
      Buffer.SetU8(120, 4);
      Buffer.SetU8(121, 0);
      break;
    case AreaKind::Local:
      // A stored 5 stays for local areas, and byte 121 keeps its value.
      if (Buffer.U8(120) != 5) Buffer.SetU8(120, 0);
      break;
    default:
      Buffer.SetU8(120, 0);
  }
  // Only bits 0 and 2 are rewritten: a stored 0x07 with only ImportSeenBy set becomes 0x03.
  uint8_t bits = Buffer.U8(123) & ~0x05;
  if (area.TestFlag(AreaFlag::ImportSeenBy)) bits |= 0x01;
  if (area.TestFlag(AreaFlag::KillSeenBy)) bits |= 0x04;
  Buffer.SetU8(123, bits);
}

void TEzycomExporter::SetLimits(const TArea& area) {
  Buffer.SetU8(125, static_cast<uint8_t>(area.Rec.DaysOld));
  Buffer.SetU8(126, static_cast<uint8_t>(area.Rec.AgeExtra));
  Buffer.SetU16(127, area.Rec.MaxMsgs);
}

void TEzycomExporter::SetAka(const TArea& area) {
  Buffer.SetPString(162, 50, area.GetOrigin());
  // The loop does not stop at a match, so an address listed twice gets the higher number; with no
  // match byte 213 keeps its value.
  for (size_t i = 1; i <= 32; ++i)
    if (znstring::SAMEADDR(Akas[i - 1], area.Rec.MainAka)) Buffer.SetU8(213, static_cast<uint8_t>(i));
}

void TEzycomExporter::SetDefaults(const TArea& area) {
  for (size_t offset : {141u, 151u})
    if (Buffer.U16(offset) == 0) Buffer.SetU16(offset, 32000);
  // Any other group character leaves byte 218 unchanged.
  if (area.Rec.Group >= 'A' && area.Rec.Group <= 'Z') Buffer.SetU8(218, static_cast<uint8_t>(area.Rec.Group));
}

bool ImportEzycomBoardNumbers(const TMainConfig& settings, TAreaCollection* areas) {
  std::unique_ptr<TEzycomExporter> exporter;
  switch (settings.MailboxType) {
    case MailboxType::Ezycom110: exporter = std::make_unique<TEzycom110Exporter>(settings.MailBoxPath); break;
    case MailboxType::Ezycom120: exporter = std::make_unique<TEzycom120Exporter>(settings.MailBoxPath); break;
    case MailboxType::Ezycom148: exporter = std::make_unique<TEzycom148Exporter>(settings.MailBoxPath); break;
    default:
      MessageProc(-1, "Ezycom nicht als Mailbox eingestellt", 4);
      return false;
  }
  if (exporter->Status != MailboxStatus::Ok) {
    MessageProc(-1, "Übernahme nicht möglich", 4);
    return false;
  }
  // A null store only tests that Ezycom's files can be read.
  if (!areas) return true;
  // Reading stops at the first board that fails, so numbering runs from 1 up to the last readable
  // record.
  for (uint32_t n = 1; exporter->ReadBoard(n); ++n) {
    const std::string tag = exporter->GetAreaTag();
    if (tag.empty()) continue;
    TArea* area = areas->Find(tag);
    if (!area || !exporter->RecordMatchesArea(area)) continue;
    area->Rec.Nr = static_cast<uint16_t>(n);
    area->Modified = true;
    // Any other area holding the same number loses it, so no two areas claim one board.
    for (auto& other : areas->Items) {
      if (other.get() == area || other->Rec.Nr != n) continue;
      other->Rec.Nr = 0;
      other->Modified = true;
    }
  }
  return true;
}
