/*
 * Draws a group of items in columns and turns mouse clicks, arrow keys and hot keys into Press
 * calls on the subclasses. Items fill each column from top to bottom, with as many rows as the
 * view is high. value holds the group's state and sel the focused item. TMultiCheckBoxes packs
 * several bits per item into value and cycles each item through its states.
 */
#include "ui/cluster.h"

#include <algorithm>

#include "ui/keys.h"

namespace ui {

TCluster::TCluster(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), items_(std::move(items)) {
  options |= ofSelectable | ofPreProcess | ofPostProcess;
  // The cursor is shown on the focused item's mark; Draw moves it there.
  ShowCursor();
}

int TCluster::ColumnWidth() const {
  int w = 0;
  for (const std::string& s : items_) w = std::max(w, HotTextLength(s));
  // Six columns on top of the longest shown text: five for the marker, whose text starts at x + 5,
  // and one blank column before the next column of items.
  return w + 6;
}

TPoint TCluster::ItemPos(int item) const {
  int rows = std::max(1, size.y);
  // With a height of 3, item 4 is in column 1, row 1.
  return {(item / rows) * ColumnWidth(), item % rows};
}

void TCluster::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  canvas.Fill(GetExtent(), ' ', c.clusterNormal);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    TPoint p = ItemPos(i);
    bool focused = Focused() && i == sel;
    uint8_t attr = focused ? c.clusterSelected : c.clusterNormal;
    canvas.Text(p.x, p.y, Icon(), attr);
    canvas.Put(p.x + 2, p.y, MarkChar(i), attr);
    canvas.HotText(p.x + 5, p.y, items_[static_cast<size_t>(i)], attr, c.clusterShortcut);
  }
  TPoint p = ItemPos(sel);
  SetCursor(p.x + 2, p.y);
}

void TCluster::MoveSel(int item) {
  const int n = static_cast<int>(items_.size());
  // An empty group keeps sel unchanged. Otherwise the value is clamped, so Up on the first item
  // stays there.
  if (n == 0) return;
  sel = std::clamp(item, 0, n - 1);
  MovedTo(sel);
}

void TCluster::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    TPoint p = MakeLocal(event.where);
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      TPoint q = ItemPos(i);
      // A click counts anywhere in the item's column width on its row. A click that hits no item
      // is still consumed.
      if (p.y == q.y && p.x >= q.x && p.x < q.x + ColumnWidth()) {
        sel = i;
        Press(i);
        break;
      }
    }
    ClearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  const int rows = std::max(1, size.y);
  if (Focused()) {
    switch (event.keyCode) {
      case kbUp: MoveSel(sel - 1); ClearEvent(event); return;
      case kbDown: MoveSel(sel + 1); ClearEvent(event); return;
      // Left and Right jump one column by stepping a whole column's rows; past either end they
      // stop at the first or last item.
      case kbLeft: MoveSel(sel - rows); ClearEvent(event); return;
      case kbRight: MoveSel(sel + rows); ClearEvent(event); return;
      case kbSpace: Press(sel); ClearEvent(event); return;
      default: break;
    }
  }
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    uint8_t hot = HotKeyOf(items_[static_cast<size_t>(i)]);
    if (!hot) continue;
    // A plain letter counts only while the group has the focus; Alt with the letter works from
    // anywhere and first selects the group.
    bool typed = Focused() && UpperChar(TypedChar(event.keyCode)) == hot;
    if (event.keyCode == AltKeyOf(hot) || typed) {
      Select();
      sel = i;
      Press(i);
      ClearEvent(event);
      return;
    }
  }
}

TMultiCheckBoxes::TMultiCheckBoxes(const TRect& bounds, std::vector<std::string> items,
                                   int stateCount, int bitsPerItem, std::string states)
    : TCluster(bounds, std::move(items)),
      stateCount_(stateCount),
      bits_(bitsPerItem),
      states_(std::move(states)) {}

int TMultiCheckBoxes::State(int item) const {
  // With 2 bits per item, item 3 reads bits 6 and 7.
  uint32_t mask = (1u << bits_) - 1;
  return static_cast<int>((value >> (item * bits_)) & mask);
}

void TMultiCheckBoxes::SetState(int item, int state) {
  uint32_t mask = ((1u << bits_) - 1) << (item * bits_);
  // The new state is masked, so bits beyond bitsPerItem are dropped instead of spilling into the
  // next item.
  value = (value & ~mask) | ((static_cast<uint32_t>(state) << (item * bits_)) & mask);
}

uint8_t TMultiCheckBoxes::MarkChar(int item) const {
  int s = State(item);
  // A state with no character in the states string shows as '?'.
  return s < static_cast<int>(states_.size()) ? static_cast<uint8_t>(states_[static_cast<size_t>(s)]) : '?';
}

// With stateCount 3, pressing an item in state 2 takes it back to 0.
void TMultiCheckBoxes::Press(int item) { SetState(item, (State(item) + 1) % stateCount_); }

}  // namespace ui
