/*
 * Runs the cleaner for one command line: version and help requests return 0 before any TCleaner
 * exists; otherwise the TCleaner's init status chooses between a failed start and running the
 * commands, and the result is read before EndRun and the ENDE log line.
 */
#include "programs/cleaner/run_cleaner.h"

#include <memory>

#include "platform/abort_flag.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "programs/cleaner/cleaner.h"
#include "programs/cleaner/usage.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/program_arguments.h"

namespace {
// A failed start, or a command that left an area undone.
constexpr int kFailedExitCode = 8;
}

int CleanerMain() {
  // Answered before the abort handlers and raw keyboard are installed.
  if (AnswerVersionRequest(ProgramArguments(), "txrcln2")) return 0;
  platform::InstallAbortSignalHandlers();
  platform::EnableRawKeyboard();
  TConsoleOutput console;
  const std::vector<std::string>& args = ProgramArguments();
  if (args.empty() || IsHelpRequest(args)) {
    ShowCleanerUsage(console);
    return 0;
  }
  ShowCleanerBanner(console, "Tavrix                       ");
  ProgName = "TXRCLEAN";
  auto cleaner = std::make_unique<TCleaner>();
  if (cleaner->InitStatus != InitState::Ok) {
    // The init status is printed as its numeric value.
    MessageProc(-1, "Init Fehler " + std::to_string(static_cast<int16_t>(cleaner->InitStatus)), 4);
    cleaner.reset();
    MessageProc(-1, "Programm nicht ausgeführt....", 4);
    platform::PollEscapeKey();
    return kFailedExitCode;
  }
  ShowCleanerBanner(console, "Tavrix/TXRClean              ");
  console.Line(">>>> ESC Taste um abzubrechen <<<<", false);
  console.Line("", false);
  cleaner->RunCommands();
  const bool failed = cleaner->CommandFailed();
  cleaner->EndRun();
  cleaner->WriteLog(LogKind::Ende, nullptr, nullptr, "TXRClean");
  cleaner.reset();
  // Moves the cursor to column 1, row 24 before the final ESC poll and flush.
  platform::ConsoleControl(platform::AnsiGotoXY(1, 24));
  platform::PollEscapeKey();
  platform::ConsoleFlush();
  return failed ? kFailedExitCode : 0;
}
