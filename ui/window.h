#pragma once
// A framed group on the desktop with a title and an optional number.
#include <string>

#include "ui/group.h"

namespace ui {

enum TWindowFlag : uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
inline constexpr int wnNoNumber = 0;

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string title, int number);

  std::string title;
  int number;
  uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  TWindowPalette palette = TWindowPalette::BlueWindow;

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  TWindowPalette Palette() const override { return palette; }
  // The rectangle inside the frame, in the window's own coordinates.
  TRect Interior() const;
  void Zoom();

 protected:
  void DrawFrame(TCanvas& canvas);

 private:
  TRect unzoomed_;
  bool zoomed_ = false;
};

}  // namespace ui
