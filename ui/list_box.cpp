/*
 * Holds the texts behind a list viewer. NewList replaces them and resets focus and scroll to the
 * top, and GetText returns one row cut to the width asked for.
 */
#include "ui/list_box.h"

#include <algorithm>

namespace ui {

TListBox::TListBox(const TRect& bounds, TScrollBar* vScrollBar) : TListViewer(bounds, vScrollBar) {}

void TListBox::NewList(std::vector<std::string> list) {
  list_ = std::move(list);
  focused = topItem = 0;
  SetRange(static_cast<int>(list_.size()));
}

std::string TListBox::GetText(int item, int maxLen) {
  if (item < 0 || item >= static_cast<int>(list_.size())) return {};
  // An index outside the list gives an empty text. A negative maxLen counts as 0.
  return list_[static_cast<size_t>(item)].substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

}  // namespace ui
