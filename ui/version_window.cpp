/*
 * Builds an unshadowed gray window, 18 columns by 4 rows in the top-right corner, whose cleared
 * flags, options and event mask leave it without icons, focus or events.
 */
#include "ui/version_window.h"

#include "ui/static_text.h"

namespace ui {

std::unique_ptr<TWindow> VersionWindow(const std::string& text) {
  auto window = std::make_unique<TWindow>(TRect(62, 1, 80, 5), "", wnNoNumber);
  window->flags = 0;
  window->options = 0;
  window->eventMask = 0;
  window->SetState(sfShadow, false);
  window->palette = TWindowPalette::GrayWindow;
  window->Add(std::make_unique<TStaticText>(window->Interior(), std::string("\r") + kCentreMark + text));
  return window;
}

}  // namespace ui
