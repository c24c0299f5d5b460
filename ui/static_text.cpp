/*
 * Draw rewraps text_ to the view's width on every call, centres the lines flagged by the mark, and
 * drops lines below the last row. WrapText first splits at CR, LF or CR LF into paragraphs, then
 * cuts each paragraph into pieces no wider than width.
 */
#include "ui/static_text.h"

namespace ui {

TStaticText::TStaticText(const TRect& bounds, std::string text)
    : TView(bounds), text_(std::move(text)) {}

void TStaticText::Draw(TCanvas& canvas) {
  const uint8_t attr = Colors().text;
  canvas.Fill(GetExtent(), ' ', attr);
  std::vector<TWrappedLine> lines = WrapText(text_, size.x);
  for (size_t y = 0; y < lines.size() && static_cast<int>(y) < size.y; ++y) {
    const TWrappedLine& line = lines[y];
    // For width 20 and a 6-character line, x = 7.
    int x = line.centred ? (size.x - static_cast<int>(line.text.size())) / 2 : 0;
    canvas.Text(x, static_cast<int>(y), line.text, attr);
  }
}

std::vector<TWrappedLine> WrapText(const std::string& text, int width) {
  std::vector<TWrappedLine> lines;
  // A width of zero or less yields no lines at all.
  if (width <= 0) return lines;
  size_t pos = 0;
  // Using <= means an empty text gives one empty line, and a text ending in a break gives a
  // trailing empty line.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string paragraph = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    bool centred = !paragraph.empty() && paragraph[0] == kCentreMark;
    if (centred) paragraph.erase(0, 1);
    do {
      size_t take = paragraph.size();
      if (static_cast<int>(take) > width) {
        // The cut goes at the last blank at or before index width, and leading blanks of the rest
        // are dropped. "aaa bbb ccc" at width 5 gives "aaa", "bbb", "ccc". With no usable blank,
        // the cut is made hard at width.
        size_t blank = paragraph.rfind(' ', static_cast<size_t>(width));
        take = (blank == std::string::npos || blank == 0) ? static_cast<size_t>(width) : blank;
      }
      lines.push_back({paragraph.substr(0, take), centred});
      paragraph.erase(0, take);
      while (!paragraph.empty() && paragraph[0] == ' ') paragraph.erase(0, 1);
    } while (!paragraph.empty());
    if (end == std::string::npos) break;
    pos = end + 1;
    // CR LF counts as one break; any other pair counts as two.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace ui
