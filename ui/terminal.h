#pragma once
// A scrolling text terminal: written text is appended, the newest lines
// stay in view, and the oldest are dropped when the buffer is full. A line
// feed starts a new line; carriage returns are dropped (CR LF ends one line).
#include <deque>
#include <string>
#include <string_view>

#include "ui/view.h"

namespace ui {

class TTerminal : public TView {
 public:
  // bufSize: the characters kept, each line end counting one.
  TTerminal(const TRect& bounds, int bufSize);

  void Draw(TCanvas& canvas) override;
  void Write(std::string_view text);
  const std::deque<std::string>& Lines() const { return lines_; }

 private:
  void DropOldLines();

  int bufSize_;
  int used_ = 0;
  std::deque<std::string> lines_{std::string()};
};

}  // namespace ui
