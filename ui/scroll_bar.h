#pragma once
// A scroll bar beside a list or editor: shows where the view stands and
// moves it when its arrows or track are clicked. A change is broadcast to
// the owner as cmScrollBarChanged.
#include "ui/view.h"

namespace ui {

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  void SetParams(int value, int min, int max, int pageStep, int arrowStep);
  void SetValue(int value) { SetParams(value, minVal, maxVal, pgStep, arStep); }
  void SetRange(int min, int max) { SetParams(value, min, max, pgStep, arStep); }

  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 private:
  bool Vertical() const { return size.x == 1; }
  int Length() const { return Vertical() ? size.y : size.x; }
  int ThumbPos() const;
};

}  // namespace ui
