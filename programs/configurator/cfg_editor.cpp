#include "programs/configurator/cfg_editor.h"

#include "platform/file_system.h"
#include "programs/configurator/locked_save.h"
#include "shared/config/config_keys.h"
#include "shared/config/ini_file.h"
#include "shared/config/store_header.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

TCfgEditor* ConfigEditor = nullptr;

namespace {

const char* const kLinkDefaultsIni = "TXRLNK00.INI";
const char* const kOldLinkDefaults = "TXRLNK00.TXR";
const char* const kGroupIni = "txrgroup.ini";

}  // namespace

TCfgEditor::TCfgEditor() : TMailEngine(InstallerMode) {
  ConfigEditor = this;
  // An unsafe home is neither read nor written (unsafe_config.h).
  if (!UnsafeConfig.empty()) return;
  ReadGroupIni();
  // A configuration without a group file gets one with the groups in use,
  // so the sysop finds them to edit.
  // A home that cannot be written was named by the start already.
  if (!fileutil::FileExists(HomeDir + kGroupIni) && HomeNotWritable().empty() &&
      !SaveUnderLock(*this, [this] { WriteGroupIni(); }))
    MessageProc(-1, std::string("anderer Task aktiv, ") + kGroupIni + " nicht erstellt", 4);
  ReportForeignAkas();
}

TCfgEditor::~TCfgEditor() {
  if (ConfigEditor == this) ConfigEditor = nullptr;
  // The base saves changed stores at shutdown; it does so only while this
  // program holds the lock (released by the base after saving). Refused,
  // the changes are dropped and said so, never written beside another run.
  if (!HasUnsavedStores() || Lock(true)) return;
  if (AreaList && AreaList->IsModified())
    MessageProc(-1, "anderer Task verwendet TXRAREA.INI, Änderungen nicht gespeichert", 4);
  if (LinkList && LinkList->IsModified())
    MessageProc(-1, "anderer Task verwendet TXRLINK.INI, Änderungen nicht gespeichert", 4);
  AreaList.reset();
  LinkList.reset();
}

bool TCfgEditor::HasUnsavedStores() const {
  return (AreaList && AreaList->IsModified()) || (LinkList && LinkList->IsModified());
}

void TCfgEditor::ReportForeignAkas() {
  if (AreaList) {
    for (const auto& area : AreaList->Items) {
      if (area->Rec.Typ != AreaKind::Echomail || IsOwnAka(area->Rec.MainAka)) continue;
      const std::string text = "falsche MainAKA im Area " + area->Rec.Tag;
      MessageProc(-1, text, 4);
      AddSysopReport(text);
    }
  }
  if (LinkList) {
    for (const auto& link : LinkList->Items) {
      if (IsOwnAka(link->Rec.UseAka)) continue;
      const std::string address = znstring::ADDRTOADDRSTR(link->Rec.Address);
      MessageProc(-1, "Falsche AbsenderAKA beim Link " + address, 4);
      AddSysopReport("falsche AbsenderAKA beim Link " + address);
    }
  }
}

void TCfgEditor::LoadLinkDefaults() {
  if (LinkDefaults) return;
  const std::string oldFile = HomeDir + kOldLinkDefaults;
  if (fileutil::FileExists(oldFile)) {
    ReadOldLinkDefaults();
    // The old file goes only once its content is safe in the INI file; a
    // file that could not be read stays for the sysop to look at.
    if (LinkDefaults) {
      WriteLinkDefaults();
      if (fileutil::FileExists(HomeDir + kLinkDefaultsIni)) fileutil::EraseFile(oldFile);
    }
    return;
  }
  const std::string iniFile = HomeDir + kLinkDefaultsIni;
  if (!fileutil::FileExists(iniFile)) return;
  TIniFile ini(iniFile);
  const std::string section = ini.SectionName(1);
  if (section.empty()) return;
  auto link = std::make_unique<TLink>();
  link->ReadIni(section, ini);
  LinkDefaults = std::move(link);
}

void TCfgEditor::ReadOldLinkDefaults() {
  if (LinkDefaults) return;
  std::string data;
  if (platform::ReadWholeFile(HomeDir + kOldLinkDefaults, data) != 0) return;
  bytes::Reader r(data);
  const StoreHeader header = ReadStoreHeader(r);
  if (!r.ok() || header.DataLevel != kStoreDataLevel) {
    MessageProc(-1, "Data-Level beim lesen der Linkvorgaben nicht korrekt", 4);
    return;
  }
  if (header.Count == 0) return;
  auto link = std::make_unique<TLink>();
  link->Load(r);
  if (!r.ok()) return;
  LinkDefaults = std::move(link);
}

void TCfgEditor::WriteLinkDefaults() {
  if (!LinkDefaults) return;
  // The file holds the defaults and nothing else: written anew, so a
  // changed defaults address cannot leave the old section in front.
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(HomeDir + kLinkDefaultsIni);
  ini->FilePermissions = platform::kPrivateFileMode;
  ini->Vocabulary = VocabularyOf(ConfigFile::Links);
  LinkDefaults->WriteIni(*ini);
  if (ini->Write() != 0) MessageProc(-1, "Linkvorgaben nicht gespeichert: " + ini->FileName, 4);
}
