#pragma once
// The area between menu bar and status line that holds the windows.
#include "ui/group.h"

namespace ui {

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
};

}  // namespace ui
