#pragma once
// The area list of the configuration program and the area editor: the
// list window over the area store (edit mode: new, copy, delete, global
// edit) or over a list of areas (a link's areas), the area picker, and the
// "Area-Editor" dialog of one area.
#include <cstdint>
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area.h"
#include "ui/mark_list_viewer.h"
#include "ui/message_window.h"

class TCfgEditor;

// The areas a list shows: the area store, or references to its areas.
// Freeing an area of the store goes through the deletion with its
// questions; freeing a reference only drops it.
class TAreaItems : public ui::TMarkListItems {
 public:
  explicit TAreaItems(TCfgEditor& config) : config_(config) {}
  TAreaItems(TCfgEditor& config, std::vector<TArea*>& refs) : config_(config), refs_(&refs) {}

  int Count() const override;
  void* At(int index) const override { return Area(index); }
  void FreeAt(int index) override;
  TArea* Area(int index) const;
  bool IsStore() const { return refs_ == nullptr; }
  void AddRef(TArea* area);
  void Sort(uint8_t mode);
  // Whether the list is in tag order, so the typed search can find a tag.
  bool SortedByTag() const;

 private:
  TCfgEditor& config_;
  std::vector<TArea*>* refs_ = nullptr;
};

class TAreaLister : public ui::TMarkListViewer {
 public:
  TAreaLister(const ui::TRect& bounds, ui::TScrollBar* bar, TAreaItems& areas, uint8_t mode,
              TCfgEditor& config, ui::TMessageText* searchLine);
  std::string GetText(int item, int maxLen) override;
  void HandleEvent(ui::TEvent& event) override;

  TAreaItems& Areas;
  std::string SearchText;
  // 0 levels view, 1 description view.
  uint8_t ViewMode = 0;

 private:
  void Resort(uint8_t mode);
  void Search();
  void DeleteAreas();
  bool NewArea();
  void CopyFocused();
  void ConnectMenu();
  bool MarkMenu();
  void GlobalEditMarked();

  TCfgEditor& config_;
  ui::TMessageText* searchLine_;
  TBoxPrompt prompt_;
};

// The order all area lists share (AreaSortMode), tag order at start.
uint8_t CurrentAreaSortMode();

// The area window over the store (areas null) or a list of areas, in mode 2
// (editor) or another (lister). True when the list or an area changed.
bool AreaListWindow(TCfgEditor& config, std::vector<TArea*>* areas, uint8_t mode, int x, int y);
// The areas marked in a picker over the store; none after Cancel.
std::vector<TArea*> AreaPicker(TCfgEditor& config, uint8_t mode, int top, int left);

// The "Area-Editor" on a copy of the area: cmOK once the checks passed and
// the copy was written back, cmCancel with the area untouched.
uint16_t EditArea(TCfgEditor& config, TArea* area);
