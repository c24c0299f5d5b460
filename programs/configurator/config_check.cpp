/*
 * Runs the configuration check. Run first turns each key slip found under the home directory into
 * an error. It then checks tavrix.ini, txrlink.ini, the loaded areas with txrarea.ini, the routing
 * file and the packers, in that order. Every finding goes through Error or Warning, which count it
 * and hand MessageProc one line: "Fehler:" or "Warnung:", then the location, then the text. The
 * checks read the parsed TProgramBase for values and reopen the ini files to give each finding its
 * file and line. Run returns only the error count; Warnings() gives the rest.
 */
#include "programs/configurator/config_check.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/environment.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/config/config_dir.h"
#include "shared/config/config_keys.h"
#include "shared/config/flag_value.h"
#include "shared/config/area_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/packer_table.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/engine/writable_dirs.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/znstring.h"

namespace {

// Directories of tavrix.ini that the mail processor writes into; the first
// three hold the mail it receives.
struct DirKey {
  // Name of the key in section TXRPATH of tavrix.ini.
  const char* Key;
  // Passed to CheckDirectory as required. It only adds to the "missing" message the note that mail
  // arriving there is never tossed.
  bool Inbound;
};
constexpr DirKey kDirKeys[] = {
    {"InBound", true},     {"UnSecInBound", true}, {"LocalInbound", true},
    {"TmpInbound", false}, {"TmpOutBound", false}, {"WorkPath", false},
    {"HMBPath", false},    {"EzyMsgBase", false},
};

// Longest directory text accepted, counted after backslashes become slashes. An 80-character
// InBound is reported as "80 Zeichen lang, erlaubt sind 79".
constexpr size_t kStoredDirSize = 79;

// An empty path counts as not relative, so callers test for emptiness first. For example,
// "netmail/" is relative, while "/tx/in" and "\\tx\\in" are not.
bool Relative(const std::string& path) { return !path.empty() && path[0] != '/' && path[0] != '\\'; }

// A packer letter of NUL or space both mean that no packer is set for the link.
bool WithoutPacker(const TLink& link) { return link.Rec.Packer == '\0' || link.Rec.Packer == ' '; }

// The directory a base of that type and path lies in; '' for none.
std::string BaseDirectory(const TProgramBase& base, MsgBaseType type, const std::string& path) {
  // Hudson and Ezycom bases live in one shared directory from base_, whatever the area's path. A
  // *.MSG path is itself the directory. Passthrough gives '', which callers take as nothing to
  // check. For any other type, the directory part of the path is used.
  switch (type) {
    case MsgBaseType::Hudson: return base.HMBPath;
    case MsgBaseType::Ezycom: return base.EzyMsgBase;
    case MsgBaseType::FidoMsg: return path;
    case MsgBaseType::Passthrough: return "";
    default: return path.empty() ? "" : znstring::JUSTPATHNAME(path);
  }
}

}  // namespace

// Each finding is counted before it is printed, so Errors() and Run's result include it.
void TConfigCheck::Error(const std::string& where, const std::string& text) {
  ++errors_;
  MessageProc(-1, "Fehler: " + where + ": " + text, 4);
}

void TConfigCheck::Warning(const std::string& where, const std::string& text) {
  ++warnings_;
  MessageProc(0, "Warnung: " + where + ": " + text, 4);
}

// errors_ and warnings_ are not reset here, so a second Run adds to the counts of the first. Key
// slips are reported first, so they lead the output.
int TConfigCheck::Run() {
  ForEachKeySlip(base_.HomeDir, [this](const TKeySlip& slip) { Error(slip.where, slip.text); });
  CheckMainConfig();
  CheckLinkFile();
  CheckAreas();
  CheckRouteFile();
  CheckPackers();
  return errors_;
}

void TConfigCheck::CheckMainConfig() {
  // A non-empty text means tavrix.ini cannot be used. It is reported without a location, and the
  // rest of the main checks are skipped. Run still goes on to the links, areas, route file and
  // packers.
  const std::string missing = base_.MainConfigMissing();
  if (!missing.empty()) {
    ++errors_;
    MessageProc(-1, "Fehler: " + missing, 4);
    return;
  }
  TIniFile ini(base_.HomeDir + "tavrix.ini");
  // The directories of TXRPATH are checked in the order of kDirKeys; the three inbounds are marked
  // required.
  for (const DirKey& d : kDirKeys) CheckDirectory(ini, "TXRPATH", d.Key, d.Inbound);
  CheckOutbound();

  // The location shown for a netmail finding points at NETMAILFOLDER's Path when it is set, and
  // otherwise at MSGDIR in TXRPATH. The first letter of folderKey picks the section: 'M' for
  // "MSGDIR", 'P' for "Path".
  const char* folderKey = ini.GetString("NETMAILFOLDER", "Path", "").empty() ? "MSGDIR" : "Path";
  const char* folderSection = folderKey[0] == 'M' ? "TXRPATH" : "NETMAILFOLDER";
  const std::string where = ini.Location(folderSection, folderKey);
  // The directory tested comes from base_, not from the ini text. In the test home it is the *.MSG
  // path itself, "<home>netmail/".
  const std::string folder = BaseDirectory(base_, base_.NetmailBaseTyp.Type(), base_.NetmailPath);
  // The tests run in this order: empty, relative, missing, not writable. Only the first that fails
  // is reported.
  if (base_.NetmailPath.empty())
    Error(where, "kein Netmailfolder eingetragen");
  else if (Relative(base_.NetmailPath))
    Error(where, "Netmailfolder " + base_.NetmailPath + " ist relativ; unter cron fehlt er");
  else if (!platform::DirectoryExists(folder))
    Error(where, "Netmailfolder-Verzeichnis " + folder + " fehlt");
  else if (!platform::DirectoryWritable(folder))
    Error(where, "Netmailfolder-Verzeichnis " + folder + " ist nicht beschreibbar");

  // Addresses and switches are checked even when the netmail folder failed.
  CheckAddresses(ini);
  CheckSwitches(ini);
}

// The stores' switches fail their load; those of tavrix.ini are read once
// at start, before COMPILE runs.
void TConfigCheck::CheckSwitches(TIniFile& ini) {
  // Sections are numbered from 1 through SectionCount inclusive.
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    const TIniSection& section = *ini.SectionAt(i);
    for (const TIniEntry& entry : section.Entries)
      if (IsSwitchKey(ConfigFile::Main, section.Name, entry.Key) && ReadFlagValue(entry.Value) == FlagValue::Invalid)
        Error(ini.FileName + " Zeile " + std::to_string(entry.Line), FlagValueSlip(entry.Key, entry.Value));
  }
}

// An empty or absent key reports nothing. Otherwise the first failing test ends the check: length,
// then quoting, then relativity, then existence or writability.
void TConfigCheck::CheckDirectory(TIniFile& ini, const char* section, const char* key,
                                  bool required) {
  std::string dir = ini.GetString(section, key, "");
  if (dir.empty()) return;
  // Backslashes are turned into slashes first, so the length, quoting and relativity tests and the
  // messages all see the slash form.
  std::replace(dir.begin(), dir.end(), '\\', '/');
  const std::string where = ini.Location(section, key);
  if (dir.size() > kStoredDirSize) {
    Error(where, std::string(key) + " ist " + std::to_string(dir.size()) + " Zeichen lang, erlaubt sind " +
                     std::to_string(kStoredDirSize) + " (kürzeren Pfad wählen)");
    return;
  }
  // A non-empty text from QuotedPathSlip is its finding about the value and is reported as it
  // stands.
  if (const std::string quoted = QuotedPathSlip(key, dir); !quoted.empty()) {
    Error(where, quoted);
    return;
  }
  if (Relative(dir)) {
    Error(where, std::string(key) + " " + dir + " ist relativ; unter cron (Verzeichnis /) zeigt er woanders hin");
    return;
  }
  if (!platform::DirectoryExists(dir))
    Error(where, std::string(key) + " " + dir + " fehlt" +
                     (required ? "; dort ankommende Mail wird nie getosst" : ""));
  else if (!platform::DirectoryWritable(dir))
    Error(where, std::string(key) + " " + dir + " ist nicht beschreibbar");
}

// The value is read from base_, so findings name only tavrix.ini, with no line.
void TConfigCheck::CheckOutbound() {
  const std::string& dir = base_.OutBound;
  if (dir.empty()) {
    Error(base_.HomeDir + "tavrix.ini", "kein OutBound eingetragen");
    return;
  }
  if (Relative(dir)) return;  // reported with the other directories
  if (platform::DirectoryExists(dir)) {
    if (!platform::DirectoryWritable(dir))
      Error(base_.HomeDir + "tavrix.ini", "OutBound " + dir + " ist nicht beschreibbar: " + kOutboundLeftUndone);
    return;
  }
  // MakeDirectories returning 0 counts as success, and the missing outbound is then only a
  // warning. With any other result it stays an error.
  if (platform::MakeDirectories(dir) == 0)
    Warning(base_.HomeDir + "tavrix.ini", "OutBound " + dir + " fehlte und wurde angelegt");
  else
    Error(base_.HomeDir + "tavrix.ini", "OutBound " + dir + " fehlt und konnte nicht angelegt werden");
}

// MainAka must be present and parse fully. Aka entries are fetched one by one with GetNth from n =
// 1 until it returns false. Empty Akas are skipped, and a bad Aka names only the file.
void TConfigCheck::CheckAddresses(TIniFile& ini) {
  TNodeAddr addr;
  const std::string main = ini.GetString("TXRAKA", "MainAka", "");
  if (main.empty())
    Error(ini.Location("TXRAKA", "MainAka"), "keine MainAka eingetragen");
  else if (!ParseFullAddress(main, addr))
    Error(ini.Location("TXRAKA", "MainAka"), "MainAka " + main + " ist keine vollständige Adresse (Zone:Netz/Node[.Point])");
  std::string aka;
  for (int n = 1; ini.GetNth("TXRAKA", "Aka", n, aka); ++n) {
    if (aka.empty() || ParseFullAddress(aka, addr)) continue;
    Error(base_.HomeDir + "tavrix.ini", "Aka " + aka + " ist keine vollständige Adresse (Zone:Netz/Node[.Point])");
  }
}

// txrlink.ini is optional: without it, nothing is reported. A section that fails to parse is not
// added to seen, so it cannot count as the first of a duplicate.
void TConfigCheck::CheckLinkFile() {
  const std::string name = base_.HomeDir + "txrlink.ini";
  if (!platform::PathExists(name)) return;
  TIniFile ini(name);
  TNodeAddr addr;
  // Keyed by the parsed address as ADDRTOADDRSTR writes it, so two sections spelling the same
  // address differently still count as duplicates.
  std::map<std::string, int> seen;  // address text -> line of its first section
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    const TIniSection& section = *ini.SectionAt(i);
    const std::string where = name + " Zeile " + std::to_string(section.Line);
    if (!ParseFullAddress(section.Name, addr))
      Error(where, "[" + section.Name + "] ist keine vollständige Adresse (Zone:Netz/Node[.Point])");
    else if (const auto [first, added] = seen.emplace(znstring::ADDRTOADDRSTR(addr), section.Line); !added)
      Error(where, "Link [" + section.Name + "] steht schon in Zeile " + std::to_string(first->second) +
                       "; nur der erste gilt");
    for (const TIniEntry& entry : section.Entries) {
      const std::string at = name + " Zeile " + std::to_string(entry.Line);
      // The key is compared in upper case, so "useaka" and "UseAka" are both checked; an empty
      // value passes.
      if (znstring::STUPCASE(entry.Key) == "USEAKA" && !entry.Value.empty() &&
          !ParseFullAddress(entry.Value, addr))
        Error(at, "useaka " + entry.Value + " ist keine vollständige Adresse");
    }
  }
}

// Without a loaded area list, nothing in txrarea.ini is checked, not even its duplicate sections.
void TConfigCheck::CheckAreas() {
  const std::string name = base_.HomeDir + "txrarea.ini";
  if (!base_.AreaList) return;
  TIniFile ini(name);
  TNodeAddr addr;
  // Tags compare in upper case. A [fido.ger] after [FIDO.GER] is reported with the line of the
  // first.
  std::map<std::string, int> tags;  // upper-case tag -> line of its first section
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    const TIniSection& section = *ini.SectionAt(i);
    if (const auto [first, added] = tags.emplace(znstring::STUPCASE(section.Name), section.Line); !added)
      Error(name + " Zeile " + std::to_string(section.Line),
            "Area [" + section.Name + "] steht schon in Zeile " + std::to_string(first->second) +
                "; nur die erste gilt");
    for (const TIniEntry& entry : section.Entries) {
      const std::string key = znstring::STUPCASE(entry.Key);
      const std::string at = name + " Zeile " + std::to_string(entry.Line);
      // Only MainAka, Uplink and Link values are checked. A Link= must also be in LinkList, but
      // only when a link list is loaded; otherwise it only has to parse.
      if ((key != "MAINAKA" && key != "UPLINK" && key != "LINK") || entry.Value.empty()) continue;
      if (!ParseFullAddress(entry.Value, addr))
        Error(at, entry.Key + " " + entry.Value + " von Area " + section.Name +
                      " ist keine vollständige Adresse (Zone:Netz/Node[.Point])");
      else if (key == "LINK" && base_.LinkList && !base_.LinkList->FindLink(addr))
        Error(at, "Link=" + entry.Value + " von Area " + section.Name +
                      " steht nicht in txrlink.ini (dort eintragen oder die Zeile loeschen)");
    }
  }

  // The second pass works on the loaded areas rather than the ini text, and finds each area's file
  // location again through its tag.
  bool badArea = false;
  std::vector<const TLink*> warned;
  for (const auto& area : base_.AreaList->Items) {
    const AreaRecord& rec = area->Rec;
    badArea = badArea || rec.Typ == AreaKind::Bad;
    const std::string baseSlip = BaseTypeSlip(rec.BaseTyp);
    if (!baseSlip.empty()) Error(ini.Location(rec.Tag, "Basetyp"), baseSlip + " in Area " + rec.Tag);
    const std::string kindSlip = AreaKindSlip(rec.Typ);
    if (!kindSlip.empty()) Error(ini.Location(rec.Tag, "Typ"), kindSlip + " in Area " + rec.Tag);
    const std::string where = ini.Location(rec.Tag, "Path");
    // A relative path skips the directory test. A missing directory is only a warning, since it is
    // created on the first write; a directory that exists but cannot be written is an error.
    if (Relative(rec.Path)) {
      Error(where, "Path " + rec.Path + " von Area " + rec.Tag + " ist relativ; unter cron zeigt er woanders hin");
    } else {
      const std::string dir = BaseDirectory(base_, rec.BaseTyp.Type(), rec.Path);
      if (!dir.empty() && !platform::DirectoryExists(dir))
        Warning(where, "Verzeichnis " + dir + " von Area " + rec.Tag +
                           " fehlt noch (wird beim ersten Schreiben angelegt)");
      else if (!dir.empty() && !platform::DirectoryWritable(dir))
        Error(where, "Verzeichnis " + dir + " von Area " + rec.Tag + " ist nicht beschreibbar");
    }
    // Packer warnings concern only echomail and ordered areas. warned keeps each link to one
    // warning, even when it is connected to several such areas.
    if (rec.Typ != AreaKind::Echomail && rec.Typ != AreaKind::Ordered) continue;
    for (const TLink* link : area->Links) {
      if (!WithoutPacker(*link) || std::find(warned.begin(), warned.end(), link) != warned.end())
        continue;
      warned.push_back(link);
      const std::string address = znstring::ADDRTOADDRSTR(link->Rec.Address);
      Warning(base_.HomeDir + "txrlink.ini [" + address + "]",
              "Link " + address + " hat keinen Packer, ist aber mit Echoarea " + rec.Tag +
                  " verbunden: seine Echomail bleibt im Outbound liegen (packer= setzen)");
    }
  }
  // Reported once, with the file name only, when no loaded area has kind Bad; this includes an
  // empty area list.
  if (!badArea)
    Error(name, "keine Area für Bad-Msgs (Typ=B): Echomail ohne Ziel wird dann beiseitegelegt statt gespeichert");
}

// The archivers of the packers the links use must be there: a program that
// is not found (a typo, one missing from PATH) leaves the link's ARCmail
// unpacked and its echomail unpacked in the outbound. A template of a packer
// no link uses only warns.
void TConfigCheck::CheckPackers() {
  // PACKERPATH is searched before the program search path, joined with ';'.
  const std::string zipIni = base_.HomeDir + "txrzip.ini";
  const std::string searchList = base_.PackerPath + ";" + platform::ProgramSearchPath();
  // Collects the packer type of every link that has a packer, including arcUnknown. It decides
  // below whether a missing program is an error or a warning.
  std::vector<ArchiveType> used;
  if (base_.LinkList)
    for (const auto& link : base_.LinkList->Items) {
      if (WithoutPacker(*link)) continue;
      const ArchiveType type = ArcLetterToType(link->Rec.Packer);
      const std::string address = znstring::ADDRTOADDRSTR(link->Rec.Address);
      // An unknown packer letter is not reported here; only a known type with no add command is.
      if (type != arcUnknown && base_.BuildPackerCommand(type, "a", "f", false, true).empty())
        Error(base_.HomeDir + "txrlink.ini [" + address + "]",
              "Link " + address + ": fuer Packer " + ArcTypeToName(type) +
                  " ist kein Archivierer eingetragen oder gefunden; seine Echomail bleibt im Outbound liegen");
      if (std::find(used.begin(), used.end(), type) == used.end()) used.push_back(type);
    }
  // For each packer type from 1 through PackerTypes, both the extract command (add false) and the
  // add command are tested. A type with no command is skipped.
  for (int type = 1; type <= static_cast<int>(PackerTypes); ++type)
    for (const bool add : {false, true}) {
      const std::vector<std::string> words = base_.BuildPackerCommand(type, "a", "f", false, add);
      if (words.empty()) continue;
      const std::string& program = words.front();
      // A program given with a '/' is tested as that file; a bare name is looked up in searchList.
      const bool found = program.find('/') != std::string::npos ? platform::IsExecutableFile(program)
                                                                 : !FindProgram(program, searchList).empty();
      if (found) continue;
      const std::string text = ArcTypeToName(static_cast<ArchiveType>(type)) + (add ? " Add" : " Extract") +
                               ": Programm " + program + " nicht gefunden (Schreibweise, PACKERPATH und PATH pruefen)";
      // For example, if link 2:240/5 uses a type whose add program is not found, the finding is an
      // error. The same finding for a type no link uses is only a warning.
      if (std::find(used.begin(), used.end(), type) != used.end())
        Error(zipIni, text);
      else
        Warning(zipIni, text);
    }
}

// Each line of the routing file must read whole, and route to a link.
void TConfigCheck::CheckRouteFile() {
  const std::string name = base_.HomeDir + RouteFileName;
  std::string content;
  // A missing or unreadable route file reports nothing.
  if (!platform::PathExists(name) || platform::ReadWholeFile(name, content) != 0) return;
  int lineNumber = 0;
  // Lines are counted from 1 over every line TextLines yields, so the numbers match the file.
  for (const std::string& line : TextLines(content)) {
    const std::string where = name + " Zeile " + std::to_string(++lineNumber);
    // A fresh table for each line keeps one line's rules from affecting the next, and a line that
    // adds no rule passes.
    TRouteTable rules;
    if (const std::string slip = rules.AddLine(line); !slip.empty()) {
      Error(where, slip);
      continue;
    }
    // Only the first rule of the line is tested, and only when a link list is loaded.
    if (!rules.Rules.empty() && base_.LinkList && !base_.LinkList->FindLink(rules.Rules.front().RouteTo))
      Error(where, "Routeto " + znstring::ADDRTOADDRSTR(rules.Rules.front().RouteTo) +
                       " steht nicht in txrlink.ini; dorthin geht keine Mail");
  }
}
