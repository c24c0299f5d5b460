#pragma once
// The list of the configuration program's collections (uplinks, links,
// areas, groups): rows can be marked, deleted and edited through a callback.
// The item being edited in another window (LockedIndex) is never deleted or
// edited twice.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/list_viewer.h"

namespace ui {

// The collection a mark list shows; it belongs to the caller.
class TMarkListItems {
 public:
  virtual ~TMarkListItems() = default;
  virtual int Count() const = 0;
  virtual void* At(int index) const = 0;
  virtual void FreeAt(int index) = 0;
};

// A collection of owned items.
template <class T>
class TOwnedItems : public TMarkListItems {
 public:
  explicit TOwnedItems(std::vector<std::unique_ptr<T>>& items) : items_(items) {}
  int Count() const override { return static_cast<int>(items_.size()); }
  void* At(int index) const override { return items_[static_cast<size_t>(index)].get(); }
  void FreeAt(int index) override { items_.erase(items_.begin() + index); }

 private:
  std::vector<std::unique_ptr<T>>& items_;
};

// Edits one item; answers the command that closed the editor.
using TEditProc = uint16_t (*)(void* context, void* item);
// The edit callback of a list without an editor: says so, answers cmCancel.
uint16_t NoEditorDefined(void* context, void* item);

enum TMarkListMode : uint8_t { mlViewOnly = 0, mlDelete = 1, mlEdit = 2 };
// A broadcast that asks the list to edit its focused row.
inline constexpr uint16_t cmEditFocusedItem = 17000;
inline constexpr int kMarkBytes = 4097;
inline constexpr int kMarkableItems = kMarkBytes * 8;

class TMarkListViewer : public TListViewer {
 public:
  TMarkListViewer(const TRect& bounds, TScrollBar* vScrollBar, TMarkListItems* items,
                  uint8_t mode, void* context);

  void HandleEvent(TEvent& event) override;
  // The mark column; children append their own columns.
  std::string GetText(int item, int maxLen) override;
  void SelectItem(int item) override;

  // Focuses the row of CurrentItem (after the collection was sorted or refilled).
  void FocusCurrent();
  void EditItem();
  bool IsMarked(int index) const;
  int MarkedCount() const;
  void ToggleMark(int index);
  void ClearMarks();
  // The collection changed size: range and focus follow it.
  void UpdateRange();

  TMarkListItems* Items;
  uint8_t Mode;
  bool Modified = false;
  std::array<uint8_t, kMarkBytes> Marks{};
  TEditProc EditProc = NoEditorDefined;
  int32_t LockedIndex = -1;
  void* CurrentItem = nullptr;
  void* EditContext;

 private:
  void DeleteRows();
  void FreeRow(int index);
};

}  // namespace ui
