#include "ui/desktop.h"

namespace ui {

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) { options |= ofSelectable; }

void TDesktop::Draw(TCanvas& canvas) {
  canvas.Fill(GetExtent(), box::kLightShade, color::kDesktop);
  DrawChildren(canvas);
}

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.what == evCommand && (event.command == cmNext || event.command == cmPrev)) {
    // The window at the back comes to the front, or the front one goes back.
    if (event.command == cmPrev && current) {
      FocusNext(true);
    } else {
      for (auto& child : children) {
        TView* v = child.get();
        if (v != current && (v->options & ofSelectable) && v->GetState(sfVisible)) {
          v->Select();
          break;
        }
      }
    }
    ClearEvent(event);
  }
}

}  // namespace ui
