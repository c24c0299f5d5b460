// Loading the stores at start: the language texts (shipped_files.h), then
// groups, links, areas, uplinks and packers (home directory). A compiled
// store is rebuilt from its text file when it is missing, older than the
// text file, of another data level or damaged, and after the command
// COMPILE; a text file that is missing is rebuilt from its compiled store.
//
// A text store that is not an INI document ends the start (-999) and is not
// compiled, so its compiled store is not replaced by an empty one. Nothing
// is compiled or reconstructed after a store failed to load either: the area
// store holds its link connections by address, and written from a link list
// that is missing it would keep the areas disconnected for good. For the
// same reason the area store is compiled anew whenever the link store was.
#include <string>

#include "platform/file_system.h"
#include "shared/config/language_table.h"
#include "shared/config/program_base.h"
#include "shared/config/shipped_files.h"
#include "shared/fileio/message_proc.h"

namespace {

// A compiled store cut short (a kill or a full disk while it was written)
// is no reason to stop every run: its text file, which the sysop keeps, is
// compiled instead.
void ReportDamagedCompiledStore(const std::string& stem) {
  MessageProc(-1, stem + ".txr beschädigt, wird neu aus " + stem + ".ini erstellt", 4);
}

}  // namespace

InitState TProgramBase::LoadStores() {
  LoadLanguage();

  ReadGroupIni();

  const std::string linkIni = HomeDir + "txrlink.ini";
  const std::string linkTxr = HomeDir + "txrlink.txr";
  bool linksLoaded = true, linksCompiled = false;
  const InitState beforeLinks = InitStatus;
  switch (CompileCheck(linkIni, linkTxr)) {
    case 0:
      linksLoaded = LoadLinkTxr();
      if (linksLoaded) break;
      InitStatus = beforeLinks;
      ReportDamagedCompiledStore("txrlink");
      [[fallthrough]];
    case 1:
      MessageProc(0, LangText(1004) + "txrlink.ini", 2);
      linksLoaded = LoadLinkIni();
      if (linksLoaded) {
        LinkList->SaveTxr(linkTxr);
        linksCompiled = true;
      } else {
        InitStatus = InitState::Fatal;
      }
      break;
    default:
      if (LoadLinkTxr()) {
        MessageProc(0, "rekonstruiere txrlink.ini", 2);
        LinkList->SaveIni(linkIni);
      } else if (platform::PathExists(linkTxr)) {
        MessageProc(-1, "Fehler beim rekonstruieren von txrlink.txr", 4);
        linksLoaded = false;
      }
      break;
  }

  const std::string areaIni = HomeDir + "txrarea.ini";
  const std::string areaTxr = HomeDir + "txrarea.txr";
  bool areasLoaded = true;
  int areaCheck = CompileCheck(areaIni, areaTxr);
  if (areaCheck == 0 && linksCompiled) areaCheck = 1;
  const InitState beforeAreas = InitStatus;
  switch (areaCheck) {
    case 0:
      areasLoaded = LoadAreaTxr(LinkList.get());
      if (areasLoaded && InitStatus == beforeAreas) break;
      InitStatus = beforeAreas;
      ReportDamagedCompiledStore("txrarea");
      [[fallthrough]];
    case 1:
      MessageProc(0, LangText(1004) + "txrarea.ini", 2);
      areasLoaded = LoadAreaIni(LinkList.get());
      if (!areasLoaded)
        InitStatus = InitState::Fatal;
      else if (linksLoaded)
        SaveAreaTxr();
      break;
    default:
      if (LoadAreaTxr(LinkList.get())) {
        if (linksLoaded) {
          MessageProc(0, "rekonstruiere txrarea.ini", 2);
          AreaList->SaveIni(areaIni);
        }
      } else if (platform::PathExists(areaTxr)) {
        MessageProc(-1, "Fehler beim rekonstruieren von txrarea.txr", 4);
        MessageProc(-1, "wenn aktuelle TXRAREA.INI existiert txrarea.txr löschen", 4);
        areasLoaded = false;
      }
      break;
  }
  StoresIncomplete = !linksLoaded || !areasLoaded;
  // What the next save compares the files with, to keep what another
  // program writes to them meanwhile.
  if (linksLoaded && LinkList) LinkList->Known = TStoreSnapshot::OfFile(linkIni);
  if (areasLoaded && AreaList) AreaList->Known = TStoreSnapshot::OfFile(areaIni);

  ReadUplinkIni();
  ReadZipIni();
  return InitStatus;
}

void TProgramBase::LoadLanguage() {
  const std::string source = FindShippedFile(ProgramDir, "txrlng.cfg");
  if (source.empty()) {
    std::string places;
    for (const std::string& place : ShippedFilePlaces(ProgramDir, "txrlng.cfg"))
      places += (places.empty() ? "" : ", ") + place;
    MessageProc(-1, "Sprachdatei txrlng.cfg nicht gefunden (gesucht: " + places + ")", 4);
    InitStatus = InitState::NoLanguageFile;
    return;
  }
  const std::string compiledDir = CompiledFileDir(source, HomeDir);
  // A text asked for earlier in the start was looked up beside the program.
  FreeLanguageTable();
  SetLanguageDirectory(compiledDir);
  if (CompileCheck(source, compiledDir + "txrlng.txr") == 0) {
    LangText(1);
  } else {
    MessageProc(0, "compile txrlng.cfg", 2);
    CompileLanguage(source, compiledDir);
  }
}
