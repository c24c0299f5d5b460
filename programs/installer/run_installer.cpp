/*
 * Starts the installer application, puts the version window on its desktop and runs it until the
 * user quits.
 */
#include "programs/installer/run_installer.h"

#include "programs/installer/install_app.h"
#include "shared/fileio/base_globals.h"
#include "ui/version_window.h"

using namespace ui;

void RunInstaller(TScreen& screen, TEventSource& events) {
  TInstallApp app(screen, events);
  app.desktop->Insert(VersionWindow(ProgName + " v" + ProgVersion));
  app.Run();
}
