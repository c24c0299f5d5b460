/*
 * Exports areas as fixed-size board records into MAREAS.DAT in the directory named in CONFIG.TG,
 * and keeps the optional MAREAS.IDX name index in step. The constructor reads the configuration,
 * backs up and loads the area file, and loads the index if there is one; any failure is left in
 * Status. The Set methods fill record fields in Buffer, and WriteBoard writes the record and
 * points the index entry of its base name at it. Commit commits the area file and then the index.
 */
#include "programs/configurator/telegade_exporter.h"

#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "shared/fileio/file_paths.h"
#include "support/znlib/znstring.h"

namespace {

// The Status used when CONFIG.TG reads without an error code but is shorter than its fixed size.
constexpr int16_t kReadFailed = 100;
constexpr size_t kAreaDirOffset = 2;
constexpr uint8_t kJam = 1;
constexpr uint8_t kSquish = 2;
constexpr size_t kNetworks = 20;
constexpr size_t kNetworkEntrySize = 39;
constexpr size_t kBaseNameSize = 8;

// The network's texts: record offset, NETWORK.DAT offset.
constexpr std::pair<size_t, size_t> kNetworkTexts[] = {{100, 836}, {141, 877}, {182, 1009}};
constexpr size_t kNetworkTextSize = 40;

// Index names are the first 8 characters of the base name, upper-cased, so names written here and
// names searched for compare alike.
std::string IndexName(const std::string& baseName) {
  return znstring::STUPCASE(baseName.substr(0, kBaseNameSize));
}

}  // namespace

TTelegadeExporter::TTelegadeExporter(const std::string& dir) : TMailboxExporter(dir + "CONFIG.TG", "") {
  std::string data;
  const int rc = platform::ReadWholeFile(ConfigFile, data);
  if (rc != 0 || data.size() < kTelegadeConfigSize) {
    Status = static_cast<int16_t>(rc != 0 ? rc : kReadFailed);
    return;
  }
  bytes::Reader config(data);
  config.seek(kAreaDirOffset);
  AreaDir = MailboxDirectory(config.pstring(255));
  ChangedFile = AreaDir + "MAREAS.DAT";
  // A backup is made before anything is loaded; MakeBackup may set Status, which is checked next.
  if (fileutil::FileExists(ChangedFile)) MakeBackup();
  if (Status != MailboxStatus::Ok) return;
  if (!fileutil::FileExists(ChangedFile) || Areas.Load(ChangedFile) != 0) {
    Status = MailboxStatus::ConfigNotFound;
    return;
  }
  // Without its index Telegade still finds the areas; the index is then
  // simply not kept.
  const std::string indexName = AreaDir + "MAREAS.IDX";
  hasIndex_ = fileutil::FileExists(indexName) && Index.Load(indexName) == 0;
}

bool TTelegadeExporter::AcceptArea(const TArea* area) {
  return TMailboxExporter::AcceptArea(area) &&
         (area->Rec.BaseTyp == MsgBaseType::Jam || area->Rec.BaseTyp == MsgBaseType::Squish);
}

void TTelegadeExporter::ExportArea(const TArea& area) {
  // Number of whole records in the area file. An area numbered inside that range goes to the base
  // export. Any other area first looks for a record with the same tag and base type and rewrites
  // it in place, and falls back to the base export only when no such record exists.
  const size_t records = Areas.Size() / kTelegadeBoardSize;
  if (area.Rec.Nr < records) {
    TMailboxExporter::ExportArea(area);
    return;
  }
  for (uint32_t j = 0; j < records; ++j) {
    if (!ReadBoard(j) || !RecordMatchesArea(&area)) continue;
    AnnounceArea(area);
    SetFromArea(&area);
    if (!WriteBoard(j)) Status = MailboxStatus::WriteError;
    return;
  }
  TMailboxExporter::ExportArea(area);
}

bool TTelegadeExporter::ReadBoard(uint32_t n) {
  // A failed read leaves a zeroed record in Buffer, so no field of an earlier board carries over.
  if (!Areas.Read(static_cast<size_t>(n) * kTelegadeBoardSize, kTelegadeBoardSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(kTelegadeBoardSize, 0);
    return false;
  }
  return true;
}

bool TTelegadeExporter::WriteBoard(uint32_t n) {
  if (Status != MailboxStatus::Ok) return false;
  // A number past the end is clamped to the record count, so the record is appended: with 3
  // records, n = 7 writes at record 3.
  const size_t position = std::min<size_t>(n, Areas.Size() / kTelegadeBoardSize);
  Areas.Write(position * kTelegadeBoardSize, Buffer.Bytes);
  Board = n;
  // The index entry for the base name at offset 82 is pointed at the record just written.
  UpdateIndex(Buffer.PString(82, kBaseNameSize), static_cast<uint16_t>(position));
  return true;
}

void TTelegadeExporter::ClearBoard(uint32_t n) {
  // Buffer is saved and restored, so a caller's prepared record survives the clearing of another
  // board.
  const TBoardRecord saved = Buffer;
  const size_t position = std::min<size_t>(n, Areas.Size() / kTelegadeBoardSize);
  Buffer.Clear();
  WriteBoard(n);
  // A record moved to another board has its entry pointed there already;
  // only an entry still naming the emptied record is freed.
  if (hasIndex_) {
    const size_t entry = FindIndexEntry(IndexName(saved.PString(82, kBaseNameSize)));
    if (entry != 0 && IndexRecordNumber(entry) == position) SetIndexRecordNumber(entry, kTelegadeFreeEntry);
  }
  Buffer = saved;
}

size_t TTelegadeExporter::FindIndexEntry(const std::string& upperName) const {
  // Entry 0 is never searched, so 0 serves as 'not found'. Entries marked free are skipped, and
  // the scan stops at the first unreadable entry.
  if (upperName.empty()) return 0;
  std::vector<uint8_t> bytes;
  for (size_t entry = 1; Index.Read(entry * kTelegadeIndexSize, kTelegadeIndexSize, bytes); ++entry) {
    TBoardRecord record(kTelegadeIndexSize);
    record.Bytes = bytes;
    if (record.U16(9) != kTelegadeFreeEntry && record.PString(0, kBaseNameSize) == upperName) return entry;
  }
  return 0;
}

uint16_t TTelegadeExporter::IndexRecordNumber(size_t entry) const {
  std::vector<uint8_t> bytes;
  if (!Index.Read(entry * kTelegadeIndexSize + 9, 2, bytes)) return kTelegadeFreeEntry;
  // The record number is two little-endian bytes at offset 9 of the entry; an unreadable entry
  // reads as free.
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void TTelegadeExporter::SetIndexRecordNumber(size_t entry, uint16_t p) {
  TBoardRecord number(2);
  number.SetU16(0, p);
  Index.Write(entry * kTelegadeIndexSize + 9, number.Bytes);
}

void TTelegadeExporter::UpdateIndex(const std::string& baseName, uint16_t p) {
  if (!hasIndex_ || baseName.empty()) return;
  const std::string name = IndexName(baseName);
  const size_t entry = FindIndexEntry(name);
  if (entry != 0) {
    // An existing entry is rewritten only when its number differs.
    if (IndexRecordNumber(entry) != p) SetIndexRecordNumber(entry, p);
    return;
  }
  // There is no entry to free, so nothing is written.
  if (p == kTelegadeFreeEntry) return;
  // Record 0 is not an entry; an index too short to hold it gets it zeroed.
  const size_t end = std::max<size_t>(Index.Size() / kTelegadeIndexSize, 1);
  TBoardRecord record(kTelegadeIndexSize);
  record.SetPString(0, kBaseNameSize, name);
  record.SetU16(9, p);
  Index.Write(end * kTelegadeIndexSize, record.Bytes);
}

bool TTelegadeExporter::RecordMatchesArea(const TArea* area) {
  if (!area) return false;
  // A record matches on the same tag after upper-casing the stored name, and for JAM or Squish
  // areas also on the matching base byte; other base types match on the tag alone.
  if (znstring::STUPCASE(Buffer.PString(0, 40)) != area->Rec.Tag) return false;
  const uint8_t base = Buffer.U8(270);
  if (area->Rec.BaseTyp == MsgBaseType::Squish) return base == kSquish;
  if (area->Rec.BaseTyp == MsgBaseType::Jam) return base == kJam;
  return true;
}

void TTelegadeExporter::SetName(const TArea& area) { Buffer.SetPString(0, 40, area.Rec.Tag); }

void TTelegadeExporter::SetBase(const TArea& area) {
  const std::string path = area.Rec.Path;
  // The path is split: the directory goes into the text at 41, and the file name, cut to 8, goes
  // in at 82. That file name is also the name the index uses.
  Buffer.SetPString(41, 40, MailboxDirectory(znstring::JUSTPATHNAME(path)));
  Buffer.SetPString(82, kBaseNameSize, znstring::JUSTFILENAME(path));
  if (area.Rec.BaseTyp == MsgBaseType::Jam) Buffer.SetU8(270, kJam);
  if (area.Rec.BaseTyp == MsgBaseType::Squish) Buffer.SetU8(270, kSquish);
}

void TTelegadeExporter::SetKind(const TArea& area) {
  switch (area.Rec.Typ) {
    case AreaKind::Local: Buffer.SetU8(271, 1); break;
    case AreaKind::Netmail: Buffer.SetU8(271, 2); break;
    // Local areas get 1, netmail gets 2 and every other kind gets 3.
    default: Buffer.SetU8(271, 3);
  }
}

void TTelegadeExporter::SetLimits(const TArea& area) {
  Buffer.SetU16(264, area.Rec.MaxMsgs);
  Buffer.SetU16(266, area.Rec.AgeExtra);
}

void TTelegadeExporter::SetAka(const TArea& area) {
  std::string data;
  // Without a readable, full-size NETWORK.DAT the method returns at once, so the origin line is
  // not set either.
  if (platform::ReadWholeFile(AreaDir + "NETWORK.DAT", data) != 0 || data.size() < kTelegadeNetworkSize) return;
  TBoardRecord networks(kTelegadeNetworkSize);
  networks.Bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kTelegadeNetworkSize));
  // Networks are numbered from 1. The first one whose address, at the start of its 39-byte entry,
  // equals the area's main AKA is stored at 329. It supplies only fields that are still empty or
  // zero, so values already in the record stay.
  for (size_t i = 1; i <= kNetworks; ++i) {
    if (!znstring::SAMEADDR(networks.Addr(kNetworkEntrySize * (i - 1)), area.Rec.MainAka)) continue;
    Buffer.SetU8(329, static_cast<uint8_t>(i));
    for (const auto& [offset, source] : kNetworkTexts)
      if (Buffer.PString(offset, kNetworkTextSize).empty())
        Buffer.SetPString(offset, kNetworkTextSize, networks.PString(source, kNetworkTextSize));
    for (size_t k = 0; k < 4; ++k)
      if (Buffer.U8(325 + k) == 0) Buffer.SetU8(325 + k, networks.U8(831 + k));
    if (Buffer.U8(339) == 0) Buffer.SetU8(339, networks.U8(918));
    break;
  }
  Buffer.SetPString(274, 50, area.GetOrigin());
}

void TTelegadeExporter::SetDefaults(const TArea&) {
  // An empty text at 182 gets a fixed default; a text already set is kept.
  if (Buffer.PString(182, kNetworkTextSize).empty()) Buffer.SetPString(182, kNetworkTextSize, "s35000");
}

int TTelegadeExporter::Commit() {
  const int rc = Areas.Commit();
  // The index is committed only when it exists and the area file committed without error; the
  // first nonzero code is returned.
  if (rc != 0 || !hasIndex_) return rc;
  return Index.Commit();
}
