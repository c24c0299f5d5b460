// The area list read from and written to its text store "txrarea.ini"; the
// entries of one area are described in area_ini.cpp.
#include "shared/config/area_collection.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"

bool TAreaCollection::LoadIni(const std::string& fileName, const TLinkCollection* linkList) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  TIniFile ini(fileName);
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    return false;
  }
  // Every area is read, so one run names every field that does not fit.
  bool fits = true;
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    auto area = std::make_unique<TArea>();
    fits = area->ReadIni(ini, ini.SectionName(i), linkList) && fits;
    Insert(std::move(area));
  }
  Modified = false;
  return fits;
}

void TAreaCollection::SaveIni(const std::string& fileName) {
  MessageProc(0, LangText(1002) + " TXRAREA.INI " + fileName, 1);
  fileutil::BackupFile(fileName);
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  for (auto& area : Items) area->WriteIni(*ini);
  Modified = false;
}
