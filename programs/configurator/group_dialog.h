#pragma once
// The message-group dialog: the list of groups to choose letters from
// (mode 0, the group pickers of the area and link fields) or to keep (mode
// 2, the group setup: Ins, Enter, Del and "Speichern", which writes
// txrgroup.ini), and the record dialog of one group.
#include <cstdint>
#include <string>

#include "shared/config/group_record.h"
#include "ui/bound_input_line.h"
#include "ui/mark_list_viewer.h"

class TCfgEditor;

// Help contexts and the command of "Speichern".
inline constexpr uint16_t cmSaveList = 32;

// The letters chosen: those of the marked groups, else the focused group's;
// '' after Cancel. groups preset the marks ("*" marks every group).
std::string GroupDialog(TCfgEditor& config, const std::string& groups, uint8_t mode, int top, int left);

// Edits a copy of the group; cmOK when it was written back after its checks.
// A group of the list is passed itself (not a copy): its own letter is then
// no duplicate.
uint16_t EditGroup(TCfgEditor& config, GroupRecord& group, const TGroupList& groups);

// The list view of the group dialog.
class TGroupLister : public ui::TMarkListViewer {
 public:
  TGroupLister(const ui::TRect& bounds, ui::TScrollBar* bar, TCfgEditor& config, uint8_t mode);
  std::string GetText(int item, int maxLen) override;
  void HandleEvent(ui::TEvent& event) override;

 private:
  class GroupItems : public ui::TMarkListItems {
   public:
    explicit GroupItems(TGroupList& groups) : groups_(groups) {}
    int Count() const override { return groups_.Count(); }
    void* At(int index) const override { return groups_.At(index); }
    void FreeAt(int index) override { groups_.AtFree(index); }

   private:
    TGroupList& groups_;
  };
  void EditFocused();
  void InsertNew();

  TCfgEditor& config_;
  GroupItems items_;
};

// The picker of a group field: F2, Down or a double click opens the group
// dialog on the field's letters.
class TGroupPicker : public ui::TPicker {
 public:
  explicit TGroupPicker(TCfgEditor& config) : config_(config) {}
  void TakeText(const std::string& text) override { text_ = text; }
  uint16_t Run() override;
  std::string ChosenText() const override { return chosen_; }

 private:
  TCfgEditor& config_;
  std::string text_;
  std::string chosen_;
};
