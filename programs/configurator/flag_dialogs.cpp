/*
 * Builds the switch dialogs as check-box clusters bound directly to a uint32_t flags word, and
 * runs them from the menu entries on a local copy of the editor's value. Each cluster maps its
 * boxes to consecutive bits from a start bit. The two tosser clusters therefore cover bits 0 to 15
 * and 16 to 21 of one word. Only an OK result copies the word back into the editor and calls
 * SaveMainIni. The auto-export dialog edits four of the same ProcessorFlags bits and merges only
 * those back.
 */
#include "programs/configurator/flag_dialogs.h"

#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/settings_dialog.h"
#include "ui/bound_cluster.h"
#include "ui/bound_input_line.h"
#include "ui/static_text.h"

using namespace ui;

namespace {

// ProcessorFlags bits 17 to 20.
constexpr int kFirstAutoExportBit = 17;
// Bits kFirstAutoExportBit to kFirstAutoExportBit + 3, one per box of MakeAutoExportDialog; the
// two constants have to change together.
constexpr uint32_t kAutoExportMask = 0x1E0000;

}  // namespace

std::unique_ptr<TDialog> MakeTosserFlagsDialog(uint32_t& flags) {
  auto dialog = SettingsDialog(TRect(0, 0, 80, 23), "Tosser-Einstellungen");
  const int height = dialog->size.y, width = dialog->size.x;
  dialog
      ->Add(std::make_unique<TBoundCheckBoxes>(
          TRect(1, 1, 38, height - 4),
          std::vector<std::string>{"lösche 0-Byte Netmails        ", "gesendete Netmail löschen", "Dupes löschen",
                                   "Badmails löschen", "bounce unzustellbare Netmail  ",
                                   "strikter Inbound Aka-Check    ", "konvertiere Fattach (binkstyle)  ",
                                   "verwende Echomail.BBS (scan)  ", "2-Phasen Toss                 ",
                                   "Multiline/Multitasker-Mode", "PATH-Line Dupecheck           ",
                                   "CRC DupeCheck                 ", "SEEN-BY DupeCheck", "copy Echo-Msg an Alias",
                                   "keine Info Msgs ", "Error Msg an Link sofort senden     "},
          flags, 0))
      ->helpCtx = CfgHc::TosserFlagsLeft;
  // Starts at bit 16, so its second to fifth boxes are bits 17 to 20, the bits the auto-export
  // dialog also marks; the labels and the bit order have to stay in step with kFirstAutoExportBit.
  dialog
      ->Add(std::make_unique<TBoundCheckBoxes>(
          TRect(40, 1, width - 1, height - 4),
          std::vector<std::string>{"ReturnReceipt Antwortmsgs senden    ", "Autom. export Areas.BBS             ",
                                   "Autom. export Timed Config          ", "Autom. export GoldEd 2.5 Config     ",
                                   "Autom. export Squish Config         ", "Copy sent Netmail to ....           "},
          flags, 16))
      ->helpCtx = CfgHc::TosserFlagsRight;
  AddSaveCancel(*dialog, 5, height - 3, 18);
  return dialog;
}

std::unique_ptr<TDialog> MakeAreaMgrDialog(uint32_t& flags) {
  auto dialog = SettingsDialog(TRect(6, 4, 68, 14), "AreaMgr Setup");
  dialog
      ->Add(std::make_unique<TBoundCheckBoxes>(
          TRect(1, 1, 40, 4),
          std::vector<std::string>{"Areamgr Anfragen löschen", "Areamgr Antworten löschen",
                                   "Sende Rule File als Start Msg"},
          flags, 0))
      ->helpCtx = CfgHc::AreaMgrFlags;
  AddSaveCancel(*dialog, 5, dialog->size.y - 3, 18);
  return dialog;
}

std::unique_ptr<TDialog> MakeAutoExportDialog(TAutoExportForm& form) {
  auto dialog = SettingsDialog(TRect(2, 2, 78, 14), "Tosser Mailer/Mailbox-Setup");
  dialog->Add(std::make_unique<TStaticText>(TRect(34, 2, 74, 3), "File Name"));
  auto* boxes = dialog->Add(std::make_unique<TBoundCheckBoxes>(
      TRect(2, 3, 33, 7),
      std::vector<std::string>{"Auto Export Areas.BBS", "Auto Export TimEd Config", "Auto Export GoldEd 2.5 Cfg",
                               "Auto Export Squish Config"},
      form.flags, kFirstAutoExportBit));
  // Pairs each file-name field with its help context in the order of the four check boxes, so each
  // input line sits on the row of its box, from row 3 down.
  const struct {
    std::string* field;
    uint16_t helpCtx;
  } files[] = {{&form.areasBbs, CfgHc::AutoExportAreasBbs},
               {&form.timEdCfg, CfgHc::AutoExportTimEd},
               {&form.goldEdCfg, CfgHc::AutoExportGoldEd},
               {&form.squishCfg, CfgHc::AutoExportSquish}};
  int y = 3;
  for (const auto& f : files) {
    auto* line = dialog->Add(std::make_unique<TBoundInputLine>(TRect(34, y, 74, y + 1), 64, *f.field, 256));
    line->helpCtx = f.helpCtx;
    ++y;
  }
  AddSaveCancel(*dialog, 10, dialog->size.y - 3, 20);
  // Focus starts on the check boxes, so Down and Space move through the exports and mark them
  // before any input line takes keys.
  boxes->Select();
  return dialog;
}

void TosserFlagsDialog(TConfigApp& app) {
  uint32_t flags = app.Editor().ProcessorFlags;
  // The dialog edits only the local copy; any result other than cmOK returns before the editor or
  // tavrix.ini is touched.
  if (app.ExecuteDialog(MakeTosserFlagsDialog(flags)) != cmOK) return;
  app.Editor().ProcessorFlags = flags;
  SaveMainIni(app.Editor());
}

void AreaMgrSetup(TConfigApp& app) {
  uint32_t flags = app.Editor().AreaMgrFlags;
  if (app.ExecuteDialog(MakeAreaMgrDialog(flags)) != cmOK) return;
  app.Editor().AreaMgrFlags = flags;
  SaveMainIni(app.Editor());
}

void AutoExportDialog(TConfigApp& app) {
  TCfgEditor& config = app.Editor();
  TAutoExportForm form{config.ProcessorFlags, config.AreasBbs, config.TimEdCfg, config.GoldEdCfg, config.SquishCfg};
  if (app.ExecuteDialog(MakeAutoExportDialog(form)) != cmOK) return;
  // Only the four export bits come from the form; every other bit keeps the editor's value.
  // Example: ProcessorFlags 0x000A0001 with form 0x00100001 gives (0x000A0001 & ~0x1E0000) |
  // 0x00100000 = 0x00100001.
  config.ProcessorFlags = (config.ProcessorFlags & ~kAutoExportMask) | (form.flags & kAutoExportMask);
  config.AreasBbs = form.areasBbs;
  config.TimEdCfg = form.timEdCfg;
  config.GoldEdCfg = form.goldEdCfg;
  config.SquishCfg = form.squishCfg;
  SaveMainIni(config);
}
