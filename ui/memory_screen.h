#pragma once
// A screen held in memory, for tests: what the views drew can be read back
// as rows of CP437 text and attributes.
#include <string>
#include <vector>

#include "ui/screen.h"

namespace ui {

class TMemoryScreen : public TScreen {
 public:
  TMemoryScreen(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Put(int x, int y, TCell cell) override;
  TCell Get(int x, int y) const override;
  void SetCursor(int x, int y, bool visible) override;
  void Flush() override {}

  // The characters of row y, or len characters of it from column x.
  std::string Row(int y) const;
  std::string Text(int x, int y, int len) const;
  uint8_t AttrAt(int x, int y) const { return Get(x, y).attr; }
  // Position of the first occurrence of text on the screen; {-1,-1} when absent.
  struct Found { int x = -1; int y = -1; };
  Found Find(const std::string& text) const;
  // The whole screen, rows joined with '\n' (for failure messages).
  std::string Dump() const;

  int cursorX = 0;
  int cursorY = 0;
  bool cursorVisible = false;

 private:
  int width_;
  int height_;
  std::vector<TCell> cells_;
};

}  // namespace ui
