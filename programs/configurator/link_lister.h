#pragma once
// The link list of the configuration program and its editors: the list
// dialog in pick mode (choose links), sub-list mode (the links of an area)
// and edit mode (the link store: new, copy, delete, global edit), the
// "Link-Editor" of one link and the "Global-Link-Editor" of the marked ones.
#include <cstdint>
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/link.h"
#include "ui/mark_list_viewer.h"

class TCfgEditor;

// Broadcasts of the list dialogs' buttons.
namespace ListCommand {
inline constexpr uint16_t Copy = 21;
inline constexpr uint16_t GlobalEdit = 17002;
inline constexpr uint16_t SortNone = 18006;
inline constexpr uint16_t SortName = 18007;
inline constexpr uint16_t SortNumber = 18008;
inline constexpr uint16_t SortLevel = 18009;
inline constexpr uint16_t SortFirstName = 18010;
inline constexpr uint16_t SortGroup = 18011;
inline constexpr uint16_t SortBaseType = 18012;
inline constexpr uint16_t SortAreaNr = 18013;
}  // namespace ListCommand

// The links a list shows: the link store itself, or references to links
// of the store (an area's links, a choice). Freeing a link of the store
// deletes it (every area drops it); freeing a reference only drops it.
class TLinkItems : public ui::TMarkListItems {
 public:
  explicit TLinkItems(TCfgEditor& config) : config_(config) {}
  TLinkItems(TCfgEditor& config, std::vector<TLink*>& refs) : config_(config), refs_(&refs) {}

  int Count() const override;
  void* At(int index) const override { return Link(index); }
  void FreeAt(int index) override;
  TLink* Link(int index) const;
  bool IsStore() const { return refs_ == nullptr; }
  // A reference list takes the link once.
  void AddRef(TLink* link);
  void Sort(uint8_t mode);

 private:
  TCfgEditor& config_;
  std::vector<TLink*>* refs_ = nullptr;
};

enum TLinkListMode : uint8_t { llPick = 0, llSubList = 1, llEdit = 2 };

class TLinkLister : public ui::TMarkListViewer {
 public:
  TLinkLister(const ui::TRect& bounds, ui::TScrollBar* bar, TLinkItems& links, uint8_t mode,
              TCfgEditor& config);
  std::string GetText(int item, int maxLen) override;
  void HandleEvent(ui::TEvent& event) override;

  // 0 normal, 1 compact (address first; inside the area editor).
  uint8_t ViewMode = 0;
  TLinkItems& Links;

 private:
  void Resort(uint8_t mode);
  void InsertNew();
  void InsertPicked();
  void CopyFocused();
  void EditGroups();
  void MarkMenu();
  void GlobalEdit();

  TCfgEditor& config_;
  TBoxPrompt prompt_;
};

// The order all link lists share (LinkSortMode).
uint8_t CurrentLinkSortMode();

// The list dialog over links (the store when links is null). The marked
// links, or the one edited last when none is marked; none after Cancel.
std::vector<TLink*> LinkListDialog(TCfgEditor& config, uint8_t mode, std::vector<TLink*>* links,
                                   const std::string& title, int top, int left);

// The "Link-Editor" on a copy of the link; cmOK once it was written back.
uint16_t EditLink(TCfgEditor& config, TLink* link);

// The "Global-Link-Editor" for the marked links of the list.
void GlobalLinkEdit(TCfgEditor& config, TLinkLister& lister);
