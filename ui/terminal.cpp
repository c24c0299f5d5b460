#include "ui/terminal.h"

namespace ui {

TTerminal::TTerminal(const TRect& bounds, int bufSize) : TView(bounds), bufSize_(bufSize) {}

void TTerminal::Write(std::string_view text) {
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines_.emplace_back();
    } else {
      lines_.back() += c;
    }
    ++used_;
    DropOldLines();
  }
}

void TTerminal::DropOldLines() {
  // The line being written stays even when it alone is larger than the buffer.
  while (used_ > bufSize_ && lines_.size() > 1) {
    used_ -= static_cast<int>(lines_.front().size()) + 1;
    lines_.pop_front();
  }
}

void TTerminal::Draw(TCanvas& canvas) {
  const uint8_t attr = Colors().text;
  canvas.Fill(GetExtent(), ' ', attr);
  // The last line is the one being written; it is empty after a line end.
  int count = static_cast<int>(lines_.size());
  if (lines_.back().empty()) --count;
  int first = count > size.y ? count - size.y : 0;
  for (int y = 0; first + y < count; ++y)
    canvas.Text(0, y, lines_[static_cast<size_t>(first + y)], attr, size.x);
}

}  // namespace ui
