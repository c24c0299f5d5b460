/*
 * TMessageText trims its text to 255 characters both when built and when replaced. TMessageWindow
 * sizes itself from the text length and puts the centring mark in front of every text it shows, so
 * the first line is drawn centred. It reacts only to cmReportText broadcasts.
 */
#include "ui/message_window.h"

namespace ui {
namespace {
constexpr size_t kMessageTextMax = 255;
}  // namespace

TMessageText::TMessageText(const TRect& bounds, const std::string& text)
    : TStaticText(bounds, text.substr(0, kMessageTextMax)) {}

void TMessageText::SetText(const std::string& text) { text_ = text.substr(0, kMessageTextMax); }

TMessageWindow::TMessageWindow(const std::string& text, int /*seconds*/)
    : TWindow(TRect(0, 0, 37, static_cast<int>(text.size()) / 35 + 5), "Meldung", wnNoNumber) {
  options |= ofCentered | ofTopSelect | ofTileable | ofPreProcess;
  eventMask = evAll;
  TRect r = GetExtent();
  r.Grow(-1, -2);
  messageText = Add(std::make_unique<TMessageText>(r, std::string(1, kCentreMark) + text));
}

void TMessageWindow::HandleEvent(TEvent& event) {
  if (event.what != evBroadcast || event.command != cmReportText) return;
  // infoPtr must point to a std::string for a report. A null pointer is the signal to hide.
  const auto* report = static_cast<const std::string*>(event.infoPtr);
  if (!report) {
    Hide();
    return;
  }
  messageText->SetText(std::string(1, kCentreMark) + *report);
  // MakeFirst comes before Show, so the window reappears in front of the others.
  MakeFirst();
  Show();
}

}  // namespace ui
