#pragma once
// TConfigApp: the configuration program's window mode. It holds the one
// configuration object (TCfgEditor) for the whole run, its menu bar and
// hint status line, and the log window that shows every report. Each menu
// command calls its setting dialog, list export or editor; the editors of
// areas, links and groups come in through editor_entries.h.
#include <cstdint>
#include <memory>
#include <string>

#include "programs/configurator/cfg_editor.h"
#include "shared/fileio/message_proc.h"
#include "ui/application.h"
#include "ui/edit_window.h"
#include "ui/log_window.h"

// The window mode's MessageProc: the report goes to the log window (and a
// message window, when one is open); an error (code < 0) is also logged.
void ShowMessage(int code, const std::string& text, int level);

class TConfigApp : public ui::TApplication {
 public:
  // Builds the configuration object; a start-up problem is shown once in a
  // box and then cleared, the program goes on with what could be loaded.
  TConfigApp(ui::TScreen& screen, ui::TEventSource& events);
  // Shuts the configuration object down (saving what changed) while the
  // log window still shows its reports.
  ~TConfigApp() override;

  // F1 opens the help on the focused view's topic.
  bool GetEvent(ui::TEvent& event) override;
  // Every command first hides the report windows, then runs.
  void HandleEvent(ui::TEvent& event) override;
  // Ending with changed stores that cannot be saved (another program holds
  // the lock) needs the user's yes.
  bool Valid(uint16_t command) override;
  // Runs one menu command; false for a command that is not the program's.
  virtual bool DoCommand(uint16_t command);

  TCfgEditor& Editor() { return *Config; }

  std::unique_ptr<TCfgEditor> Config;
  ui::TLogWindow* LogWindow = nullptr;

 private:
  bool QuitAccepted();
  void ShowMemoryEstimate();
  void TestRouting();
  void ResetAreaCounters();
  void RelinkAreas();
  void SaveAll();
  void SaveAreas();
  void SaveLinks();
  void EditLinkDefaults();
  void ExportToMailbox();
  void ImportSquish();

  TMessageProc savedMessageProc_;
  ui::TEditorDialog savedEditorDialog_;
};
