/*
 * Writes the configurator's areas into RemoteAccess's messages.ra, whose directory and address
 * table come from config.ra. The base class filters and matches areas and fills Buffer, a 224-byte
 * record, while the two version classes decide where board N's record lies. Each constructor reads
 * config.ra, checks the version, backs up and loads messages.ra, then checks for a user online.
 * Any nonzero Status left after that makes WriteBoard refuse. Version 2.50 also loads messages.rdx
 * and writes it back in its destructor, so its index changes reach disk only when the exporter is
 * destroyed.
 */
#include "programs/configurator/remote_access_exporter.h"

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "programs/configurator/list_file.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Compared with the u16 at offset 0 of config.ra; any other value gives WrongVersion.
constexpr uint16_t kVersion200 = 0x200;
constexpr uint16_t kVersion250 = 0x250;
// Bit of the attribute byte at offset 47 that marks a JAM board; SetBase keeps the byte's other
// bits.
constexpr uint8_t kJamBit = 0x80;
constexpr int16_t kOpenFailed = 1;
constexpr int16_t kReadFailed = 100;

}  // namespace

TRemoteAccessExporter::TRemoteAccessExporter(const std::string& dir)
    : TMailboxExporter(dir + "config.ra", "") {}

bool TRemoteAccessExporter::ReadConfig(uint16_t& version) {
  std::string data;
  // A file shorter than the config record is refused; of a longer one only the first 6331 bytes
  // are used.
  if (platform::ReadWholeFile(ConfigFile, data) != 0 || data.size() < kRaConfigSize) return false;
  TBoardRecord config(kRaConfigSize);
  config.Bytes.assign(data.begin(), data.begin() + kRaConfigSize);
  version = config.U16(0);
  SystemDir = MailboxDirectory(config.PString(1056, 255));
  SemaphoreDir = MailboxDirectory(config.PString(3027, 255));
  // Ten 8-byte addresses from offset 1178, so the last one starts at 1250.
  for (size_t i = 0; i < Akas.size(); ++i) Akas[i] = config.Addr(1178 + 8 * i);
  return true;
}

// Any file matching rabusy.* counts; only an empty listing means nobody is online.
bool TRemoteAccessExporter::UserOnline() { return !platform::ListDirectory(SemaphoreDir + "rabusy.*").empty(); }

// Only Hudson and JAM areas fit a record here, and board numbers above 65534 are turned away.
bool TRemoteAccessExporter::AcceptArea(const TArea* area) {
  return TMailboxExporter::AcceptArea(area) &&
         (area->Rec.BaseTyp == MsgBaseType::Hudson || area->Rec.BaseTyp == MsgBaseType::Jam) &&
         area->Rec.Nr <= 65534;
}

bool TRemoteAccessExporter::RecordMatchesArea(const TArea* area) {
  if (!area) return false;
  const AreaRecord& rec = area->Rec;
  // A record with the JAM bit matches only a JAM area with the same base path, compared without
  // case. A record without it lets a Hudson area on to the name test, and any other area only when
  // the stored board number equals the area's number.
  if (Buffer.U8(47) & kJamBit) {
    if (rec.BaseTyp != MsgBaseType::Jam) return false;
    if (znstring::STUPCASE(Buffer.PString(145, 60)) != znstring::STUPCASE(rec.Path)) return false;
  } else if (rec.BaseTyp != MsgBaseType::Hudson && StoredBoard() != rec.Nr) {
    return false;
  }
  // An empty name never matches; otherwise the tag is compared without case and a nonempty
  // description exactly.
  const std::string name = Buffer.PString(4, 40);
  if (name.empty()) return false;
  return znstring::STUPCASE(name) == znstring::STUPCASE(rec.Tag) || (!rec.Desc.empty() && rec.Desc == name);
}

void TRemoteAccessExporter::SetName(const TArea& area) {
  // The description wins over the tag and goes into the 40-character field.
  Buffer.SetPString(4, 40, area.Rec.Desc.empty() ? area.Rec.Tag : area.Rec.Desc);
}

void TRemoteAccessExporter::SetBase(const TArea& area) {
  // Any base type other than JAM or Hudson leaves the record unchanged.
  uint8_t attr = Buffer.U8(47);
  if (area.Rec.BaseTyp == MsgBaseType::Jam) {
    Buffer.SetU8(47, attr | kJamBit);
    Buffer.SetPString(145, 60, area.Rec.Path);
  } else if (area.Rec.BaseTyp == MsgBaseType::Hudson) {
    Buffer.SetU8(47, attr & ~kJamBit);
    Buffer.SetPString(145, 60, "");
    // Hudson boards carry their number in the record's first field.
    Buffer.SetU16(0, area.Rec.Nr);
  }
}

void TRemoteAccessExporter::SetKind(const TArea& area) {
  // Byte 46 is set only for echomail and netmail, so any other kind keeps what the record held
  // there. Only echomail clears bit 0x04 of byte 47.
  switch (area.Rec.Typ) {
    case AreaKind::Echomail:
      Buffer.SetU8(45, 2);
      Buffer.SetU8(46, 2);
      Buffer.SetU8(47, Buffer.U8(47) & ~0x04);
      break;
    case AreaKind::Netmail:
      Buffer.SetU8(45, 1);
      Buffer.SetU8(46, 1);
      break;
    default:
      Buffer.SetU8(45, 0);
  }
}

void TRemoteAccessExporter::SetLimits(const TArea& area) {
  // DaysOld is cut to one byte, so 300 would be stored as 44.
  Buffer.SetU8(48, static_cast<uint8_t>(area.Rec.DaysOld));
  Buffer.SetU16(50, area.Rec.MaxMsgs);
}

void TRemoteAccessExporter::SetAka(const TArea& area) {
  // The origin is written whether or not the address is found.
  Buffer.SetPString(82, 60, area.GetOrigin());
  // With no matching entry, byte 143 keeps its old value; with several, the last one's index
  // stays.
  bool found = false;
  for (size_t i = 0; i < Akas.size(); ++i) {
    if (!znstring::SAMEADDR(Akas[i], area.Rec.MainAka)) continue;
    Buffer.SetU8(143, static_cast<uint8_t>(i));
    found = true;
  }
  // The area is still written, only without a new address index.
  if (!found)
    MessageProc(-1, "Aka " + znstring::ADDRTOADDRSTR(area.Rec.MainAka) + " fehlt in Mailbox Config " +
                        ListText(area.Rec.Tag), 4);
}

void TRemoteAccessExporter::SetDefaults(const TArea&) {
  // Only a zero at 62 or 72 becomes 32000; a value already set is kept.
  for (size_t offset : {62u, 72u})
    if (Buffer.U16(offset) == 0) Buffer.SetU16(offset, 32000);
}

// --- version 2.0x: board N is record N-1 ---

TRemoteAccess200Exporter::TRemoteAccess200Exporter(const std::string& dir) : TRemoteAccessExporter(dir) {
  // The checks run in order, and the first failure sets Status and stops; the later steps need
  // SystemDir from the config.
  uint16_t version = 0;
  if (!fileutil::FileExists(ConfigFile)) {
    Status = kReadFailed;
    return;
  }
  if (!ReadConfig(version)) {
    Status = kReadFailed;
    return;
  }
  if (version != kVersion200) {
    Status = MailboxStatus::WrongVersion;
    return;
  }
  ChangedFile = SystemDir + "messages.ra";
  // A nonzero Status after MakeBackup stops the constructor before anything is loaded.
  if (fileutil::FileExists(ChangedFile)) MakeBackup();
  if (Status != 0) return;
  if (Messages.Load(ChangedFile) != 0) {
    Status = kReadFailed;
    return;
  }
  // A user online does not stop loading, but the nonzero Status makes every WriteBoard refuse.
  if (UserOnline()) Status = MailboxStatus::UserOnline;
}

bool TRemoteAccess200Exporter::ReadBoard(uint32_t n) {
  Board = n;
  // Board N lies at byte (N-1)*224, so board 3 starts at 448. Board 0 or a failed read leaves an
  // all-zero buffer and returns false, with Board still set to n.
  if (n == 0 || !Messages.Read((n - 1) * kRaBoardSize, kRaBoardSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(kRaBoardSize, 0);
    return false;
  }
  return true;
}

bool TRemoteAccess200Exporter::WriteBoard(uint32_t n) {
  // Refused while any Status is set, a user online included.
  if (Status != 0 || n == 0) return false;
  Messages.Write((n - 1) * kRaBoardSize, Buffer.Bytes);
  Board = n;
  return true;
}

void TRemoteAccess200Exporter::ClearBoard(uint32_t n) {
  // Only the name and JAM path are blanked on disk; the caller's buffer is restored afterwards.
  const TBoardRecord saved = Buffer;
  Buffer.SetPString(4, 40, "");
  Buffer.SetPString(145, 60, "");
  WriteBoard(n);
  Buffer = saved;
}

// --- version 2.50: records found through messages.rdx ---

TRemoteAccess250Exporter::TRemoteAccess250Exporter(const std::string& dir) : TRemoteAccessExporter(dir) {
  uint16_t version = 0;
  if (!fileutil::FileExists(ConfigFile)) {
    Status = MailboxStatus::NoConfigPath;
    return;
  }
  if (!ReadConfig(version)) {
    Status = kReadFailed;
    return;
  }
  if (version != kVersion250) {
    Status = MailboxStatus::WrongVersion;
    return;
  }
  ChangedFile = SystemDir + "messages.ra";
  if (fileutil::FileExists(ChangedFile)) MakeBackup();
  if (Status != 0) return;
  indexName_ = SystemDir + "messages.rdx";
  // A missing messages.ra is created empty here.
  if (fileutil::FileExists(ChangedFile)) {
    if (Messages.Load(ChangedFile) != 0) {
      Status = kReadFailed;
      return;
    }
  } else {
    Messages.Create(ChangedFile);
  }
  if (fileutil::FileExists(indexName_)) {
    std::string data;
    if (platform::ReadWholeFile(indexName_, data) != 0) {
      Status = kReadFailed;
      return;
    }
    bytes::Reader r(data);
    // Two bytes per entry, at most 60000 entries; a trailing odd byte is ignored, so a 9-byte file
    // gives 4 entries.
    Count = std::min(data.size() / 2, kIndexSize);
    for (size_t i = 0; i < Count; ++i) Index[i] = r.u16();
  }
  if (UserOnline()) Status = MailboxStatus::UserOnline;
}

// The index is written in any case, as far as it is in use.
TRemoteAccess250Exporter::~TRemoteAccess250Exporter() {
  // Empty when the constructor stopped before naming the index, so a start that failed early
  // writes no index.
  if (indexName_.empty()) return;
  bytes::Writer w;
  // Only the first Count entries are written; WriteBoard raises Count to the highest board it
  // added.
  for (size_t i = 0; i < Count; ++i) w.u16(Index[i]);
  platform::ReplaceFileAtomically(
      indexName_, std::string_view(reinterpret_cast<const char*>(w.data().data()), w.size()));
}

// Boards beyond the index have no place in it and are left out.
bool TRemoteAccess250Exporter::AcceptArea(const TArea* area) {
  return TRemoteAccessExporter::AcceptArea(area) && area->Rec.Nr <= kIndexSize;
}

bool TRemoteAccess250Exporter::ReadBoard(uint32_t n) {
  Buffer.Clear();
  Board = n;
  // An entry of 0 means the board has no record. Entry e names record e-1 at byte (e-1)*224, so
  // entry 3 reads from 448.
  if (n == 0 || n > kIndexSize || Index[n - 1] == 0) return false;
  const size_t offset = static_cast<size_t>(Index[n - 1] - 1) * kRaBoardSize;
  if (!Messages.Read(offset, kRaBoardSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(kRaBoardSize, 0);
    // A record that cannot be read is dropped from the index, so the next WriteBoard appends a new
    // one.
    Index[n - 1] = 0;
    return false;
  }
  return true;
}

bool TRemoteAccess250Exporter::WriteBoard(uint32_t n) {
  if (Status != 0 || n == 0 || n > kIndexSize) return false;
  Board = n;
  size_t record = 0;
  if (Index[n - 1] == 0) {
    // A board without a record is appended: with 5 records (1120 bytes) it becomes record 5, and
    // its entry is 6.
    record = Messages.Size() / kRaBoardSize;
    // The entry is a u16, so records past number 65534 cannot be indexed.
    if (record + 1 > 0xFFFF) return false;
    Index[n - 1] = static_cast<uint16_t>(record + 1);
    if (n > Count) Count = n;
  } else {
    record = Index[n - 1] - 1;
  }
  // The board number at offset 0 is what StoredBoard reads back for RecordMatchesArea.
  Buffer.SetU16(0, static_cast<uint16_t>(n));
  Messages.Write(record * kRaBoardSize, Buffer.Bytes);
  return true;
}

void TRemoteAccess250Exporter::ClearBoard(uint32_t n) {
  const TBoardRecord saved = Buffer;
  Buffer.SetPString(4, 40, "");
  Buffer.SetPString(145, 60, "");
  Buffer.SetU16(0, 0);
  WriteBoard(n);
  // The record stays in the file, but with its entry cleared ReadBoard no longer finds it and a
  // later write appends a new one.
  if (n >= 1 && n <= kIndexSize) Index[n - 1] = 0;
  Buffer = saved;
}
