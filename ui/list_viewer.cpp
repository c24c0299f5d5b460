/*
 * Draws a column of range rows starting at topItem, and moves the focused row by mouse, keys and
 * the scroll bar. Every movement goes through FocusItem, which clamps the focus, scrolls it into
 * view and pushes it to the bar. A change of the bar comes back as a broadcast and is followed
 * only when it differs from focused, so the two do not echo each other. Row texts come from the
 * virtual GetText, and a choice leaves as a broadcast to the owner.
 */
#include "ui/list_viewer.h"

#include <algorithm>

#include "ui/group.h"
#include "ui/keys.h"

namespace ui {

TListViewer::TListViewer(const TRect& bounds, TScrollBar* vScrollBar_)
    : TView(bounds), vScrollBar(vScrollBar_) {
  options |= ofSelectable;
  eventMask |= evBroadcast;
}

std::string TListViewer::GetText(int, int) { return {}; }

void TListViewer::SetRange(int range_) {
  range = std::max(0, range_);
  // The bar runs from 0 to range-1, and a page is one row less than the height. With range 0 its
  // maximum stays 0.
  if (vScrollBar) vScrollBar->SetParams(focused, 0, std::max(0, range - 1), std::max(1, size.y - 1), 1);
  FocusItem(focused);
}

void TListViewer::FocusItem(int item) {
  // Example: range 10, height 4, topItem 0, moving to 7. Since 7 >= 0+4, topItem becomes 7-4+1 =
  // 4. The last clamp keeps topItem within 0..range-height, so a list shorter than the view never
  // scrolls.
  focused = range == 0 ? 0 : std::clamp(item, 0, range - 1);
  if (focused < topItem) topItem = focused;
  if (focused >= topItem + size.y) topItem = focused - size.y + 1;
  topItem = std::max(0, std::min(topItem, std::max(0, range - size.y)));
  if (vScrollBar && vScrollBar->value != focused) vScrollBar->SetValue(focused);
}

void TListViewer::SelectItem(int) { Message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  const bool active = Focused();
  for (int y = 0; y < size.y; ++y) {
    int item = topItem + y;
    uint8_t attr = c.listNormal;
    if (item < range) {
      if (item == focused && active)
        attr = c.listFocused;
      else if (IsSelected(item))
        attr = c.listSelected;
    }
    canvas.Fill(TRect(0, y, size.x, y + 1), ' ', attr);
    // Text starts at column 1 and gets width-1 characters, leaving column 0 blank.
    if (item < range) canvas.Text(1, y, GetText(item, size.x - 1), attr, size.x - 1);
  }
  SetCursor(1, focused - topItem);
}

void TListViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    // A click below the last item is swallowed without moving the focus.
    int item = topItem + MakeLocal(event.where).y;
    if (item < range) {
      FocusItem(item);
      if (event.doubleClick) SelectItem(focused);
    }
    ClearEvent(event);
  } else if (event.what == evKeyDown && GetState(sfSelected)) {
    // A page is one row less than the height, but at least one, so a row of the old view stays in
    // sight.
    const int page = std::max(1, size.y - 1);
    switch (event.keyCode) {
      case kbUp: FocusItem(focused - 1); break;
      case kbDown: FocusItem(focused + 1); break;
      case kbPgUp: FocusItem(focused - page); break;
      case kbPgDn: FocusItem(focused + page); break;
      case kbHome: FocusItem(topItem); break;
      case kbEnd: FocusItem(topItem + size.y - 1); break;
      case kbCtrlPgUp: FocusItem(0); break;
      case kbCtrlPgDn: FocusItem(range - 1); break;
      case kbSpace:
        if (focused < range) SelectItem(focused);
        break;
      // Other keys return uncleared, so later views still get them.
      default: return;
    }
    ClearEvent(event);
  } else if (event.what == evBroadcast && event.command == cmScrollBarChanged &&
             vScrollBar && event.infoPtr == vScrollBar) {
    if (vScrollBar->value != focused) FocusItem(vScrollBar->value);
  }
}

}  // namespace ui
