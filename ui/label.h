#pragma once
// The caption of a control; its hot key (with Alt) or a click focuses the
// control it names.
#include <string>

#include "ui/view.h"

namespace ui {

class TLabel : public TView {
 public:
  TLabel(const TRect& bounds, std::string text, TView* link);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  // As given, with the '~' marks of the hot key; drawn from column 1 on.
  const std::string& Text() const { return text_; }

  TView* link;

 private:
  std::string text_;
};

}  // namespace ui
