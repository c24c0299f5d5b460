/*
 * Edits the tosser limits. LimitsDialog copies the configuration into a TLimitsForm and runs a
 * dialog whose input lines are built on the form's fields. Only on cmOK does it write the form
 * back with ApplyLimitsForm, where a changed file limit is tested and the duplicate-check limits
 * go to the CRC store, and then save the ini. Cancel leaves the configuration untouched, because
 * the dialog only ever sees the form.
 */
#include "programs/configurator/limits_dialog.h"

#include <vector>

#include "platform/file.h"
#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/config/program_base.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/process_util.h"
#include "support/txrlib/txrcrc.h"
#include "ui/bound_input_line.h"

using namespace ui;

// Aggregate initialisation is positional, so this order must match the member order of
// TLimitsForm.
TLimitsForm LoadLimitsForm(const TProgramBase& c) {
  return {c.DupeDays,   c.DupeMaxSaveMsgs, c.DupeMaxSaveDays, c.MaxTime,      c.HoldDays,
          c.MaxMsgSize, c.MaxPktSize,      c.MaxZipSize,      c.MinDiskSpace, c.MaxFilesOpen};
}

// The input lines are made from references to f's fields, so f must outlive the dialog;
// LimitsDialog reads the form after the dialog ends.
std::unique_ptr<TDialog> MakeLimitsDialog(TLimitsForm& f) {
  auto dialog = SettingsDialog(TRect(4, 1, 75, 20), "Tosser Limit-Setup");
  TDialog& d = *dialog;
  // 16-bit form members get TWordInputLine and 32-bit ones TLongInputLine, matching the form's
  // types.
  auto word = [](uint16_t& w) { return std::make_unique<TWordInputLine>(TRect(), 8, w); };
  auto number = [](int32_t& l) { return std::make_unique<TLongInputLine>(TRect(), 12, l); };
  // Labels start at column 2 and fields span columns 45 to 60. The rows skip 5, 8 and 10 to leave
  // gaps between groups.
  constexpr int kLabel = 2, kField = 45, kEnd = 60;
  // Select focuses the first field when the dialog opens.
  AddField(d, 2, kLabel, kField, kEnd, "Dupecheck immer Dupe wenn älter als (Tage)", word(f.dupeDays),
           CfgHc::DupeDays)
      ->Select();
  AddField(d, 3, kLabel, kField, kEnd, "Dupecheck save Msgs pro Area", number(f.dupeMaxSaveMsgs),
           CfgHc::DupeMaxSaveMsgs);
  AddField(d, 4, kLabel, kField, kEnd, "Dupecheck save Msg jünger als (Tage)", number(f.dupeMaxSaveDays),
           CfgHc::DupeMaxSaveDays);
  AddField(d, 6, kLabel, kField, kEnd, "max. Toss Zeit     (Minuten)", word(f.maxTime), CfgHc::MaxTime);
  AddField(d, 7, kLabel, kField, kEnd, "max. not gepollt Zeit (Tage)", word(f.holdDays), CfgHc::HoldDays);
  AddField(d, 9, kLabel, kField, kEnd, "max. Message Memory   (byte)", number(f.maxMsgSize), CfgHc::MaxMsgSize);
  AddField(d, 11, kLabel, kField, kEnd, "max. Packet-Größe     (byte)", number(f.maxPktSize), CfgHc::MaxPktSize);
  AddField(d, 12, kLabel, kField, kEnd, "max. ARCMail-Größe    (byte)", number(f.maxZipSize), CfgHc::MaxZipSize);
  AddField(d, 13, kLabel, kField, kEnd, "min. freier Diskplatz (byte)", number(f.minDiskSpace),
           CfgHc::MinDiskSpace);
  AddField(d, 14, kLabel, kField, kEnd, "max. Dateien offen", word(f.maxFilesOpen), CfgHc::MaxFilesOpen);
  // The buttons sit three rows above the dialog's bottom edge.
  AddSaveCancel(d, 10, d.size.y - 3, 20);
  return dialog;
}

// Opened files stay in the vector and close when it is destroyed on return. Counting starts at
// openNow, so handles already held count against max. Example: max 20, openNow 5, and the eighth
// open fails: n reaches 12 and 12 is returned.
int TestOpenFiles(int max, int openNow) {
  std::vector<platform::File> files;
  int n = openNow;
  while (n < max) {
    platform::File file;
    // A non-zero result is a failed open and ends the test early.
    if (file.Open("/dev/null", platform::OpenMode::kRead) != 0) break;
    files.push_back(std::move(file));
    ++n;
  }
  return n;
}

void ApplyLimitsForm(TProgramBase& config, const TLimitsForm& f) {
  // The comparison must be taken before MaxFilesOpen is overwritten below.
  const bool filesChanged = f.maxFilesOpen != config.MaxFilesOpen;
  config.DupeDays = f.dupeDays;
  config.DupeMaxSaveMsgs = f.dupeMaxSaveMsgs;
  config.DupeMaxSaveDays = f.dupeMaxSaveDays;
  config.MaxTime = f.maxTime;
  config.HoldDays = f.holdDays;
  config.MaxMsgSize = f.maxMsgSize;
  config.MaxPktSize = f.maxPktSize;
  config.MaxZipSize = f.maxZipSize;
  config.MinDiskSpace = f.minDiskSpace;
  config.MaxFilesOpen = f.maxFilesOpen;
  // Only a changed value above 10 is raised and tested. A false result from SetMaxFiles skips only
  // the notice, and the open test still runs.
  if (filesChanged && config.MaxFilesOpen > 10) {
    if (fileutil::SetMaxFiles(config.MaxFilesOpen))
      MessageProc(0, "Einstellung für - max. Dateien offen - gesetzt", 4);
    MessageProc(0, "teste wieviele Files geöffnet werden können", 4);
    // Files the configuration already holds open count toward the limit.
    const int possible = TestOpenFiles(config.MaxFilesOpen, config.OpenFiles.Held());
    if (config.MaxFilesOpen > possible) {
      MessageProc(-1, "Wert für max. Files offen zu hoch. " + std::to_string(possible) + " sind möglich", 4);
      // Example: 40 requested and 25 possible stores 25, which LimitsDialog then saves.
      config.MaxFilesOpen = static_cast<uint16_t>(possible);
    } else {
      MessageProc(0, "Test ok, " + std::to_string(config.MaxFilesOpen) + " Files", 4);
    }
  }
  // The duplicate-check limits go to the CRC store on every apply, even when they did not change.
  txrcrc::SETCRCAGELIMIT(config.DupeMaxSaveDays);
  txrcrc::SETCRCMAXAREAMSGS(config.DupeMaxSaveMsgs);
}

void LimitsDialog(TConfigApp& app) {
  TLimitsForm form = LoadLimitsForm(app.Editor());
  // Any result other than cmOK leaves the configuration and the ini as they were.
  if (app.ExecuteDialog(MakeLimitsDialog(form)) != cmOK) return;
  ApplyLimitsForm(app.Editor(), form);
  SaveMainIni(app.Editor());
}
