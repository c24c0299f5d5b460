/*
 * Runs the shared walk that exports areas into a mailbox's board file. Export sends each area that
 * AcceptArea lets through to ExportArea, which places its record on board Rec.Nr, and then calls
 * Commit once to write the files held in memory. Status is shared by all steps: once it leaves Ok,
 * SetFromArea changes nothing, a failed WriteBoard or Commit sets WriteError, and the destructor
 * then copies the ".bak" file back. The constructor makes the backup, so it exists before any
 * write. Subclasses supply ReadBoard, WriteBoard, ClearBoard and the Set* hooks.
 */
#include "programs/configurator/mailbox_exporter.h"

#include "programs/configurator/list_file.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/area_collection.h"
#include "support/znlib/znstring.h"

std::string MailboxDirectory(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

TMailboxExporter::TMailboxExporter(const std::string& configFile, const std::string& changedFile)
    : ChangedFile(changedFile), ConfigFile(configFile) {
  if (!ChangedFile.empty() && fileutil::FileExists(ChangedFile)) MakeBackup();
}

TMailboxExporter::~TMailboxExporter() {
  if (Status == MailboxStatus::WriteError) RestoreBackup();
}

// With this default no record ever matches, so ExportArea scans the other boards without a hit and
// then overwrites board Rec.Nr.
bool TMailboxExporter::RecordMatchesArea(const TArea*) { return false; }

bool TMailboxExporter::AcceptArea(const TArea* area) {
  // Number 0 gives no board, and Hudson areas numbered above 200 are refused.
  if (!area || area->Rec.Nr == 0) return false;
  if (area->Rec.BaseTyp == MsgBaseType::Hudson && area->Rec.Nr > 200) return false;
  return !area->TestFlag(AreaFlag::ExcludeBbs);
}

void TMailboxExporter::SetFromArea(const TArea* area) {
  // After a backup or write failure the buffer is left as it is, so later boards are not filled
  // from areas.
  if (!area || Status != MailboxStatus::Ok) return;
  SetName(*area);
  SetBase(*area);
  SetKind(*area);
  SetLimits(*area);
  SetAka(*area);
  SetDefaults(*area);
  SetGroup(*area);
}

void TMailboxExporter::Export(const TAreaCollection* areas) {
  if (!areas) return;
  for (const auto& area : areas->Items) {
    if (!AcceptArea(area.get())) continue;
    ExportArea(*area);
  }
  // Commit runs only when every board write succeeded; a nonzero OS code becomes WriteError, which
  // the destructor answers with the backup.
  if (Status == MailboxStatus::Ok && Commit() != 0) Status = MailboxStatus::WriteError;
}

// The area's record found under board j moves to board n; its old place is
// emptied.
bool TMailboxExporter::MoveFrom(uint32_t j, uint32_t n, const TArea& area) {
  // Board j is in the buffer, loaded by the caller's ReadBoard(j), so its bytes the hooks don't
  // own move to n with it. The result is true even when the write fails, which ends the search.
  if (!RecordMatchesArea(&area)) return false;
  SetFromArea(&area);
  if (!WriteBoard(n)) Status = MailboxStatus::WriteError;
  ClearBoard(j);
  return true;
}

void TMailboxExporter::AnnounceArea(const TArea& area) {
  MessageProc(0, Number(area.Rec.Nr, 5) + "  " + std::string(1, area.Rec.BaseTyp.Letter()) + "  " +
                     ListText(area.Rec.Tag), 4);
}

void TMailboxExporter::ExportArea(const TArea& area) {
  const uint32_t n = area.Rec.Nr;
  AnnounceArea(area);
  // An empty board n, or one that already holds this area, is filled in place.
  if (!ReadBoard(n) || RecordMatchesArea(&area)) {
    SetFromArea(&area);
    if (!WriteBoard(n)) Status = MailboxStatus::WriteError;
    return;
  }
  bool found = false;
  // Lower boards are searched first, up to n-1, then boards above n until ReadBoard fails. So for
  // n=5, boards 1–4 are tried, then 6, 7 and on to the first missing board.
  for (uint32_t j = 1; j < n && !found && ReadBoard(j); ++j) found = MoveFrom(j, n, area);
  for (uint32_t j = n + 1; !found && ReadBoard(j); ++j) found = MoveFrom(j, n, area);
  if (found) return;
  // The buffer still holds the last board tried, so board n is loaded again to keep its own other
  // bytes.
  ReadBoard(n);
  SetFromArea(&area);
  if (!WriteBoard(n)) Status = MailboxStatus::WriteError;
}

void TMailboxExporter::MakeBackup() {
  MessageProc(0, "erstelle Backup von " + ChangedFile, 4);
  // The backup is ChangedFile with its extension forced to "bak". BackupFailed stops SetFromArea
  // from filling any record.
  if (!fileutil::CopyFile(ChangedFile, znstring::FORCEEXTENSION(ChangedFile, "bak")))
    Status = MailboxStatus::BackupFailed;
}

void TMailboxExporter::RestoreBackup() {
  MessageProc(0, "speichere Backup zurück " + ChangedFile, 4);
  fileutil::CopyFile(znstring::FORCEEXTENSION(ChangedFile, "bak"), ChangedFile);
}
