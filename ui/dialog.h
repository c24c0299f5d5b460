#pragma once
// A grey window that ends with a command: Esc cancels, Enter presses the
// default button, the buttons' commands end a modal run.
#include "ui/window.h"

namespace ui {

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string title);

  void HandleEvent(TEvent& event) override;
  bool Valid(uint16_t command) override;
};

}  // namespace ui
