#pragma once
// Fixed text in a dialog. A carriage return breaks the line; a line that
// starts with the centring mark (0x03) is centred; long lines wrap at blanks.
#include <string>
#include <vector>

#include "ui/view.h"

namespace ui {

inline constexpr char kCentreMark = '\x03';

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string text);

  void Draw(TCanvas& canvas) override;
  const std::string& Text() const { return text_; }

 protected:
  std::string text_;
};

struct TWrappedLine {
  std::string text;
  bool centred = false;
};
// The text broken into lines of at most width characters.
std::vector<TWrappedLine> WrapText(const std::string& text, int width);

}  // namespace ui
