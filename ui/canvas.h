#pragma once
// What a view draws on: the screen seen through the view's own origin and
// clipped to the part of it that is visible. Coordinates are the view's own.
#include <cstdint>
#include <string_view>

#include "ui/geometry.h"
#include "ui/screen.h"

namespace ui {

// Box characters of code page 437.
namespace box {
inline constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
inline constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
inline constexpr uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
inline constexpr uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
inline constexpr uint8_t kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;
inline constexpr uint8_t kLightShade = 0xB0, kMediumShade = 0xB1, kBlock = 0xFE;
inline constexpr uint8_t kLowerHalf = 0xDC, kUpperHalf = 0xDF;
inline constexpr uint8_t kArrowUp = 0x1E, kArrowDown = 0x1F, kArrowLeft = 0x11, kArrowRight = 0x10;
inline constexpr uint8_t kSmallArrowDown = 0x19;
inline constexpr uint8_t kCheckMark = 0xFB;
}  // namespace box

class TCanvas {
 public:
  // origin: the view's top-left cell on the screen; clip: the visible part, in
  // screen coordinates.
  TCanvas(TScreen& screen, TPoint origin, TRect clip);

  int Width() const { return size_.x; }
  int Height() const { return size_.y; }
  TScreen& Screen() const { return screen_; }
  TPoint Origin() const { return origin_; }
  TRect Clip() const { return clip_; }

  // The same screen for a part of this view (a child), clipped to both.
  TCanvas Sub(const TRect& bounds) const;
  void SetSize(int width, int height) { size_ = {width, height}; }

  void Put(int x, int y, uint8_t ch, uint8_t attr);
  // Text from (x,y); at most maxLen characters when maxLen >= 0.
  void Text(int x, int y, std::string_view text, uint8_t attr, int maxLen = -1);
  // Text with hot keys marked by '~': "~S~peichern" draws the S in hotAttr.
  void HotText(int x, int y, std::string_view text, uint8_t attr, uint8_t hotAttr);
  void Fill(const TRect& r, uint8_t ch, uint8_t attr);
  // Keeps the characters and gives the cells the shadow attribute.
  void Shade(const TRect& r);

 private:
  TScreen& screen_;
  TPoint origin_;
  TRect clip_;
  TPoint size_;
};

// Length of a '~'-marked text as shown.
int HotTextLength(std::string_view text);
// The upper-cased character after the first '~', 0 when there is none.
uint8_t HotKeyOf(std::string_view text);
// Upper case of one character, as STUPCASE does it.
uint8_t UpperChar(uint8_t ch);

}  // namespace ui
