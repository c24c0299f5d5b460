#pragma once
// Message groups: a letter per group with its description, the defaults for
// areas created in the group, its rule files and statistics area. They live
// in "txrgroup.ini", one section per group; the section names do not matter
// when reading and are written as "Group1", "Group2", ... in list order:
//
//   [Group1]
//   Tag=A                      the group letter
//   Desc=Fido Backbone         always written
//   AreaBaseTyp=J              base-type letter of new areas
//   AreaPath=/fido/msg/        directory of new areas
//   StartArea=100              first area number of new areas
//   UpLink=2:240/100           only when it has a zone
//   RulePath=/fido/rules/      directory of the rule files
//   RuleListFile=/fido/rules/rules.lst
//   RuleListFormat=1           both only together with RuleListFile
//   RuleListDate=1234567
//   StatArea=FIDO.STAT         tag of the statistics area, upper case
//
// Keys other than Tag and Desc are written only when set. A key that is
// missing or empty leaves its field cleared. A second section with a letter
// already read is reported and dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/config/record_collection.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"

class TIniFile;
struct TIniSection;

constexpr size_t kGroupDescSize = 255;
constexpr size_t kGroupAreaPathSize = 255;
constexpr size_t kGroupRulePathSize = 79;
constexpr size_t kGroupStatAreaSize = 60;
constexpr size_t kGroupRuleListFileSize = 255;
// Stored size of a record, the item size of the group list.
constexpr int32_t kGroupRecordSize = 926;

struct GroupRecord {
  char Letter = 0;
  std::string Desc;  // also the group's name
  TNodeAddr UpLink{};
  StoredBaseType AreaBaseTyp;
  std::string AreaPath;  // ends in '/'
  uint16_t StartArea = 0;
  std::string RulePath;  // ends in '/'
  std::string StatArea;  // upper case
  std::string RuleListFile;
  int32_t RuleListDate = 0;
  uint8_t RuleListFormat = 0;
};

// The groups sorted by letter; a second group with a letter already listed
// is refused by Insert.
class TGroupList : public TSortedRecordCollection<GroupRecord> {
 public:
  TGroupList();
  // The group with that letter; nullptr when there is none.
  GroupRecord* Find(char letter);
  // The description of the group with that letter; '' when there is none.
  std::string NameOf(char letter);
};

// The record one section of txrgroup.ini describes.
GroupRecord GroupFromSection(const TIniSection& section);
// Writes the group as section Name. Completes the record first as stored:
// RulePath gets its trailing '/', StatArea is upper-cased.
void WriteGroupSection(TIniFile& ini, const std::string& name, GroupRecord& group);

// Adds the groups of fileName to groups. A missing file adds none; false
// when the file is no INI document (reported).
bool ReadGroupFile(const std::string& fileName, TGroupList& groups);
// Writes every group to fileName (also none, so the backup is not the only
// file left), completing each record as WriteGroupSection does.
void WriteGroupFile(const std::string& fileName, TGroupList& groups);

// The group store of a home directory (its txrgroup.ini, homeDir ending in
// '/'). LoadGroupStore reads it only while groups is null: a list that
// exists is kept, so a caller that wants the file again drops the list
// first; false when the file is no INI document (reported).
// SaveGroupStore writes groups; nothing without a list.
bool LoadGroupStore(std::unique_ptr<TGroupList>& groups, const std::string& homeDir);
void SaveGroupStore(TGroupList* groups, const std::string& homeDir);
