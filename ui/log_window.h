#pragma once
// "Meldungen": the window that keeps every report of a window program. The
// program's MessageProc broadcasts each report as cmReportText; this window
// appends it as a line (control characters shown as \xNN), shows itself for it, hides for a nullptr report, and
// shows itself on cmShowLog. It reacts to nothing else, so it cannot be
// moved, resized or closed by the user.
#include <string>

#include "ui/terminal.h"
#include "ui/window.h"

namespace ui {

class TLogWindow : public TWindow {
 public:
  explicit TLogWindow(const TRect& bounds);

  void HandleEvent(TEvent& event) override;
  virtual void AddLine(const std::string& text);

  TTerminal* terminal;
};

}  // namespace ui
