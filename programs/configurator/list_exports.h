#pragma once
// The Export menu's lists: the area configurations of other programs
// (AREAS.BBS, TimEd, GoldEd, GoldEd 2.5, Squish) with the sort dialog, the
// areas a link ordered, the echo and link statistics, the tag, rule-file,
// 0/1-link, no-traffic and password lists, and the user-defined list. Each
// asks for its groups and file and writes the list; Cancel in any box ends
// the command without writing.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/config/program_base.h"
#include "ui/dialog.h"

class TConfigApp;

// The areas in the order of a sort mode (AreaSortMode); equal keys keep
// their list order.
AreaRefs SortedAreas(AreaRefs areas, uint8_t sortMode);

// "Area-Sortierung": the sort mode chosen into mode.
std::unique_ptr<ui::TDialog> MakeSortDialog(int& mode);

// The user-defined list: name, file name and template.
struct TUserListForm {
  std::string name, fileName, templ;
};
std::unique_ptr<ui::TDialog> MakeUserAreaListDialog(TUserListForm& form);

// The menu entries.
void ExportAreasBbs(TConfigApp& app);
void ExportTimEdCfg(TConfigApp& app);
void ExportGoldEdCfg(TConfigApp& app);
void ExportGoldEd25Cfg(TConfigApp& app);
void ExportSquishCfg(TConfigApp& app);
void ExportOrderedAreaList(TConfigApp& app);
void EchoStatisticsMenu(TConfigApp& app);
void LinkStatisticsMenu(TConfigApp& app);
void ExportAreaTagList(TConfigApp& app);
void ExportRuleFileList(TConfigApp& app);
void ExportZeroLinkEchos(TConfigApp& app);
void ExportNoTrafficEchos(TConfigApp& app);
void ExportPasswordList(TConfigApp& app);
void UserAreaListExport(TConfigApp& app);
