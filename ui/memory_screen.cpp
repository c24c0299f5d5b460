/*
 * Keeps cells row by row in one vector at index y*width+x, so views can draw into it and tests can
 * read back characters, attributes and the cursor.
 */
#include "ui/memory_screen.h"

namespace ui {

TMemoryScreen::TMemoryScreen(int width, int height)
    : width_(width), height_(height), cells_(static_cast<size_t>(width * height)) {}

void TMemoryScreen::Put(int x, int y, TCell cell) {
  // Writes outside the screen are dropped silently.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<size_t>(y * width_ + x)] = cell;
}

TCell TMemoryScreen::Get(int x, int y) const {
  // Reads outside the screen give a default cell, so Text still returns len characters near an
  // edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return TCell{};
  return cells_[static_cast<size_t>(y * width_ + x)];
}

void TMemoryScreen::SetCursor(int x, int y, bool visible) {
  cursorX = x;
  cursorY = y;
  cursorVisible = visible;
}

std::string TMemoryScreen::Row(int y) const { return Text(0, y, width_); }

std::string TMemoryScreen::Text(int x, int y, int len) const {
  std::string s;
  // One byte per cell, taken from its ch.
  for (int i = 0; i < len; ++i) s += static_cast<char>(Get(x + i, y).ch);
  return s;
}

TMemoryScreen::Found TMemoryScreen::Find(const std::string& text) const {
  for (int y = 0; y < height_; ++y) {
    size_t pos = Row(y).find(text);
    // The first row holding the text wins, at its leftmost match. Text across rows is not found.
    if (pos != std::string::npos) return Found{static_cast<int>(pos), y};
  }
  return Found{};
}

std::string TMemoryScreen::Dump() const {
  std::string s;
  for (int y = 0; y < height_; ++y) s += Row(y) + "\n";
  return s;
}

}  // namespace ui
