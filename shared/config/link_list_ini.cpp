// The link list read from and written to its text store "txrlink.ini"; the
// entries of one link are described in link_ini.cpp.
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

bool TLinkCollection::LoadIni(const std::string& fileName) {
  // Every link is read, so one run names every value that does not read.
  bool valuesRead = true;
  const bool read = inistore::LoadIni(fileName, [&](TIniFile& ini, int i) {
    auto link = std::make_unique<TLink>();
    valuesRead = link->ReadIni(ini.SectionName(i), ini) && valuesRead;
    if (FindLink(link->Rec.Address)) {
      MessageProc(-1,
                  "Fehler: Link mehrfach vorhanden " + znstring::ADDRTOADDRSTR(link->Rec.Address),
                  255);
      return;
    }
    Insert(std::move(link));
  });
  if (read) Modified = false;
  return read && valuesRead;
}

TOthersChanges TLinkCollection::SaveIni(const std::string& fileName) {
  MessageProc(0, LangText(1002) + fileName, 1);
  const TOthersChanges taken = inistore::SaveIni(
      fileName, ConfigFile::Links, true, inistore::EmptyList::BackupOnly,
      [this](TIniFile& ini) {
        for (auto& link : Items) link->WriteIni(ini);
      },
      &Known);
  if (!taken.Empty()) MessageProc(-1, inistore::OthersChangesText(fileName, taken), 2);
  Modified = false;
  return taken;
}
