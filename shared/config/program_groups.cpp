// The program base's message groups (group_record.h).
#include <string>

#include "shared/config/group_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/ini_store.h"
#include "shared/config/program_base.h"
#include "shared/fileio/message_proc.h"

// Read once: a list that exists is kept, so a caller that wants the file
// again drops the list first. A file that is missing or no INI document
// gives an empty list; one that is no INI document is reported and ends
// the start.
void TProgramBase::ReadGroupIni() {
  if (GroupList) return;
  GroupList = std::make_unique<TGroupList>();
  const bool read = inistore::LoadIni(HomeDir + "txrgroup.ini", [this](TIniFile& ini, int i) {
    const GroupRecord group = GroupFromSection(*ini.SectionAt(i));
    if (GroupList->Find(group.Letter) != nullptr) {
      const std::string letter = group.Letter != 0 ? std::string(1, group.Letter) : "";
      MessageProc(-1, "Doppelte Gruppe in TXRGROUP.INI ->" + letter, 4);
      return;
    }
    GroupList->Insert(group);
  });
  if (!read) InitStatus = InitState::Fatal;
}

void TProgramBase::WriteGroupIni() {
  if (!GroupList) return;
  // Written also without groups, so the backup is not the only file left.
  inistore::SaveIni(HomeDir + "txrgroup.ini", true, inistore::EmptyList::Written, [this](TIniFile& ini) {
    int position = 0;
    for (GroupRecord& group : *GroupList)
      WriteGroupSection(ini, "Group" + std::to_string(++position), group);
  });
}

std::string TProgramBase::GetGroupName(char Letter) {
  ReadGroupIni();
  const GroupRecord* group = GroupList->Find(Letter);
  return group != nullptr ? group->Desc : std::string();
}
