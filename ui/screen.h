#pragma once
// The screen the views draw into: a grid of cells, each a code-page-437
// character and a PC text attribute (low nibble foreground, bits 4-6
// background). The terminal back end shows it through ncurses; the memory
// back end keeps it for tests.
#include <cstdint>

namespace ui {

struct TCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const TCell&) const = default;
};

class TScreen {
 public:
  virtual ~TScreen() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Cells outside the screen are ignored / read as a blank.
  virtual void Put(int x, int y, TCell cell) = 0;
  virtual TCell Get(int x, int y) const = 0;
  virtual void SetCursor(int x, int y, bool visible) = 0;
  // Makes what was drawn visible.
  virtual void Flush() = 0;
};

}  // namespace ui
