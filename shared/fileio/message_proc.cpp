#include "shared/fileio/message_proc.h"

#include <cstdio>
#include <utility>

#include "platform/abort_flag.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "shared/fileio/base_globals.h"

namespace {

TLogSink Sink;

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

void SetLogSink(TLogSink sink) { Sink = std::move(sink); }

void WriteToLogSink(LogReport kind, const std::string& text) {
  if (Sink.write) Sink.write(kind, text);
}

void DefaultMessageProc(int code, const std::string& text, int level) {
  WriteConsoleLine(text, code < 0);
  if (!Sink.write) return;
  if (code < 0)
    WriteToLogSink(LogReport::Error, text);
  else if (DebugMode)
    WriteToLogSink(LogReport::Debug, text);
  else if (LogLevelTakes(Sink.level(), level))
    WriteToLogSink(LogReport::Comment, text);
  // ESC on the terminal and SIGINT/SIGTERM end the run in order.
  platform::PollEscapeKey();
  if (Sink.stop && platform::AbortRequested() && Sink.stop())
    WriteConsoleLine("TOSS User interrupted (ESC)", false);
}

TMessageProc MessageProc = DefaultMessageProc;
