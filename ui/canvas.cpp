/*
 * Draws onto a shared screen through a view's origin and clip rectangle. A parent's canvas makes
 * canvases for its children with Sub, and each such canvas is limited by both the child's size and
 * the parent's visible area. Every drawing call goes through Put, which refuses a cell outside the
 * view's size or outside the clip. The free functions measure and decode texts whose hot key is
 * marked with '~'.
 */
#include "ui/canvas.h"

#include <string>

#include "support/znlib/strcase.h"

namespace ui {

// The clip is cut to the screen, but the size is measured from the unclipped clip rectangle's
// lower-right corner.
TCanvas::TCanvas(TScreen& screen, TPoint origin, TRect clip)
    : screen_(screen),
      origin_(origin),
      clip_(clip.Intersect(TRect(0, 0, screen.Width(), screen.Height()))),
      size_{clip.b.x - origin.x, clip.b.y - origin.y} {}

// Example: with origin (10,5) and bounds (2,1,8,3), the child's origin is (12,6) and its area is
// (12,6,18,8), cut to this canvas's clip; the child's size is 6 by 2.
TCanvas TCanvas::Sub(const TRect& bounds) const {
  TPoint origin{origin_.x + bounds.a.x, origin_.y + bounds.a.y};
  TRect area(origin.x, origin.y, origin.x + bounds.Width(), origin.y + bounds.Height());
  TCanvas sub(screen_, origin, area.Intersect(clip_));
  sub.size_ = {bounds.Width(), bounds.Height()};
  return sub;
}

void TCanvas::Put(int x, int y, uint8_t ch, uint8_t attr) {
  // Both checks are needed: the size check stops a view drawing past its own edge, and the clip
  // check stops drawing over parts that are hidden or off-screen.
  if (x < 0 || y < 0 || x >= size_.x || y >= size_.y) return;
  TPoint p{origin_.x + x, origin_.y + y};
  if (!clip_.Contains(p)) return;
  screen_.Put(p.x, p.y, TCell{ch, attr});
}

void TCanvas::Text(int x, int y, std::string_view text, uint8_t attr, int maxLen) {
  int n = static_cast<int>(text.size());
  // A negative maxLen means no limit.
  if (maxLen >= 0 && n > maxLen) n = maxLen;
  for (int i = 0; i < n; ++i) Put(x + i, y, static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr);
}

// Each '~' switches the hot colour on or off and takes no column, so the width drawn matches
// HotTextLength; "~S~peichern" takes 9 columns.
void TCanvas::HotText(int x, int y, std::string_view text, uint8_t attr, uint8_t hotAttr) {
  bool hot = false;
  for (char c : text) {
    if (c == '~') {
      hot = !hot;
      continue;
    }
    Put(x++, y, static_cast<uint8_t>(c), hot ? hotAttr : attr);
  }
}

void TCanvas::Fill(const TRect& r, uint8_t ch, uint8_t attr) {
  for (int y = r.a.y; y < r.b.y; ++y)
    for (int x = r.a.x; x < r.b.x; ++x) Put(x, y, ch, attr);
}

// Unlike Put, this checks only the clip and not the view's size, so a shadow may fall just outside
// the view.
void TCanvas::Shade(const TRect& r) {
  constexpr uint8_t kShadowAttr = 0x08;
  for (int y = r.a.y; y < r.b.y; ++y) {
    for (int x = r.a.x; x < r.b.x; ++x) {
      TPoint p{origin_.x + x, origin_.y + y};
      if (!clip_.Contains(p)) continue;
      TCell cell = screen_.Get(p.x, p.y);
      cell.attr = kShadowAttr;
      screen_.Put(p.x, p.y, cell);
    }
  }
}

int HotTextLength(std::string_view text) {
  int n = 0;
  for (char c : text)
    if (c != '~') ++n;
  return n;
}

uint8_t HotKeyOf(std::string_view text) {
  auto pos = text.find('~');
  // A '~' at the end of the text gives no hot key.
  if (pos == std::string_view::npos || pos + 1 >= text.size()) return 0;
  return UpperChar(static_cast<uint8_t>(text[pos + 1]));
}

uint8_t UpperChar(uint8_t ch) {
  std::string one(1, static_cast<char>(ch));
  return static_cast<uint8_t>(znstring::STUPCASE(one)[0]);
}

}  // namespace ui
