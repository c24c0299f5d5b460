/*
 * Holds the sections and keys each configuration file may contain and answers, ignoring case,
 * whether a section or key is known and whether a key is a switch. tavrix.ini is checked against
 * kMainSections, where TXRFLAGS and AREAMGR also accept the keys of the ProcessorFlagKeys and
 * AreaMgrFlagKeys tables. Links and areas add their own flag-key tests, and txrzip.ini splits on
 * GLOB_PACKERDEF. UnknownKeys turns every unknown section or key of a read TIniFile into a slip
 * carrying its file and line, and ForEachKeySlip runs that over each existing file of the home
 * directory.
 */
#include "shared/config/config_keys.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/ini_file.h"
#include "shared/config/link.h"
#include "shared/config/packer_table.h"
#include "shared/config/processor_flags.h"
#include "support/znlib/znstring.h"

namespace {

// Both sides are upcased with STUPCASE, so "inbound" matches "InBound"; each call builds two
// temporary strings.
bool Same(std::string_view a, std::string_view b) {
  return znstring::STUPCASE(std::string(a)) == znstring::STUPCASE(std::string(b));
}

// A linear scan over any range whose elements convert to string_view.
bool OneOf(const std::string& key, const auto& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return Same(k, key); });
}

// Matches only the Key field of each FlagKey entry.
bool IsFlagKey(const std::string& key, const auto& flagKeys) {
  return std::any_of(flagKeys.begin(), flagKeys.end(), [&](const FlagKey& f) { return Same(f.Key, key); });
}

struct MainSection {
  const char* name;
  std::vector<std::string_view> keys;
};

// tavrix.ini; the switches of TXRFLAGS and AREAMGR come from their tables.
const MainSection kMainSections[] = {
    {"TXRAKA", {"MainAka", "Aka", "SysopName"}},
    {"TXRPATH",
     {"WorkPath", "UnSecInBound", "InBound", "LocalInbound", "TmpInbound", "OutBound", "TmpOutBound", "MSGDIR",
      "HMBPath", "EzyMsgBase", "SemaphorePath", "LogPath", "ECHOTOSSLOG", "JAMLOG", "IMPORTLOG", "AreasBBS",
      "TimEdCfg", "GoldEdCfg", "SquishCfg"}},
    {"NETMAILFOLDER", {"BaseTyp", "Path", "DefaultZone", "SentArea"}},
    {"MAILER", {"Mailer", "MailerPath"}},
    {"MAILBOX", {"Mailbox", "MailBoxPath"}},
    {"TXRFLAGS", {"Loglevel", "KILLAREAMGRNM", "Debug", "NoZip"}},
    {"TXRLIMITS",
     {"DupeDays", "DupeMaxSaveDays", "DupeMaxSaveMsgs", "MaxTime", "MaxMsgSize", "MaxPktSize", "MaxZipSize",
      "MinDiskSpace", "MaxFilesOpen", "HoldDays", "MaxUnpackSize", "MaxMgrCommands"}},
    {"AREAMGR", {}},
    {"AREAEXPORTDEF1", {"Name", "FileName", "Template"}},
};

// A remark of the sysop's own ("Remark=my hub") may stand in any section
// of any file: no program reads it, and it is no slip.
bool IsRemarkKey(const std::string& key) { return Same(key, "Remark"); }

// Returns nullptr for a name not in the table, which makes the section unknown and every key in it
// unknown too.
const MainSection* FindMainSection(const std::string& section) {
  for (const MainSection& s : kMainSections)
    if (Same(s.name, section)) return &s;
  return nullptr;
}

}  // namespace

// The empty string is reached only for a value outside the enum.
const char* ConfigFileName(ConfigFile file) {
  switch (file) {
    case ConfigFile::Main: return "tavrix.ini";
    case ConfigFile::Links: return "txrlink.ini";
    case ConfigFile::Areas: return "txrarea.ini";
    case ConfigFile::Groups: return "txrgroup.ini";
    case ConfigFile::Uplinks: return "txruplnk.ini";
    case ConfigFile::Packers: return "txrzip.ini";
  }
  return "";
}

bool IsKnownConfigSection(ConfigFile file, const std::string& section) {
  switch (file) {
    case ConfigFile::Main: return FindMainSection(section) != nullptr;
    case ConfigFile::Packers: {
      // The packer file's sections come from the packer table and are rebuilt on every call.
      const std::vector<std::string> sections = PackerFileSections();
      return std::any_of(sections.begin(), sections.end(), [&](const std::string& s) { return Same(s, section); });
    }
    // Links, Areas, Groups and Uplinks take any section name.
    default: return true;
  }
}

namespace {

using KeyList = std::initializer_list<std::string_view>;

const KeyList kLinkKeys = {"sysop",         "comment",       "useaka",     "pktpwd",     "mgrpwd",
                           "level",         "packer",        "group",      "arcmailstatus", "msgmailstatus",
                           "Flags",         "Capability",    "MaxPktSize", "MaxZipSize", "flow",
                           "flowkb",        "StatDate",      "LastInDate"};
const KeyList kAreaKeys = {"Nr",         "Path",      "Basetyp",     "Group",    "Typ",       "Mainaka",
                           "Uplink",     "Flags",     "Writelevel",  "Readlevel", "Maxmsgs",  "Minmsgs",
                           "Daysold",    "Desc",      "Origin",      "LastMsgRcvd", "Statdate", "Flow",
                           "Todayflow",  "RuleFile",  "Linkcount",   "Link"};
const KeyList kGroupKeys = {"Tag",      "Desc",         "AreaBaseTyp",  "AreaPath",       "StartArea", "UpLink",
                            "RulePath", "RuleListFile", "RuleListDate", "RuleListFormat", "StatArea"};
const KeyList kUplinkKeys = {"Zone",      "Aka",        "Group",       "Mgr",         "EchoListFile",
                             "ReadLevel", "WriteLevel", "AreaMaxMsgs", "AreaMinMsgs", "AreaDaysOld"};
const KeyList kPackerDirKeys = {"PACKERPATH", "OS2PACKERPATH", "WINPACKERPATH"};
const KeyList kPackerKeys = {"EXTRACT", "ADD", "LISTSIGN"};
// The switches of TXRFLAGS beside those of the ProcessorFlags table.
const KeyList kMainSwitchKeys = {"KILLAREAMGRNM", "Debug", "NoZip"};

}  // namespace

// In txrzip.ini every section other than GLOB_PACKERDEF is a packer definition taking EXTRACT, ADD
// and LISTSIGN; for example "Extract" under [GLOB_PACKERDEF] is unknown, while "PackerPath" there
// is known.
bool IsKnownConfigKey(ConfigFile file, const std::string& section, const std::string& key) {
  switch (file) {
    case ConfigFile::Main: {
      const MainSection* s = FindMainSection(section);
      if (!s) return false;
      if (Same(s->name, "TXRFLAGS") && IsFlagKey(key, ProcessorFlagKeys)) return true;
      if (Same(s->name, "AREAMGR") && IsFlagKey(key, AreaMgrFlagKeys)) return true;
      return OneOf(key, s->keys);
    }
    case ConfigFile::Links: return IsLinkFlagKey(key) || OneOf(key, kLinkKeys);
    case ConfigFile::Areas: return IsAreaFlagKey(key) || OneOf(key, kAreaKeys);
    case ConfigFile::Groups: return OneOf(key, kGroupKeys);
    case ConfigFile::Uplinks: return OneOf(key, kUplinkKeys);
    case ConfigFile::Packers:
      return Same(section, "GLOB_PACKERDEF") ? OneOf(key, kPackerDirKeys) : OneOf(key, kPackerKeys);
  }
  return false;
}

// Keys are appended in table order (kMainSections, then the two flag tables) and no duplicates are
// removed.
std::vector<std::string> ListedConfigKeys(ConfigFile file) {
  std::vector<std::string> keys;
  auto add = [&](const auto& list) { keys.insert(keys.end(), list.begin(), list.end()); };
  switch (file) {
    case ConfigFile::Main:
      for (const MainSection& section : kMainSections) add(section.keys);
      for (const FlagKey& f : ProcessorFlagKeys) keys.emplace_back(f.Key);
      for (const FlagKey& f : AreaMgrFlagKeys) keys.emplace_back(f.Key);
      break;
    case ConfigFile::Links: add(kLinkKeys); break;
    case ConfigFile::Areas: add(kAreaKeys); break;
    case ConfigFile::Groups: add(kGroupKeys); break;
    case ConfigFile::Uplinks: add(kUplinkKeys); break;
    case ConfigFile::Packers:
      add(kPackerDirKeys);
      add(kPackerKeys);
      break;
  }
  return keys;
}

// In TXRFLAGS only keys of ProcessorFlagKeys or kMainSwitchKeys are switches, so other keys listed
// for that section are not. Groups, Uplinks and Packers have no switches.
bool IsSwitchKey(ConfigFile file, const std::string& section, const std::string& key) {
  switch (file) {
    case ConfigFile::Main:
      if (Same(section, "AREAMGR")) return IsFlagKey(key, AreaMgrFlagKeys);
      return Same(section, "TXRFLAGS") && (IsFlagKey(key, ProcessorFlagKeys) || OneOf(key, kMainSwitchKeys));
    case ConfigFile::Links: return IsLinkFlagKey(key);
    case ConfigFile::Areas: return IsAreaFlagKey(key);
    default: return false;
  }
}

// Each lambda captures file by value, so the vocabulary stays usable after this call returns.
TIniVocabulary VocabularyOf(ConfigFile file) {
  return {[file](const std::string& section) { return IsKnownConfigSection(file, section); },
          [file](const std::string& section, const std::string& key) {
            return IsKnownConfigKey(file, section, key);
          }};
}

std::vector<TKeySlip> UnknownKeys(const TIniFile& ini, ConfigFile file) {
  std::vector<TKeySlip> slips;
  auto at = [&](int line) { return ini.FileName + " Zeile " + std::to_string(line); };
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    const TIniSection& section = *ini.SectionAt(i);
    if (!IsKnownConfigSection(file, section.Name)) {
      slips.push_back({at(section.Line), "unbekannter Abschnitt [" + section.Name +
                                             "], seine Eintraege werden nicht gelesen (Schreibweise pruefen)"});
      continue;
    }
    for (const TIniEntry& entry : section.Entries)
      if (!IsKnownConfigKey(file, section.Name, entry.Key) && !IsRemarkKey(entry.Key))
        slips.push_back({at(entry.Line), "unbekannter Schluessel " + entry.Key + " in [" + section.Name +
                                             "], wird nicht gelesen (Schreibweise pruefen)"});
  }
  return slips;
}

// homeDir must end in '/' because file names are appended to it directly; files that do not exist
// are skipped silently, and the order follows kConfigFiles.
void ForEachKeySlip(const std::string& homeDir, const std::function<void(const TKeySlip&)>& report) {
  for (ConfigFile file : kConfigFiles) {
    const std::string name = homeDir + ConfigFileName(file);
    if (!platform::PathExists(name)) continue;
    const TIniFile ini(name);
    for (const TKeySlip& slip : UnknownKeys(ini, file)) report(slip);
  }
}
