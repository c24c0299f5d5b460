#include "shared/config/ini_store.h"

#include <memory>

#include "platform/file.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"

namespace inistore {

bool LoadIni(const std::string& fileName, const std::function<void(TIniFile&, int section)>& readSection) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  TIniFile ini(fileName);
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    return false;
  }
  for (int i = 1; i <= ini.SectionCount(); ++i) readSection(ini, i);
  return true;
}

void SaveIni(const std::string& fileName, bool isPrivate, EmptyList empty,
             const std::function<void(TIniFile&)>& writeSections) {
  // Made before the old file becomes the backup, so the new one keeps its layout.
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  fileutil::BackupFile(fileName, isPrivate);
  if (isPrivate) ini->FilePermissions = platform::kPrivateFileMode;
  writeSections(*ini);
  if (!ini->Modified && empty == EmptyList::BackupOnly) return;
  if (ini->Write() != 0) MessageProc(-1, "Error: beim schreiben von " + fileName, 4);
  // Tried once and reported; not again when the document goes.
  ini->Modified = false;
}

}  // namespace inistore
