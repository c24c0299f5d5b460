/*
 * Converts uplinks between records and either the sections of txruplnk.ini or the lines of the
 * older TXRUPLNK.CFG, and loads or saves the uplink store of a home. LoadUplinkStore reads the INI
 * file when it exists. Without it, LoadUplinkStore parses the older file line by line and at once
 * writes the result as the INI file, so the older form is read only until then. Both parsers cut
 * the manager and echo list names to their size limits and set Key from zone and echo list length.
 */
#include "shared/config/uplink.h"

#include "platform/file_system.h"
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

const std::string kDefaultMgr = "AreaMgr";

// A missing key reads as 0. The 32-bit value is cast to 16 bits, so only its low bits are kept.
uint16_t Number(const TIniSection& section, const char* key) {
  const TIniEntry* entry = TIniFile::FindKey(section, key);
  int32_t value = 0;
  if (entry != nullptr) znstring::STR2LONG(entry->Value, value);
  return static_cast<uint16_t>(value);
}

// Key is Zone * 256 plus the byte length of the echo list file; for example, zone 2 with
// "/fido/fidonet.na" (16 bytes) gives 528. It is computed after each parse and never written.
void SetKey(UplinkRecord& rec) {
  rec.Key = static_cast<int32_t>(rec.Zone) * 256 + static_cast<int32_t>(rec.EchoListFile.size());
}

// A key given empty returns "", not absent, so MGR= keeps an empty manager while a missing MGR
// takes the default.
std::string Text(const TIniSection& section, const char* key, const std::string& absent) {
  const TIniEntry* entry = TIniFile::FindKey(section, key);
  return entry != nullptr ? entry->Value : absent;
}

}  // namespace

std::unique_ptr<TUplink> UplinkFromSection(const TIniSection& section) {
  auto uplink = std::make_unique<TUplink>();
  UplinkRecord& rec = uplink->Rec;
  rec.Zone = Number(section, "ZONE");
  // A section whose zone reads as 0, whether absent or ZONE=0, gives no uplink.
  if (rec.Zone == 0) return nullptr;
  znstring::PARSEADDR(Text(section, "AKA", ""), NullAddr, rec.Aka);
  const std::string group = Text(section, "GROUP", "");
  // Only the first letter of GROUP is kept ("Fido" gives 'F'); an empty or missing group becomes a
  // blank.
  rec.Group = group.empty() ? ' ' : group[0];
  rec.Mgr = Text(section, "MGR", kDefaultMgr).substr(0, kUplinkMgrSize);
  rec.EchoListFile = Text(section, "ECHOLISTFILE", "").substr(0, kUplinkEchoListFileSize);
  rec.ReadLevel = Number(section, "READLEVEL");
  rec.WriteLevel = Number(section, "WRITELEVEL");
  rec.AreaMaxMsgs = Number(section, "AREAMAXMSGS");
  rec.AreaMinMsgs = Number(section, "AREAMINMSGS");
  rec.AreaDaysOld = Number(section, "AREADAYSOLD");
  SetKey(rec);
  return uplink;
}

void WriteUplinkSection(TIniFile& ini, const std::string& name, const UplinkRecord& rec) {
  ini.SetLong(name, "ZONE", rec.Zone);
  ini.SetString(name, "AKA", znstring::ADDRTOADDRSTR(rec.Aka));
  ini.SetString(name, "GROUP", std::string(1, rec.Group));
  ini.SetString(name, "MGR", rec.Mgr);
  ini.SetString(name, "ECHOLISTFILE", rec.EchoListFile);
  ini.SetLong(name, "READLEVEL", rec.ReadLevel);
  ini.SetLong(name, "WRITELEVEL", rec.WriteLevel);
  ini.SetLong(name, "AREAMAXMSGS", rec.AreaMaxMsgs);
  ini.SetLong(name, "AREAMINMSGS", rec.AreaMinMsgs);
  ini.SetLong(name, "AREADAYSOLD", rec.AreaDaysOld);
}

std::unique_ptr<TUplink> UplinkFromOldLine(const std::string& line) {
  // Zone, address and group are words 1 to 3 split at blanks or commas. Fields 4 to 7 split at
  // commas only, so in "1, 1:1/1, C, , /fido/one.na" field 4 is empty and field 5 is the list.
  const znstring::CharSet wordDelims(" ,");
  const znstring::CharSet fieldDelims(",");
  auto field = [&](uint8_t n) { return znstring::TRIM(znstring::EXTRACTWORD(n, line, fieldDelims)); };

  auto uplink = std::make_unique<TUplink>();
  UplinkRecord& rec = uplink->Rec;
  if (!znstring::STR2WORD(znstring::TRIM(znstring::EXTRACTWORD(1, line, wordDelims)), rec.Zone))
    return nullptr;
  znstring::PARSEADDR(znstring::TRIM(znstring::EXTRACTWORD(2, line, wordDelims)), NullAddr, rec.Aka);
  const std::string group = znstring::TRIM(znstring::EXTRACTWORD(3, line, wordDelims));
  rec.Group = group.empty() ? ' ' : group[0];
  rec.Mgr = field(4).substr(0, kUplinkMgrSize);
  // An empty manager here becomes "Areamgr", with a small m, unlike the INI default.
  if (rec.Mgr.empty()) rec.Mgr = "Areamgr";
  rec.EchoListFile = field(5).substr(0, kUplinkEchoListFileSize);
  // A level that is no number, such as "high", reads as 0.
  if (!znstring::STR2WORD(field(6), rec.ReadLevel)) rec.ReadLevel = 0;
  if (!znstring::STR2WORD(field(7), rec.WriteLevel)) rec.WriteLevel = 0;
  SetKey(rec);
  return uplink;
}

bool ReadUplinkFile(const std::string& fileName, TUplinkList& uplinks) {
  // Sections are visited by index and each one with a zone is appended, so list order is file
  // order.
  return inistore::LoadIni(fileName, [&uplinks](TIniFile& ini, int i) {
    if (std::unique_ptr<TUplink> uplink = UplinkFromSection(*ini.SectionAt(i)))
      uplinks.push_back(std::move(uplink));
  });
}

void WriteUplinkFile(const std::string& fileName, const TUplinkList& uplinks) {
  // Sections are named UpLink1, UpLink2, ... by list position. EmptyList::Written makes even an
  // empty list produce a file, which keeps LoadUplinkStore from converting the older file again.
  inistore::SaveIni(fileName, ConfigFile::Uplinks, true, inistore::EmptyList::Written, [&uplinks](TIniFile& ini) {
    int position = 0;
    for (const auto& uplink : uplinks)
      WriteUplinkSection(ini, "UpLink" + std::to_string(++position), uplink->Rec);
  });
}

void ReadOldUplinkFile(const std::string& fileName, TUplinkList& uplinks) {
  std::string text;
  // A missing or unreadable older file adds nothing and reports nothing.
  if (platform::ReadWholeFile(fileName, text) != 0) return;
  // CR LF lines read like LF lines, since TextLines drops the CR.
  for (const std::string& raw : TextLines(text)) {
    const std::string line = WithoutComment(raw);
    if (line.empty()) continue;
    if (std::unique_ptr<TUplink> uplink = UplinkFromOldLine(line)) uplinks.push_back(std::move(uplink));
  }
}

bool LoadUplinkStore(std::unique_ptr<TUplinkList>& uplinks, const std::string& homeDir) {
  // A list already loaded is kept; to read again, the caller resets the pointer.
  if (uplinks) return true;
  uplinks = std::make_unique<TUplinkList>();
  const std::string fileName = homeDir + "txruplnk.ini";
  // Once txruplnk.ini exists only it counts, even when TXRUPLNK.CFG changes later.
  if (platform::PathExists(fileName)) return ReadUplinkFile(fileName, *uplinks);
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  // The conversion returns true even when the older file is missing, and it leaves that file
  // unchanged.
  ReadOldUplinkFile(homeDir + "TXRUPLNK.CFG", *uplinks);
  WriteUplinkFile(fileName, *uplinks);
  return true;
}

void SaveUplinkStore(const TUplinkList* uplinks, const std::string& homeDir) {
  if (uplinks) WriteUplinkFile(homeDir + "txruplnk.ini", *uplinks);
}
