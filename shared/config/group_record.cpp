/*
 * Moves message groups between INI sections and a list sorted by letter, and keeps one list per
 * home directory, loaded on demand. GroupFromSection turns a section into a record and
 * WriteGroupSection does the reverse, normalising RulePath and StatArea in the record itself.
 * ReadGroupFile and WriteGroupFile apply these to every section or group through inistore. The
 * list's key is the letter cast to an unsigned byte, and Find builds its key the same way, so
 * lookups agree with the sort.
 */
#include "shared/config/group_record.h"

#include "shared/config/config_dir.h"
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int32_t kGroupListLimit = 58;
constexpr int32_t kGroupListDelta = 10;

// A missing key and an empty value both give '', so both read as unset.
std::string Value(const TIniSection& section, const char* key) {
  const TIniEntry* entry = TIniFile::FindKey(section, key);
  return entry != nullptr ? entry->Value : std::string();
}

// 0 for an empty value, the Letter a group has when no tag is given.
char FirstChar(const std::string& text) { return text.empty() ? 0 : text[0]; }

}  // namespace

TGroupList::TGroupList()
    : TSortedRecordCollection<GroupRecord>(
          kGroupListLimit, kGroupListDelta, kGroupRecordSize, TRecordKeyKind::Char,
          [](const GroupRecord& group) { return TRecordKey(static_cast<uint8_t>(group.Letter)); }) {}

GroupRecord* TGroupList::Find(char letter) {
  int32_t index = 0;
  // Search reports whether the key is present and where it is; index is used only on a hit.
  if (!Search(TRecordKey(static_cast<uint8_t>(letter)), index)) return nullptr;
  return At(index);
}

std::string TGroupList::NameOf(char letter) {
  const GroupRecord* group = Find(letter);
  return group != nullptr ? group->Desc : std::string();
}

GroupRecord GroupFromSection(const TIniSection& section) {
  GroupRecord group;
  group.Letter = FirstChar(Value(section, "TAG"));
  // Longer descriptions are cut to kGroupDescSize characters without any report.
  group.Desc = Value(section, "DESC").substr(0, kGroupDescSize);
  group.AreaBaseTyp = StoredBaseType::FromLetter(FirstChar(Value(section, "AREABASETYP")));
  if (const std::string path = Value(section, "AREAPATH"); !path.empty())
    group.AreaPath = ConfigDir(path, kGroupAreaPathSize);
  // A non-numeric value leaves StartArea at 0, as "many" does in the tests.
  znstring::STR2WORD(Value(section, "STARTAREA"), group.StartArea);
  znstring::PARSEADDR(Value(section, "UPLINK"), NullAddr, group.UpLink);
  if (const std::string path = Value(section, "RULEPATH"); !path.empty())
    group.RulePath = ConfigDir(path, kGroupRulePathSize);
  group.RuleListFile = Value(section, "RULELISTFILE").substr(0, kGroupRuleListFileSize);
  znstring::STR2LONG(Value(section, "RULELISTDATE"), group.RuleListDate);
  // Read as a 16-bit number and then cut to a byte, so 258 becomes 2; a non-number leaves the 0.
  int16_t format = 0;
  if (znstring::STR2INT(Value(section, "RULELISTFORMAT"), format))
    group.RuleListFormat = static_cast<uint8_t>(format);
  // Upper-cased first, then cut to kGroupStatAreaSize characters.
  group.StatArea = znstring::STUPCASE(Value(section, "STATAREA")).substr(0, kGroupStatAreaSize);
  return group;
}

void WriteGroupSection(TIniFile& ini, const std::string& name, GroupRecord& group) {
  // A group with no letter writes an empty Tag, because Tag is always written.
  ini.SetString(name, "Tag", group.Letter != 0 ? std::string(1, group.Letter) : std::string());
  ini.SetString(name, "Desc", group.Desc);
  if (!group.AreaBaseTyp.IsBlank())
    ini.SetString(name, "AreaBaseTyp", std::string(1, group.AreaBaseTyp.Letter()));
  if (!group.AreaPath.empty()) ini.SetString(name, "AreaPath", group.AreaPath);
  if (group.StartArea > 0) ini.SetLong(name, "StartArea", group.StartArea);
  if (group.UpLink.Zone > 0) ini.SetString(name, "UpLink", znstring::ADDRTOADDRSTR(group.UpLink));
  if (!group.RulePath.empty()) {
    // ConfigDir is applied again when writing, so the record itself also gets the trailing '/'
    // ("/rules" becomes "/rules/").
    group.RulePath = ConfigDir(group.RulePath, kGroupRulePathSize);
    ini.SetString(name, "RulePath", group.RulePath);
  }
  if (!group.RuleListFile.empty()) {
    // Format and date are written only together with a file name, even when they are set.
    ini.SetString(name, "RuleListFile", group.RuleListFile);
    ini.SetLong(name, "RuleListFormat", group.RuleListFormat);
    ini.SetLong(name, "RuleListDate", group.RuleListDate);
  }
  if (!group.StatArea.empty()) {
    group.StatArea = znstring::STUPCASE(group.StatArea);
    ini.SetString(name, "StatArea", group.StatArea);
  }
}

bool ReadGroupFile(const std::string& fileName, TGroupList& groups) {
  return inistore::LoadIni(fileName, [&groups](TIniFile& ini, int i) {
    const GroupRecord group = GroupFromSection(*ini.SectionAt(i));
    // Checked before Insert so the duplicate can be reported, since Insert would only refuse it.
    if (groups.Find(group.Letter) != nullptr) {
      const std::string letter = group.Letter != 0 ? std::string(1, group.Letter) : "";
      MessageProc(-1, "Doppelte Gruppe in TXRGROUP.INI ->" + letter, 4);
      return;
    }
    groups.Insert(group);
  });
}

void WriteGroupFile(const std::string& fileName, TGroupList& groups) {
  // EmptyList::Written makes even an empty list produce a file.
  inistore::SaveIni(fileName, ConfigFile::Groups, true, inistore::EmptyList::Written, [&groups](TIniFile& ini) {
    int position = 0;
    // Sections are numbered from Group1 in list order, which is letter order.
    for (GroupRecord& group : groups) WriteGroupSection(ini, "Group" + std::to_string(++position), group);
  });
}

bool LoadGroupStore(std::unique_ptr<TGroupList>& groups, const std::string& homeDir) {
  // An existing list is kept, and the file is not read.
  if (groups) return true;
  // The list exists before the read, so after a failed read it stays in place and a later call
  // returns true without reading.
  groups = std::make_unique<TGroupList>();
  return ReadGroupFile(homeDir + "txrgroup.ini", *groups);
}

void SaveGroupStore(TGroupList* groups, const std::string& homeDir) {
  if (groups) WriteGroupFile(homeDir + "txrgroup.ini", *groups);
}
