#pragma once
// A push button that sends its command when pressed: by click, Space or
// Enter while focused, its hot key (with Alt; plain only while neither the
// button nor a list has the focus), or Enter in the dialog when it is the
// default button.
#include <string>

#include "ui/view.h"

namespace ui {

enum TButtonFlag : uint8_t { bfNormal = 0x00, bfDefault = 0x01 };

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string title, uint16_t command, uint8_t flags);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  virtual void Press();

  std::string title;
  uint16_t command;
  uint8_t flags;

 private:
  bool LettersReachMe() const;
};

}  // namespace ui
