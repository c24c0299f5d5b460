#pragma once
// The real terminal through ncurses: the screen the views draw on (cells
// shown as UTF-8) and the source of key and mouse events. Only one may
// exist; the terminal gets its settings back when it is destroyed.
#include <memory>

#include "ui/event_source.h"
#include "ui/screen.h"

namespace ui {

class TCursesTerminal : public TScreen, public TEventSource {
 public:
  TCursesTerminal();
  ~TCursesTerminal() override;
  TCursesTerminal(const TCursesTerminal&) = delete;
  TCursesTerminal& operator=(const TCursesTerminal&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Put(int x, int y, TCell cell) override;
  TCell Get(int x, int y) const override;
  void SetCursor(int x, int y, bool visible) override;
  void Flush() override;
  bool Next(TEvent& event) override;

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<TCell[]> cells_;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
};

}  // namespace ui
