#include "programs/processor/run_processor.h"

#include <memory>
#include <string>

#include "platform/abort_flag.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "programs/processor/command_words.h"
#include "programs/processor/usage.h"
#include "shared/fileio/exit_level.h"
#include "shared/config/config_keys.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/program_arguments.h"

namespace {

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kYellow = 0x0E;

// Keys typed before or after a run must not reach the shell.
void DiscardPendingKeys() { platform::PollEscapeKey(); }

void SetColour(uint8_t attribute) {
  platform::ConsoleControl(platform::AnsiTextAttribute(attribute));
}

void ReportInitFailure(const TTaskDriver& driver) {
  SetColour(kYellow);
  if (driver.InitStatus == InitState::Locked)
    MessageProc(0, "Tavrix auf einer anderen Line aufgerufen", 4);
  else
    MessageProc(-1, "Fehler bei Initialisierung aufgetreten", 255);
  SetColour(kNormal);
}

}  // namespace

int RunProcessor(int16_t mode) {
  const std::vector<std::string>& words = ProgramArguments();
  if (AnswerVersionRequest(words, "txr2")) return 0;
  TConsoleOutput console;
  platform::InstallAbortSignalHandlers();
  platform::EnableRawKeyboard();
  ShowBanner(console);

  if (IsHelpRequest(words) || (mode == 0 && words.empty())) {
    ShowUsage(console);
    SetColour(kNormal);
    DiscardPendingKeys();
    return 0;
  }

  auto driver = std::make_unique<TTaskDriver>(0);
  if (driver->InitStatus != InitState::Ok) {
    ReportInitFailure(*driver);
    driver.reset();
    DiscardPendingKeys();
    return kInitFailedExitCode;
  }

  const std::string unknown = FirstUnknownWord(words);
  if (!unknown.empty()) {
    // A mistyped word in a cron line must not pass as a run that did nothing.
    MessageProc(-1, "unbekannter Befehl: " + unknown + "  (txr2 ? zeigt alle Befehle)", 4);
    driver->WriteLog(LogKind::Ende, nullptr, nullptr, "");
    driver.reset();
    DiscardPendingKeys();
    return kInitFailedExitCode;
  }

  // A misspelt key is no setting at all: said on every run until mended.
  ForEachKeySlip(driver->HomeDir, [](const TKeySlip& slip) {
    // On stderr as an error is, so cron mails it also when stdout goes nowhere.
    MessageProc(-1, "Warnung: " + slip.where + ": " + slip.text + " (txrcfg2 COMPILE prueft alles)", 4);
  });

  if (DebugMode) {
    std::string line = "Command Line Parameter: ";
    for (const std::string& word : words) line += word + " ";
    driver->WriteLog(LogKind::Comment, nullptr, nullptr, line);
  }
  if (mode > 0) driver->SetJob(static_cast<uint32_t>(mode));
  for (const std::string& word : words) ApplyCommandWord(*driver, word);

  driver->Execute();
  driver->EndRun();
  driver->WriteLog(LogKind::Ende, nullptr, nullptr, "");
  driver.reset();

  platform::ConsoleControl(platform::AnsiGotoXY(1, 24));
  SetColour(kNormal);
  DiscardPendingKeys();
  if (DebugMode) MessageProc(0, "Exit with errorlevel " + std::to_string(ExitLevel), 1);
  platform::ConsoleFlush();
  return ExitLevel;
}
