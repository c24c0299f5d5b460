#include "shared/config/message_proc.h"

#include <cstdio>

#include "platform/abort_flag.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "shared/config/program_base.h"

namespace {

// Errors go to stderr, so scripts and cron see them apart.
void WriteConsoleLine(const std::string& text, bool error) {
  if (!error) {
    platform::ConsoleWriteLine(text);
    return;
  }
  platform::ConsoleFlush();
  std::fputs((platform::Cp437ToUtf8(text) + "\n").c_str(), stderr);
}

// Which comment reports the log takes at a configured log level.
bool LogLevelTakes(uint16_t logLevel, int level) {
  switch (logLevel) {
    case 1: return true;
    case 2:
    case 3: return level > 1;
    case 0:
    case 4: return level > 2;
    default: return level >= 4;
  }
}

}  // namespace

void DefaultMessageProc(int code, const std::string& text, int level) {
  WriteConsoleLine(text, code < 0);
  TProgramBase* base = BaseObject;
  if (!base) return;
  if (base->LogOpen) {
    if (code < 0)
      base->WriteLog(LogKind::Error, nullptr, nullptr, text);
    else if (DebugMode)
      base->WriteLog(LogKind::Debug, nullptr, nullptr, text);
    else if (LogLevelTakes(base->Loglevel, level))
      base->WriteLog(LogKind::Comment, nullptr, nullptr, text);
  }
  // ESC on the terminal and SIGINT/SIGTERM end the run in order.
  platform::PollEscapeKey();
  if (!base->Aborted && platform::AbortRequested()) {
    base->Aborted = true;
    base->ClearJobs();
    WriteConsoleLine("TOSS User interrupted (ESC)", false);
  }
}

TMessageProc MessageProc = DefaultMessageProc;
