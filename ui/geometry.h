#pragma once
// Points and rectangles of the text screen. A rectangle runs from a (its
// top-left cell) to b, which lies just outside it: (62,1)-(79,4) is 17
// columns wide and 3 rows high.
#include <algorithm>

namespace ui {

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  TPoint a;
  TPoint b;

  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}

  int Width() const { return b.x - a.x; }
  int Height() const { return b.y - a.y; }
  bool Empty() const { return a.x >= b.x || a.y >= b.y; }
  bool Contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  void Move(int dx, int dy) { a.x += dx; a.y += dy; b.x += dx; b.y += dy; }
  // Widens each side by dx and dy (negative values shrink).
  void Grow(int dx, int dy) { a.x -= dx; a.y -= dy; b.x += dx; b.y += dy; }
  TRect Intersect(const TRect& r) const {
    return TRect(std::max(a.x, r.a.x), std::max(a.y, r.a.y), std::min(b.x, r.b.x),
                 std::min(b.y, r.b.y));
  }
  bool operator==(const TRect&) const = default;
};

}  // namespace ui
