/*
 * Reads and writes the INI text stores of record lists. LoadIni opens the file and hands each
 * section number to a caller callback. SaveIni builds a new TIniFile, reads another program's
 * changes only when the snapshot says the file changed, and moves the old file to its backup
 * before filling the new file through writeSections. It then writes the file or, for an empty
 * list, removes it. OthersChangesText turns the changes taken from another program into one
 * message line for the sysop.
 */
#include "shared/config/ini_store.h"

#include <memory>

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"

namespace inistore {

// Returns false after reporting ErrorText at level 255 when the file does not parse, so the
// callback is never called for a broken file.
bool LoadIni(const std::string& fileName, const std::function<void(TIniFile&, int section)>& readSection) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  TIniFile ini(fileName);
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    return false;
  }
  // Section numbers run from 1 to SectionCount inclusive; a duplicated section name still gets its
  // own number.
  for (int i = 1; i <= ini.SectionCount(); ++i) readSection(ini, i);
  return true;
}

TOthersChanges SaveIni(const std::string& fileName, ConfigFile kind, bool isPrivate, EmptyList empty,
                       const std::function<void(TIniFile&)>& writeSections, std::optional<TStoreSnapshot>* known,
                       const TStoreList& list) {
  // Made before the old file becomes the backup, so the new one keeps its layout.
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  std::unique_ptr<TIniFile> theirs;
  // The disk copy is read only when a snapshot exists and reports a change, and this must happen
  // before BackupFile moves the old file away.
  if (known && *known && (*known)->ChangedIn(fileName)) theirs = std::make_unique<TIniFile>(fileName);
  fileutil::BackupFile(fileName, isPrivate);
  ini->Vocabulary = VocabularyOf(kind);
  if (isPrivate) ini->FilePermissions = platform::kPrivateFileMode;
  writeSections(*ini);
  TOthersChanges taken;
  std::optional<TStoreSnapshot> ours;
  // The snapshot is taken before the other program's changes are merged in, so after a good write
  // it holds only what this program produced.
  if (known) ours.emplace(*ini);
  // A copy that failed to parse is ignored, so nothing is taken from it.
  if (theirs && theirs->Status() == TIniStatus::Ok) taken = (*known)->TakeOthersChanges(*theirs, *ini, list);
  // If writeSections set nothing, a BackupOnly store is removed, and the backup alone remains; the
  // snapshot stays as it was.
  if (!ini->Modified && empty == EmptyList::BackupOnly) {
    platform::RemoveFile(fileName);
    return taken;
  }
  // On a failed write the snapshot is left unchanged, so the next save still compares against what
  // was last written successfully.
  if (ini->Write() != 0)
    MessageProc(-1, "Error: beim schreiben von " + fileName, 4);
  else if (known)
    *known = std::move(ours);
  // Tried once and reported; not again when the document goes.
  ini->Modified = false;
  return taken;
}

// Example: addedSections {X} and changedSections {Y, Z} append " neu X; geändert Y Z" to the
// file's sentence.
std::string OthersChangesText(const std::string& fileName, const TOthersChanges& taken) {
  if (taken.Empty()) return "";
  // Joins names with single spaces and no leading space.
  auto names = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& name : list) text += (text.empty() ? "" : " ") + name;
    return text;
  };
  std::string text = fileName + " wurde inzwischen von einem anderen Programm geändert, übernommen:";
  if (!taken.addedSections.empty()) text += " neu " + names(taken.addedSections);
  // The ';' separates the two parts only when both are present.
  if (!taken.changedSections.empty())
    text += std::string(taken.addedSections.empty() ? "" : ";") + " geändert " + names(taken.changedSections);
  return text;
}

}  // namespace inistore
