/*
 * Adds marking, deleting and editing to the list viewer over a caller-owned TMarkListItems
 * collection. Marks are one bit per row index in a fixed byte array, so they follow the index, not
 * the item. CurrentItem keeps an item pointer so FocusCurrent can find it again after reordering.
 * Deleting and editing both refuse LockedIndex with an error box. Each deletion runs through
 * FreeRow, which keeps LockedIndex on the same item and sets Modified, and UpdateRange must follow
 * any change of the collection's size.
 */
#include "ui/mark_list_viewer.h"

#include <algorithm>

#include "ui/keys.h"
#include "ui/message_box.h"

namespace ui {
namespace {

void ShowLockedBox() {
  MessageBox("Daten werden in anderem Fenster bereits bearbeitet", mfError | mfOKButton);
}

}  // namespace

// Answering cmCancel keeps EditItem from setting Modified.
uint16_t NoEditorDefined(void*, void*) {
  MessageBox("kein Editor definiert", mfError | mfCancelButton);
  return cmCancel;
}

TMarkListViewer::TMarkListViewer(const TRect& bounds, TScrollBar* vScrollBar,
                                 TMarkListItems* items, uint8_t mode, void* context)
    : TListViewer(bounds, vScrollBar), Items(items), Mode(mode), EditContext(context) {
  UpdateRange();
}

void TMarkListViewer::UpdateRange() { SetRange(Items ? Items->Count() : 0); }

std::string TMarkListViewer::GetText(int item, int maxLen) {
  // Only the mark column is produced here. With maxLen 0 the text is empty.
  std::string text(1, IsMarked(item) ? static_cast<char>(box::kCheckMark) : ' ');
  return text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

bool TMarkListViewer::IsMarked(int index) const {
  if (index < 0 || index >= kMarkableItems) return false;
  // Example: index 10 is bit 2 of byte 1. Indexes from kMarkableItems on are never marked.
  return (Marks[static_cast<size_t>(index / 8)] >> (index % 8)) & 1;
}

int TMarkListViewer::MarkedCount() const {
  int n = 0;
  // Only rows below range count, so the fill of all bytes still counts just the real rows.
  for (int i = 0; i < range; ++i)
    if (IsMarked(i)) ++n;
  return n;
}

void TMarkListViewer::ToggleMark(int index) {
  if (index < 0 || index >= kMarkableItems) return;
  Marks[static_cast<size_t>(index / 8)] ^= static_cast<uint8_t>(1u << (index % 8));
}

void TMarkListViewer::ClearMarks() { Marks.fill(0); }

void TMarkListViewer::SelectItem(int item) {
  TListViewer::SelectItem(item);
  // An item outside the list leaves CurrentItem null.
  CurrentItem = (Items && item >= 0 && item < range) ? Items->At(item) : nullptr;
}

void TMarkListViewer::FocusCurrent() {
  if (!Items || !CurrentItem) return;
  for (int i = 0; i < Items->Count(); ++i) {
    if (Items->At(i) == CurrentItem) {
      FocusItem(i);
      return;
    }
  }
}

void TMarkListViewer::EditItem() {
  // Only edit mode edits. With no rows, or the focus past the end, nothing happens.
  if (Mode != mlEdit || !Items || focused >= range) return;
  if (focused == LockedIndex) {
    ShowLockedBox();
    return;
  }
  void* item = Items->At(focused);
  // Any answer but cmCancel counts as a change.
  if (EditProc(EditContext, item) != cmCancel) Modified = true;
  CurrentItem = item;
}

void TMarkListViewer::FreeRow(int index) {
  Items->FreeAt(index);
  // The row edited elsewhere moves up with the rows above it gone.
  if (LockedIndex > index) --LockedIndex;
  Modified = true;
}

void TMarkListViewer::DeleteRows() {
  // With no marks the focused row is the target, and with marks the focus is ignored.
  if (MarkedCount() == 0) {
    if (focused == LockedIndex) {
      ShowLockedBox();
      return;
    }
    if (MessageBox("Eintrag  wirklich löschen?", mfConfirmation | mfYesButton | mfCancelButton) != cmYes)
      return;
    FreeRow(focused);
  } else {
    if (MessageBox("alle markierten Zeilen löschen?", mfConfirmation | mfYesButton | mfCancelButton) !=
        cmYes)
      return;
    // Walking from the end keeps lower indexes valid while rows are erased. The locked row gets
    // one box and stays.
    for (int i = range - 1; i >= 0; --i) {
      if (!IsMarked(i)) continue;
      if (i == LockedIndex)
        ShowLockedBox();
      else
        FreeRow(i);
    }
    // All marks are dropped, since erased rows shifted the indexes the bits referred to.
    ClearMarks();
  }
  // range shrinks to the new count, and FocusItem clamps the focus into it.
  UpdateRange();
}

void TMarkListViewer::HandleEvent(TEvent& event) {
  if (event.what == evBroadcast) {
    // A cmEditFocusedItem broadcast, or this list's own selection by Enter or double click, opens
    // the editor.
    if (event.command == cmEditFocusedItem ||
        (event.command == cmListItemSelected && event.infoPtr == this)) {
      EditItem();
      ClearEvent(event);
      return;
    }
    if (event.command == cmCancel) CurrentItem = nullptr;
    // A cmOK broadcast travels on as cmCancel, and CurrentItem is kept.
    if (event.command == cmOK) event.command = cmCancel;
  } else if (event.what == evMouseDown && (event.buttons & mbRightButton)) {
    // The right click is handled here instead of by the viewer: it focuses and toggles the row
    // under it.
    TView::HandleEvent(event);
    int row = topItem + MakeLocal(event.where).y;
    if (row < range) {
      FocusItem(row);
      ToggleMark(row);
    }
    ClearEvent(event);
    return;
  } else if (event.what == evKeyDown && GetState(sfSelected)) {
    switch (event.keyCode) {
      case kbSpace:
        if (focused < range) {
          ToggleMark(focused);
          CurrentItem = Items->At(focused);
          // On the last row, FocusItem's clamp keeps the focus where it is.
          FocusItem(focused + 1);
        }
        break;
      // Home and End reach the first and last row of the list, not of the view as in TListViewer.
      case kbHome: FocusItem(0); break;
      case kbEnd: FocusItem(range - 1); break;
      case kbAltSpace:
      // Every byte is set, which marks all markable indexes, including those past range.
      case kbGrayPlus: Marks.fill(0xFF); break;
      case kbAltMinus:
      case kbGrayMinus:
      case kbCtrlEnter: ClearMarks(); break;
      case kbEnter:
        if (focused < range) SelectItem(focused);
        break;
      case kbDel:
        if (Mode != mlViewOnly && range > 0) DeleteRows();
        break;
      // Arrows, pages and the rest go to the viewer's own handling.
      default: TListViewer::HandleEvent(event); return;
    }
    ClearEvent(event);
    return;
  }
  TListViewer::HandleEvent(event);
}

}  // namespace ui
