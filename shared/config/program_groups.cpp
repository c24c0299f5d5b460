// The program base's message groups (group_record.h).
#include <string>

#include "platform/file.h"
#include "shared/config/group_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/program_base.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"

// Read once: a list that exists is kept, so a caller that wants the file
// again drops the list first. A file that is missing or no INI document
// gives an empty list; one that is no INI document is reported and ends
// the start.
void TProgramBase::ReadGroupIni() {
  if (GroupList) return;
  const std::string fileName = HomeDir + "txrgroup.ini";
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  GroupList = std::make_unique<TGroupList>();
  TIniFile ini(fileName);
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    InitStatus = InitState::Fatal;
    return;
  }
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    const GroupRecord group = GroupFromSection(*ini.SectionAt(i));
    if (GroupList->Find(group.Letter) != nullptr) {
      const std::string letter = group.Letter != 0 ? std::string(1, group.Letter) : "";
      MessageProc(-1, "Doppelte Gruppe in TXRGROUP.INI ->" + letter, 4);
      continue;
    }
    GroupList->Insert(group);
  }
}

void TProgramBase::WriteGroupIni() {
  if (!GroupList) return;
  const std::string fileName = HomeDir + "txrgroup.ini";
  fileutil::BackupFile(fileName, true);
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  ini->FilePermissions = platform::kPrivateFileMode;
  int position = 0;
  for (GroupRecord& group : *GroupList)
    WriteGroupSection(*ini, "Group" + std::to_string(++position), group);
  // Written also without groups, so the backup is not the only file left.
  if (ini->Write() != 0) MessageProc(-1, "Error: beim schreiben von " + fileName, 4);
}

std::string TProgramBase::GetGroupName(char Letter) {
  ReadGroupIni();
  const GroupRecord* group = GroupList->Find(Letter);
  return group != nullptr ? group->Desc : std::string();
}
