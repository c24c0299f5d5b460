/*
 * All state changes go through SetParams; SetValue and SetRange both route through it. ThumbPos
 * maps the value to a cell between the two arrow cells. Draw paints the track, the arrows and the
 * thumb. HandleEvent turns a click into SetValue with the arrow or page step.
 */
#include "ui/scroll_bar.h"

#include <algorithm>

#include "ui/group.h"

namespace ui {

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {}

void TScrollBar::SetParams(int value_, int min, int max, int pageStep, int arrowStep) {
  // A max below min is raised to min. The owner is told only when the clamped value really
  // changes, so a change of range or steps alone is not broadcast.
  max = std::max(max, min);
  int clamped = std::clamp(value_, min, max);
  bool changed = clamped != value;
  minVal = min;
  maxVal = max;
  pgStep = pageStep;
  arStep = arrowStep;
  value = clamped;
  if (changed && owner) Message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::ThumbPos() const {
  // The thumb runs from cell 1 to Length()-2. With length 10, range 0–100 and value 50: track 7,
  // giving 1 + 350/100 = 4.
  int track = Length() - 3;
  if (track < 0 || maxVal == minVal) return 1;
  return 1 + static_cast<int>(static_cast<long>(value - minVal) * track / (maxVal - minVal));
}

void TScrollBar::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  const int len = Length();
  auto put = [&](int i, uint8_t ch, uint8_t attr) {
    if (Vertical())
      canvas.Put(0, i, ch, attr);
    else
      canvas.Put(i, 0, ch, attr);
  };
  for (int i = 1; i < len - 1; ++i) put(i, box::kMediumShade, c.scrollBar);
  put(0, Vertical() ? box::kArrowUp : box::kArrowLeft, c.scrollIcons);
  put(len - 1, Vertical() ? box::kArrowDown : box::kArrowRight, c.scrollIcons);
  // With two cells or fewer there is no room for the thumb, so only the arrows are drawn.
  if (len > 2) put(ThumbPos(), box::kBlock, c.scrollIcons);
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what != evMouseDown) return;
  TPoint p = MakeLocal(event.where);
  int at = Vertical() ? p.y : p.x;
  int thumb = ThumbPos();
  // A click on the thumb itself changes nothing, but the event is still cleared.
  if (at == 0)
    SetValue(value - arStep);
  else if (at == Length() - 1)
    SetValue(value + arStep);
  else if (at < thumb)
    SetValue(value - pgStep);
  else if (at > thumb)
    SetValue(value + pgStep);
  ClearEvent(event);
}

}  // namespace ui
