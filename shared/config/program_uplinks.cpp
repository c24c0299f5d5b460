// The program base's uplinks (uplink.h).
#include <string>

#include "platform/file_system.h"
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "shared/config/uplink.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

// Read once: a list that exists is kept, so a caller that wants the file
// again drops the list first. Without txruplnk.ini the older file is
// converted and txruplnk.ini written at once; the older file stays.
void TProgramBase::ReadUplinkIni() {
  if (UplinkList) return;
  const std::string fileName = HomeDir + "txruplnk.ini";
  if (!platform::PathExists(fileName)) {
    if (DebugMode) MessageProc(0, "read " + fileName, 1);
    ReadOldUplinkCfg();
    WriteUplinkIni();
    return;
  }
  UplinkList = std::make_unique<TUplinkList>();
  const bool read = inistore::LoadIni(fileName, [this](TIniFile& ini, int i) {
    if (std::unique_ptr<TUplink> uplink = UplinkFromSection(*ini.SectionAt(i)))
      UplinkList->push_back(std::move(uplink));
  });
  if (!read) InitStatus = InitState::Fatal;
}

void TProgramBase::WriteUplinkIni() {
  if (!UplinkList) return;
  // Written also without uplinks, so the conversion happens only once.
  inistore::SaveIni(HomeDir + "txruplnk.ini", true, inistore::EmptyList::Written, [this](TIniFile& ini) {
    int position = 0;
    for (const auto& uplink : *UplinkList)
      WriteUplinkSection(ini, "UpLink" + std::to_string(++position), uplink->Rec);
  });
}

void TProgramBase::ReadOldUplinkCfg() {
  if (UplinkList) return;
  UplinkList = std::make_unique<TUplinkList>();
  std::string text;
  if (platform::ReadWholeFile(HomeDir + "TXRUPLNK.CFG", text) != 0) return;
  for (const std::string& raw : TextLines(text)) {
    const std::string line = WithoutComment(raw);
    if (line.empty()) continue;
    if (std::unique_ptr<TUplink> uplink = UplinkFromOldLine(line))
      UplinkList->push_back(std::move(uplink));
  }
}
