/*
 * Turns report broadcasts into lines of a terminal inside a window without a shadow. Each report
 * is escaped, then padded or cut to the terminal width and written with CR LF, so every report
 * fills exactly one terminal row.
 */
#include "ui/log_window.h"

namespace ui {
namespace {

// Reports may carry text from outside (area tags, names); a control
// character in them would end or move the line, so it shows as \xNN.
std::string Escaped(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

}  // namespace

TLogWindow::TLogWindow(const TRect& bounds) : TWindow(bounds, "Meldungen", wnNoNumber) {
  flags = wfMove | wfZoom;
  options |= ofTopSelect | ofPreProcess;
  state &= static_cast<uint16_t>(~sfShadow);
  // The second argument comes from the window size. For the 76 by 8 window of the tests it is
  // (8-2)*(76-1) = 450.
  terminal = Add(std::make_unique<TTerminal>(Interior(), (size.y - 2) * (size.x - 1)));
}

void TLogWindow::AddLine(const std::string& text) {
  // A report made of a single NUL character adds no line.
  if (text.size() == 1 && text[0] == '\0') return;
  const size_t width = static_cast<size_t>(terminal->size.x);
  const std::string shown = Escaped(text);
  std::string line(width, ' ');
  // Example: width 74 and a 22-character report give the text plus 52 spaces. A 300-character
  // report keeps only its first 74.
  line.replace(0, std::min(width, shown.size()), shown, 0, width);
  terminal->Write(line + "\r\n");
}

void TLogWindow::HandleEvent(TEvent& event) {
  // Events outside evMessage pass on uncleared. Within it, only the two commands below are
  // consumed.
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
