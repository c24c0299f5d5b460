// The link list read from and written to its text store "txrlink.ini"; the
// entries of one link are described in link_ini.cpp.
#include "platform/file.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

bool TLinkCollection::LoadIni(const std::string& fileName) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  TIniFile ini(fileName);
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    return false;
  }
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    auto link = std::make_unique<TLink>();
    link->ReadIni(ini.SectionName(i), ini);
    if (FindLink(link->Rec.Address)) {
      MessageProc(-1,
                  "Fehler: Link mehrfach vorhanden " + znstring::ADDRTOADDRSTR(link->Rec.Address),
                  255);
      continue;
    }
    Insert(std::move(link));
  }
  Modified = false;
  return true;
}

void TLinkCollection::SaveIni(const std::string& fileName) {
  MessageProc(0, LangText(1002) + " ZNLINK.INI " + fileName, 1);
  fileutil::BackupFile(fileName, true);
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  ini->FilePermissions = platform::kPrivateFileMode;
  for (auto& link : Items) link->WriteIni(*ini);
  Modified = false;
}
