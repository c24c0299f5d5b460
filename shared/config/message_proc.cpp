#include "shared/config/message_proc.h"

#include "platform/console.h"
#include "shared/config/program_base.h"

namespace {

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
  platform::WriteConsoleLine(text, code < 0);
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
  if (!base->Aborted && platform::AbortRequested()) {
    base->Aborted = true;
    base->ClearJobs();
    platform::WriteConsoleLine("TOSS User interrupted (ESC)", false);
  }
}

TMessageProc MessageProc = DefaultMessageProc;
