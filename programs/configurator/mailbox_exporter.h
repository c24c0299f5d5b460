#pragma once
// TMailboxExporter: the frame of every export of the message areas into
// the area file of a bulletin-board program (the mailbox). It walks the
// area list, finds each area's board record in the mailbox file (under
// its number or, moved, under another), lets the exporter set the fields
// it owns and writes the record back; every other byte of a record keeps
// what the mailbox file held. The changed file is backed up to ".bak"
// first. Exporters hold the mailbox files in memory and write them back at
// once when the export is done, so the mailbox never reads a half-written
// area file.
#include <cstdint>
#include <string>

#include "shared/config/area.h"

class TAreaCollection;

// Status values of an exporter.
namespace MailboxStatus {
inline constexpr int16_t Ok = 0;
inline constexpr int16_t NoConfigPath = 101;
inline constexpr int16_t ConfigNotFound = 102;
inline constexpr int16_t WrongVersion = 103;
inline constexpr int16_t UserOnline = 1000;
inline constexpr int16_t WriteError = -999;
inline constexpr int16_t BackupFailed = -900;
}  // namespace MailboxStatus

class TMailboxExporter {
 public:
  // Makes the backup at once when changedFile names an existing file.
  TMailboxExporter(const std::string& configFile, const std::string& changedFile);
  // After a failed write the backup goes back over the changed file.
  virtual ~TMailboxExporter();
  TMailboxExporter(const TMailboxExporter&) = delete;
  TMailboxExporter& operator=(const TMailboxExporter&) = delete;

  int16_t Status = MailboxStatus::Ok;
  uint32_t Board = 0;
  std::string ChangedFile;
  std::string ConfigFile;
  std::string MailboxDir;

  virtual bool UserOnline() { return false; }
  // Whether the board record in the buffer describes this area.
  virtual bool RecordMatchesArea(const TArea* area);
  // Loads board n into the buffer; false when it has no record.
  virtual bool ReadBoard(uint32_t n) = 0;
  // Writes the buffer as board n.
  virtual bool WriteBoard(uint32_t n) = 0;
  // Writes board n emptied; the buffer is unchanged afterwards.
  virtual void ClearBoard(uint32_t n) = 0;
  // The areas every mailbox takes; each exporter narrows it.
  virtual bool AcceptArea(const TArea* area);
  virtual void SetName(const TArea&) {}
  virtual void SetBase(const TArea&) {}
  virtual void SetKind(const TArea&) {}
  virtual void SetDefaults(const TArea&) {}
  virtual void SetAka(const TArea&) {}
  virtual void SetLimits(const TArea&) {}
  virtual void SetGroup(const TArea&) {}
  // The area tag stored in the buffered record.
  virtual std::string GetAreaTag() { return ""; }
  virtual void SetFromArea(const TArea* area);
  // Every accepted area of the area list to its board, then the mailbox
  // files written back; nothing without a list.
  virtual void Export(const TAreaCollection* areas);
  virtual void MakeBackup();
  virtual void RestoreBackup();

 protected:
  // Writes the mailbox files held in memory; 0 or an OS error code.
  virtual int Commit() { return 0; }
  // The area's line on the console, then its record to board Rec.Nr: in
  // place, moved there from another board, or new.
  virtual void ExportArea(const TArea& area);
  void AnnounceArea(const TArea& area);

 private:
  bool MoveFrom(uint32_t j, uint32_t n, const TArea& area);
};

// The directory text with a '/' at its end; '' stays '' (the current directory).
std::string MailboxDirectory(const std::string& dir);
