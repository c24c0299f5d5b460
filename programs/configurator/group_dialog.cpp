/*
 * Puts the message groups of TCfgEditor::GroupList on screen and edits them. GroupDialog reloads
 * the list from txrgroup.ini and builds a TListDialog around a TGroupLister. It presets the
 * lister's marks from a letter string and turns the marks read at the end back into letters. In
 * edit mode the lister adds a group on Ins, edits the focused one on Enter, and writes
 * txrgroup.ini on a cmSaveList broadcast. EditGroup reopens its record dialog on a copy until
 * TGroupEditCheck accepts it, and only then writes the group back.
 */
#include "programs/configurator/group_dialog.h"

#include <memory>

#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/dialog_rows.h"
#include "programs/configurator/group_edit.h"
#include "programs/configurator/list_dialog.h"
#include "ui/application.h"
#include "ui/keys.h"
#include "ui/scroll_bar.h"
#include "ui/static_text.h"

namespace {

// The group list as txrgroup.ini holds it now.
void ReloadGroups(TCfgEditor& config) {
  config.GroupList.reset();
  config.ReadGroupIni();
}

}  // namespace

// items_ binds to the GroupList object that exists at construction, which is why GroupDialog
// reloads the list before it builds the lister.
TGroupLister::TGroupLister(const ui::TRect& bounds, ui::TScrollBar* bar, TCfgEditor& config, uint8_t mode)
    : ui::TMarkListViewer(bounds, bar, nullptr, mode, &config), config_(config), items_(*config.GroupList) {
  Items = &items_;
  UpdateRange();
  helpCtx = mode == ui::mlEdit ? 0x60 : 0x61;
}

std::string TGroupLister::GetText(int item, int maxLen) {
  const GroupRecord* g = config_.GroupList->At(item);
  if (!g) return "";
  std::string text = IsMarked(item) ? "\xFB " : "  ";
  text += std::string(1, g->Letter) + " │ " + g->Desc;
  // A negative maxLen yields an empty text; otherwise the result is at most maxLen bytes of mark
  // prefix, letter and description.
  return text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

void TGroupLister::EditFocused() {
  GroupRecord* group = config_.GroupList->At(focused);
  if (!group) return;
  // The editor gets the listed group itself, so that its own letter is not
  // counted as a duplicate; it writes the group back only on OK.
  if (EditGroup(config_, *group, *config_.GroupList) == ui::cmCancel) return;
  // The letter is the sort key: the group goes back in at its place.
  const GroupRecord edited = *group;
  // group points into the list, so the edited record is copied before AtFree drops that entry. The
  // count stays the same, so no UpdateRange is needed.
  config_.GroupList->AtFree(focused);
  config_.GroupList->Insert(edited);
  Modified = true;
}

void TGroupLister::InsertNew() {
  GroupRecord group;
  if (EditGroup(config_, group, *config_.GroupList) == ui::cmCancel) return;
  config_.GroupList->Insert(group);
  Modified = true;
  UpdateRange();
}

void TGroupLister::HandleEvent(ui::TEvent& event) {
  // In view-only mode the broadcast is passed on, so the picker never writes txrgroup.ini. Ending
  // with cmSaveList rather than cmCancel makes GroupDialog answer letters instead of reloading.
  if (event.what == ui::evBroadcast && event.command == cmSaveList && Mode != ui::mlViewOnly) {
    config_.WriteGroupIni();
    EndModal(cmSaveList);
    ClearEvent(event);
    return;
  }
  if (Mode == ui::mlEdit && event.what == ui::evKeyDown && GetState(ui::sfSelected)) {
    if (event.keyCode == ui::kbIns) {
      InsertNew();
      ClearEvent(event);
      return;
    }
    if (event.keyCode == ui::kbEnter) {
      EditFocused();
      ClearEvent(event);
      return;
    }
  }
  if (Mode == ui::mlViewOnly && event.what == ui::evKeyDown && event.keyCode == ui::kbEnter &&
      GetState(ui::sfSelected)) {
    // Choosing in the picker: Enter takes the marked or the focused group.
    EndModal(ui::cmOK);
    ClearEvent(event);
    return;
  }
  ui::TMarkListViewer::HandleEvent(event);
}

std::string GroupDialog(TCfgEditor& config, const std::string& groups, uint8_t mode, int top, int left) {
  ui::TApplication* app = ui::TApplication::application;
  if (!app) return "";
  ReloadGroups(config);
  // The dialog is at least 10 rows high: top 2 gives 21 rows, while top 15 would give 8 and is
  // raised to 10. The right edge stays at column 75.
  const int height = std::max(10, 23 - top);
  auto dialog = std::make_unique<TListDialog>(
      ui::TRect(left, top, 75, top + height),
      mode == 0 ? "Message-Gruppen Auswahl" : "Tosser Message-Gruppen Setup");
  const int width = 75 - left;
  dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, 1, width - 2, 2), "  Tag  Beschreibung"));
  auto* bar = dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(width - 3, 2, width - 2, height - 4)));
  auto* list = dialog->Add(std::make_unique<TGroupLister>(ui::TRect(2, 2, width - 3, height - 4), bar,
                                                          config, mode));
  if (mode == ui::mlEdit)
    AddButtons(*dialog, 4, height - 3, 18, {{"~S~peichern", cmSaveList, true}, {"~A~bbrechen", ui::cmCancel}});
  else
    AddButtons(*dialog, 4, height - 3, 18, {{"O~K~", ui::cmOK, true}, {"~A~bbrechen", ui::cmCancel}});
  const std::vector<bool> marks = GroupMarks(*config.GroupList, groups);
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i]) list->ToggleMark(static_cast<int>(i));
  dialog->list = list;
  list->Select();
  std::vector<bool> chosen;
  int focused = 0;
  // list belongs to the dialog handed over here, so focus and marks are read only inside the
  // callback. chosen gets one entry per group counted at that time, including groups inserted in
  // the dialog.
  const uint16_t result = ExecuteAndRead(std::move(dialog), [&] {
    focused = list->focused;
    for (int i = 0; i < config.GroupList->Count(); ++i) chosen.push_back(list->IsMarked(i));
  });
  if (result == ui::cmCancel) {
    // Edits that were not saved are dropped.
    if (mode == ui::mlEdit) ReloadGroups(config);
    return "";
  }
  return ChosenGroups(*config.GroupList, chosen, focused);
}

uint16_t EditGroup(TCfgEditor& config, GroupRecord& group, const TGroupList& groups) {
  ui::TApplication* app = ui::TApplication::application;
  if (!app) return ui::cmCancel;
  // original is set only when group is itself an element of groups. A copy or a new record leaves
  // it null, so every letter already in the list counts as taken.
  const GroupRecord* original = nullptr;
  for (const GroupRecord& g : groups)
    if (&g == &group) original = &g;
  GroupRecord copy = group;
  // Each pass builds a new dialog bound to copy, so values typed before a refusal are shown again.
  // Cancel returns at once and leaves group as it was.
  for (;;) {
    auto dialog = std::make_unique<ui::TDialog>(ui::TRect(2, 3, 78, 19), "");
    TDialogRows rows(*dialog, 2, 22);
    rows.Char(2, "Gruppe", copy.Letter, 0x61);
    rows.Text(3, 52, "Beschreibung", copy.Desc, kGroupDescSize, 0x65);
    rows.Text(4, 52, "Areaverzeichnis", copy.AreaPath, kGroupAreaPathSize, 0x66);
    rows.Word(5, "Startarea-Nr", copy.StartArea, 0x67);
    rows.BaseType(6, "AreaBaseTyp", copy.AreaBaseTyp, 0x68);
    rows.Addr(7, "Uplink", copy.UpLink, 0x69);
    rows.Text(8, 52, "Rule-Pfad", copy.RulePath, kGroupRulePathSize, 0x6a);
    rows.Text(9, 52, "RuleListFile", copy.RuleListFile, kGroupRuleListFileSize, 0x6b);
    rows.Text(10, 52, "Statistik-Area", copy.StatArea, kGroupStatAreaSize, 0x6c, true);
    AddButtons(*dialog, 20, 13, 18, {{"O~K~", ui::cmOK, true}, {"~A~bbrechen", ui::cmCancel}});
    dialog->children.front()->Select();
    if (app->ExecuteDialog(std::move(dialog)) != ui::cmOK) return ui::cmCancel;
    TBoxPrompt prompt;
    if (TGroupEditCheck(config.LinkList.get(), config.AreaList.get(), prompt).Check(copy, groups, original)) break;
  }
  group = copy;
  return ui::cmOK;
}

uint16_t TGroupPicker::Run() {
  chosen_ = GroupDialog(config_, text_, 0, 2, 2);
  // An OK that yields no letters, as with an empty list, also counts as Cancel.
  return chosen_.empty() ? ui::cmCancel : ui::cmOK;
}
