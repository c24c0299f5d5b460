#include "programs/configurator/run_config_program.h"

#include <memory>
#include <set>
#include <string>

#include "platform/console.h"
#include "programs/configurator/batch_mode.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/command_line_help.h"
#include "programs/configurator/config_app.h"
#include "shared/config/program_base.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/program_arguments.h"
#include "ui/curses_terminal.h"
#include "ui/version_window.h"

using namespace ui;

void RunConfigWindow(TScreen& screen, TEventSource& events) {
  TConfigApp app(screen, events);
  // The box has named the unsafe file: nothing is shown or changed there.
  if (!app.Config->UnsafeConfig.empty()) return;
  app.desktop->Insert(VersionWindow(ProgName + " v" + ProgVersion));
  app.Run();
}

int RunConfigProgram() {
  const std::vector<std::string>& args = ProgramArguments();
  TConsoleOutput console;
  if (AnswerVersionRequest(args, "txrcfg2")) return 0;
  if (IsHelpRequest(args)) {
    PrintCommandLineHelp(console);
    return 0;
  }
  if (args.empty()) {
    // Started by cron or a script without a word there is no one to show
    // windows to; the batch words still are.
    if (!platform::StdinIsTerminal() || !platform::StdoutIsTerminal()) {
      console.Line("txrcfg2: der menügeführte Modus braucht ein Terminal;", true);
      console.Line("         ohne Terminal gibt es die Befehle STAT, LINKSTAT, RESETSTAT, COMPILE und MAILBOX", true);
      console.Line("         (Hilfe mit ?)", true);
      console.Flush();
      return kNoTerminalExitCode;
    }
    TCursesTerminal terminal;
    RunConfigWindow(terminal, terminal);
    return 0;
  }
  // A mistyped word in a cron line must not pass as a run that did nothing,
  // nor start anything.
  if (!IsBatchWord(args.front())) {
    console.Line("txrcfg2: unbekannter Befehl: " + args.front() + "  (txrcfg2 ? zeigt alle Befehle)", true);
    console.Flush();
    return kUnknownWordExitCode;
  }
  // A batch job works on a system: without one (TAVRIX unset or wrong) it
  // would write its log and stores beside the programs, and report nothing
  // as done. It ends as the mail processor's start does.
  if (const std::string missing = MainConfigMissing(StartHomeDir()); !missing.empty()) {
    console.Line(missing, true);
    console.Flush();
    return kNoSystemExitCode;
  }
  // Start-up failures were reported by the configuration object; the batch
  // job works with what could be loaded.
  ProgName = "TXRCFG";
  std::set<std::string> startReports;
  const TMessageProc print = MessageProc;
  MessageProc = [&](int code, const std::string& text, int level) {
    startReports.insert(text);
    print(code, text, level);
  };
  auto editor = std::make_unique<TCfgEditor>();
  MessageProc = print;
  if (!editor->UnsafeConfig.empty()) return kUnsafeConfigExitCode;
  const int exitCode = RunBatchMode(*editor, args, startReports);
  editor.reset();
  return exitCode;
}
