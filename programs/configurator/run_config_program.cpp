#include "programs/configurator/run_config_program.h"

#include <memory>

#include "programs/configurator/batch_mode.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/command_line_help.h"
#include "shared/config/base_globals.h"
#include "shared/config/program_arguments.h"
#include "shared/engine/screen_output.h"

int RunConfigProgram() {
  const std::vector<std::string>& args = ProgramArguments();
  TConsoleOutput console;
  if (!args.empty() && args.front() == "?") {
    PrintCommandLineHelp(console);
    return 0;
  }
  if (args.empty()) {
    console.Line("TXRCFG: der menügeführte Fenstermodus ist in dieser Version noch nicht enthalten,", true);
    console.Line("        nur die Befehle STAT, LINKSTAT, RESETSTAT, COMPILE und MAILBOX (Hilfe mit ?)", true);
    console.Flush();
    return kNoWindowModeExitCode;
  }
  // Start-up failures were reported by the configuration object; the batch
  // job works with what could be loaded.
  ProgName = "TXRCFG";
  auto editor = std::make_unique<TCfgEditor>();
  RunBatchMode(*editor, args);
  editor.reset();
  return 0;
}
