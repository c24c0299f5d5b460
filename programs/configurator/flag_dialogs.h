#pragma once
// The switch dialogs of the Setup and Export menus: the processor switches
// (ProcessorFlags), the area-manager switches (AreaMgrFlags) and the
// automatic exports with their file names. "~S~peichern" takes the marks
// and writes tavrix.ini; "~A~bbrechen" leaves everything as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/dialog.h"

class TConfigApp;

// The automatic exports: their four ProcessorFlags bits and file names.
struct TAutoExportForm {
  uint32_t flags = 0;
  std::string areasBbs, timEdCfg, goldEdCfg, squishCfg;
};

// The dialogs bound to their forms.
std::unique_ptr<ui::TDialog> MakeTosserFlagsDialog(uint32_t& flags);
std::unique_ptr<ui::TDialog> MakeAreaMgrDialog(uint32_t& flags);
std::unique_ptr<ui::TDialog> MakeAutoExportDialog(TAutoExportForm& form);

// The menu entries.
void TosserFlagsDialog(TConfigApp& app);
void AreaMgrSetup(TConfigApp& app);
void AutoExportDialog(TConfigApp& app);
