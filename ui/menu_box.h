#pragma once
// A pop-up list of menu items in a single frame, opened below the bar.
#include <vector>

#include "ui/menu.h"
#include "ui/view.h"

namespace ui {

class TMenuBox : public TView {
 public:
  // Placed with its top-left corner at (x, y) of the owner, kept inside limit.
  TMenuBox(int x, int y, const std::vector<TMenuItem>& items, const TRect& limit);

  void Draw(TCanvas& canvas) override;
  // Index of the item on a row of the box, -1 for frame or separator.
  int ItemAtRow(int row) const;

  int selected = 0;

 private:
  const std::vector<TMenuItem>& items_;
};

}  // namespace ui
