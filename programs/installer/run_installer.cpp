#include "programs/installer/run_installer.h"

#include <memory>

#include "programs/installer/install_app.h"
#include "shared/config/base_globals.h"
#include "ui/static_text.h"
#include "ui/window.h"

using namespace ui;

namespace {

std::unique_ptr<TWindow> VersionWindow() {
  auto window = std::make_unique<TWindow>(TRect(62, 1, 80, 5), "", wnNoNumber);
  window->flags = 0;
  window->options = 0;
  window->eventMask = 0;
  window->SetState(sfShadow, false);
  window->palette = wpGrayWindow;
  window->Add(std::make_unique<TStaticText>(
      window->Interior(), std::string("\r") + kCentreMark + ProgName + " v" + ProgVersion));
  return window;
}

}  // namespace

void RunInstaller(TScreen& screen, TEventSource& events) {
  TInstallApp app(screen, events);
  app.desktop->Insert(VersionWindow());
  app.Run();
}
