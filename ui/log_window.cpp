#include "ui/log_window.h"

namespace ui {

TLogWindow::TLogWindow(const TRect& bounds) : TWindow(bounds, "Meldungen", wnNoNumber) {
  flags = wfMove | wfZoom;
  options |= ofTopSelect | ofPreProcess;
  state &= static_cast<uint16_t>(~sfShadow);
  terminal = Add(std::make_unique<TTerminal>(Interior(), (size.y - 2) * (size.x - 1)));
}

void TLogWindow::AddLine(const std::string& text) {
  if (text.size() == 1 && text[0] == '\0') return;
  const size_t width = static_cast<size_t>(terminal->size.x);
  std::string line(width, ' ');
  line.replace(0, std::min(width, text.size()), text, 0, width);
  terminal->Write(line + "\r\n");
}

void TLogWindow::HandleEvent(TEvent& event) {
  if (!(event.what & evMessage)) return;
  if (event.command == cmReportText) {
    const auto* report = static_cast<const std::string*>(event.infoPtr);
    if (!report) {
      Hide();
    } else {
      Show();
      AddLine(*report);
    }
    ClearEvent(event);
  } else if (event.command == cmShowLog) {
    Show();
    ClearEvent(event);
  }
}

}  // namespace ui
