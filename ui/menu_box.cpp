/*
 * Lays out and draws a framed pop-up list. BoxBounds sizes the box from the widest item and moves
 * it back inside limit. Draw paints the frame, separator rows and items, highlighting the item at
 * index selected. ItemAtRow turns a local row into an item index for mouse hits. The box keeps
 * only a reference to the item vector, so that vector must outlive the box.
 */
#include "ui/menu_box.h"

#include <algorithm>

namespace ui {
namespace {

// The result is at least 10. Each item counts its hot text, plus 3 and the parameter's length if
// it has one, plus 2. "Ende" with "Alt-X" gives 4+3+5+2 = 14.
int InnerWidth(const std::vector<TMenuItem>& items) {
  int w = 10;
  for (const TMenuItem& item : items) {
    int len = HotTextLength(item.name);
    if (!item.param.empty()) len += 3 + static_cast<int>(item.param.size());
    w = std::max(w, len + 2);
  }
  return w;
}

// The frame adds two columns and two rows. A box running past limit's right or bottom edge is
// pulled back by the overflow, but never left of or above limit's corner. For example, x=75 with
// w=16 and limit.b.x=80 becomes 64.
TRect BoxBounds(int x, int y, const std::vector<TMenuItem>& items, const TRect& limit) {
  int w = InnerWidth(items) + 2;
  int h = static_cast<int>(items.size()) + 2;
  if (x + w > limit.b.x) x = std::max(limit.a.x, limit.b.x - w);
  if (y + h > limit.b.y) y = std::max(limit.a.y, limit.b.y - h);
  return TRect(x, y, x + w, y + h);
}

}  // namespace

TMenuBox::TMenuBox(int x, int y, const std::vector<TMenuItem>& items, const TRect& limit)
    : TView(BoxBounds(x, y, items, limit)), items_(items) {
  state |= sfShadow;
}

// Row 0 is the top frame, so item i sits on row i+1. The bottom frame row gives i == size and
// returns -1.
int TMenuBox::ItemAtRow(int row) const {
  int i = row - 1;
  if (i < 0 || i >= static_cast<int>(items_.size()) || items_[static_cast<size_t>(i)].IsSeparator())
    return -1;
  return i;
}

void TMenuBox::Draw(TCanvas& canvas) {
  const uint8_t n = color::kMenuNormal;
  const int w = size.x;
  canvas.Fill(GetExtent(), ' ', n);
  canvas.Put(0, 0, box::kTopLeft, n);
  canvas.Put(w - 1, 0, box::kTopRight, n);
  canvas.Put(0, size.y - 1, box::kBottomLeft, n);
  canvas.Put(w - 1, size.y - 1, box::kBottomRight, n);
  for (int x = 1; x < w - 1; ++x) {
    canvas.Put(x, 0, box::kHorizontal, n);
    canvas.Put(x, size.y - 1, box::kHorizontal, n);
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    int y = static_cast<int>(i) + 1;
    const TMenuItem& item = items_[i];
    if (item.IsSeparator()) {
      canvas.Put(0, y, 0xC3, n);
      for (int x = 1; x < w - 1; ++x) canvas.Put(x, y, box::kHorizontal, n);
      canvas.Put(w - 1, y, 0xB4, n);
      continue;
    }
    canvas.Put(0, y, box::kVertical, n);
    canvas.Put(w - 1, y, box::kVertical, n);
    bool sel = static_cast<int>(i) == selected;
    uint8_t attr = sel ? color::kMenuSelected : n;
    uint8_t hot = sel ? color::kMenuSelectedShortcut : color::kMenuShortcut;
    // The whole inner row is filled first, so the highlight spans the box width and not just the
    // text.
    canvas.Fill(TRect(1, y, w - 1, y + 1), ' ', attr);
    canvas.HotText(2, y, item.name, attr, hot);
    // The parameter ends at column w-3, leaving one blank before the right frame.
    if (!item.param.empty())
      canvas.Text(w - 2 - static_cast<int>(item.param.size()), y, item.param, attr);
  }
}

}  // namespace ui
