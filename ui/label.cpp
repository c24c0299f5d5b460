/*
 * Draws a text with its hot letter, highlighted while the linked view has the focus, and gives
 * that view the focus on a click or Alt with the hot letter. Pre- and post-processing let it see
 * Alt keys around the current view.
 */
#include "ui/label.h"

#include "ui/keys.h"

namespace ui {

TLabel::TLabel(const TRect& bounds, std::string text, TView* link_)
    : TView(bounds), link(link_), text_(std::move(text)) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void TLabel::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  uint8_t attr = link && link->Focused() ? c.labelSelected : c.labelNormal;
  canvas.Fill(GetExtent(), ' ', attr);
  canvas.HotText(1, 0, text_, attr, c.labelShortcut);
}

void TLabel::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  bool focusLink = false;
  if (event.what == evMouseDown) {
    focusLink = true;
  } else if (event.what == evKeyDown) {
    uint8_t hot = HotKeyOf(text_);
    focusLink = hot && event.keyCode == AltKeyOf(hot);
  }
  // The link must be selectable and enabled; otherwise the event stays uncleared.
  if (focusLink && link && (link->options & ofSelectable) && !link->GetState(sfDisabled)) {
    link->Select();
    ClearEvent(event);
  }
}

}  // namespace ui
