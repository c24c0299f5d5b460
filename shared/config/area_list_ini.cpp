// The area list read from and written to its text store "txrarea.ini"; the
// entries of one area are described in area_ini.cpp.
#include "shared/config/area_collection.h"
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"

bool TAreaCollection::LoadIni(const std::string& fileName, const TLinkCollection* linkList) {
  // Every area is read, so one run names every field that does not fit.
  bool fits = true;
  const bool read = inistore::LoadIni(fileName, [&](TIniFile& ini, int i) {
    auto area = std::make_unique<TArea>();
    fits = area->ReadIni(ini, ini.SectionName(i), linkList) && fits;
    Insert(std::move(area));
  });
  if (!read) return false;
  Modified = false;
  return fits;
}

TOthersChanges TAreaCollection::SaveIni(const std::string& fileName) {
  MessageProc(0, LangText(1002) + " TXRAREA.INI " + fileName, 1);
  const TOthersChanges taken = inistore::SaveIni(
      fileName, ConfigFile::Areas, false, inistore::EmptyList::BackupOnly,
      [this](TIniFile& ini) {
        for (auto& area : Items) area->WriteIni(ini);
      },
      &Known, {"Link", "Linkcount"});
  if (!taken.Empty()) MessageProc(-1, inistore::OthersChangesText(fileName, taken), 2);
  Modified = false;
  return taken;
}
