#pragma once
// A one-column list of `range` rows with a focused row, scrolled through by
// the keys and a vertical scroll bar. Children supply the text of a row.
#include <string>

#include "ui/scroll_bar.h"
#include "ui/view.h"

namespace ui {

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, TScrollBar* vScrollBar);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;

  virtual std::string GetText(int item, int maxLen);
  virtual bool IsSelected(int item) const { return item == focused; }
  // Tells the owner that the item was chosen (cmListItemSelected).
  virtual void SelectItem(int item);
  // Focuses an item (clamped to the list) and scrolls it into view.
  void FocusItem(int item);
  void SetRange(int range);

  TScrollBar* vScrollBar;
  int range = 0;
  int focused = 0;
  int topItem = 0;
};

}  // namespace ui
