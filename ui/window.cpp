/*
 * Implements a framed window: the frame, title, number and icons are drawn over a filled
 * background, then the children inside a canvas clipped to the interior. Mouse clicks on the close
 * icon become cmClose commands; after the group has handled an event, the window acts on cmClose
 * and cmZoom aimed at it or at nobody, and moves focus on Tab and Shift-Tab.
 */
#include "ui/window.h"

#include "ui/application.h"
#include "ui/keys.h"

namespace ui {

TWindow::TWindow(const TRect& bounds, std::string title_, int number_)
    : TGroup(bounds), title(std::move(title_)), number(number_) {
  options |= ofSelectable | ofTopSelect;
  state |= sfShadow;
  eventMask = evAll;
}

TRect TWindow::Interior() const {
  TRect r = GetExtent();
  r.Grow(-1, -1);
  return r;
}

void TWindow::Draw(TCanvas& canvas) {
  canvas.Fill(GetExtent(), ' ', Colors().text);
  DrawFrame(canvas);
  TRect inner = Interior();
  TCanvas inside = canvas.Sub(inner);
  // Children are placed in window coordinates; give them the full canvas
  // but clipped to the interior so they cannot paint over the frame.
  TCanvas clipped(canvas.Screen(), canvas.Origin(), inside.Clip());
  clipped.SetSize(size.x, size.y);
  DrawChildren(clipped);
}

void TWindow::DrawFrame(TCanvas& canvas) {
  const bool active = GetState(sfSelected);
  const TColors& c = Colors();
  const uint8_t attr = active ? c.frameActive : c.framePassive;
  const int w = size.x, h = size.y;
  const uint8_t hor = active ? box::kDoubleHorizontal : box::kHorizontal;
  const uint8_t ver = active ? box::kDoubleVertical : box::kVertical;
  canvas.Put(0, 0, active ? box::kDoubleTopLeft : box::kTopLeft, attr);
  canvas.Put(w - 1, 0, active ? box::kDoubleTopRight : box::kTopRight, attr);
  canvas.Put(0, h - 1, active ? box::kDoubleBottomLeft : box::kBottomLeft, attr);
  canvas.Put(w - 1, h - 1, active ? box::kDoubleBottomRight : box::kBottomRight, attr);
  for (int x = 1; x < w - 1; ++x) {
    canvas.Put(x, 0, hor, attr);
    canvas.Put(x, h - 1, hor, attr);
  }
  for (int y = 1; y < h - 1; ++y) {
    canvas.Put(0, y, ver, attr);
    canvas.Put(w - 1, y, ver, attr);
  }
  if (!title.empty() && w > 10) {
    std::string shown = " " + title + " ";
    // With width 30 the padded title may use 20 columns; a 25-character title pads to 27, is cut
    // to 20 and starts at column 5.
    int maxLen = w - 10;
    if (static_cast<int>(shown.size()) > maxLen) shown = shown.substr(0, static_cast<size_t>(maxLen));
    canvas.Text((w - static_cast<int>(shown.size())) / 2, 0, shown, attr);
  }
  int right = w - 2;
  // The zoom icon takes columns w-5 to w-3, so the number moves left from w-3 to w-7.
  if (active && (flags & wfZoom) && w > 12) {
    canvas.Text(w - 5, 0, zoomed_ ? "[\x12]" : "[\x18]", c.frameIcon);
    right = w - 6;
  }
  if (number > 0 && number < 10 && w > 12) canvas.Put(right - 1, 0, static_cast<uint8_t>('0' + number), attr);
  if (active && (flags & wfClose) && w > 8) canvas.Text(2, 0, "[\xFE]", c.frameIcon);
}

void TWindow::Zoom() {
  if (!owner) return;
  if (!zoomed_) {
    // Saves the bounds before filling the owner so a second Zoom restores them.
    unzoomed_ = GetBounds();
    ChangeBounds(owner->GetExtent());
  } else {
    ChangeBounds(unzoomed_);
  }
  zoomed_ = !zoomed_;
}

void TWindow::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown && GetState(sfSelected) && (flags & wfClose)) {
    TPoint p = MakeLocal(event.where);
    // The close icon covers columns 2 to 4 of the top row, matching where DrawFrame paints it.
    if (p.y == 0 && p.x >= 2 && p.x <= 4) {
      event = TEvent::Command(cmClose, this);
    }
  }
  TGroup::HandleEvent(event);
  if (event.what == evCommand) {
    if (event.command == cmClose && (flags & wfClose) &&
        (event.infoPtr == nullptr || event.infoPtr == this)) {
      ClearEvent(event);
      // A modal window is not removed here; it posts cmCancel to the application instead of
      // closing itself.
      if (GetState(sfModal)) {
        if (TApplication::application) TApplication::application->PutEvent(TEvent::Command(cmCancel));
      } else if (Valid(cmClose)) {
        Close();
      }
    } else if (event.command == cmZoom && (flags & wfZoom) &&
               (event.infoPtr == nullptr || event.infoPtr == this)) {
      Zoom();
      ClearEvent(event);
    }
  } else if (event.what == evKeyDown && (event.keyCode == kbTab || event.keyCode == kbShiftTab)) {
    // Runs after the group, so a child that takes Tab itself keeps it.
    FocusNext(event.keyCode == kbShiftTab);
    ClearEvent(event);
  }
}

}  // namespace ui
