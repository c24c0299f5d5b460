#pragma once
// "Meldung": a small centred window showing the latest report. It follows
// the cmReportText broadcasts: a report replaces its text and brings it to
// the front, a nullptr report hides it. It passes no event on.
#include <string>

#include "ui/static_text.h"
#include "ui/window.h"

namespace ui {

// A static text whose text can be replaced (at most 255 characters).
class TMessageText : public TStaticText {
 public:
  TMessageText(const TRect& bounds, const std::string& text);
  void SetText(const std::string& text);
};

class TMessageWindow : public TWindow {
 public:
  // The window is 37 columns wide and as high as the text needs; it stays
  // until a nullptr report hides it (seconds is not used for closing).
  TMessageWindow(const std::string& text, int seconds);

  void HandleEvent(TEvent& event) override;

  TMessageText* messageText;
};

}  // namespace ui
