#pragma once
// The one reporting call of every subsystem: MessageProc(Code, Text, Level).
// A negative Code is an error; Level (0..255) weights the text for the log,
// 255 being a fatal start-up error. Programs with a screen of their own
// install their own procedure with the same contract.
#include <cstdint>
#include <functional>
#include <string>

using TMessageProc = std::function<void(int code, const std::string& text, int level)>;

extern TMessageProc MessageProc;

// The kinds of log line a report becomes.
enum class LogReport { Error, Debug, Comment };

// The log behind the default procedure, handed in by whoever opens the log:
// its configured log level as it stands (it may be set anew while the log is
// open), the writer of one report line, and what ends the run in order when
// the user asks (false when it was ended already).
struct TLogSink {
  std::function<uint16_t()> level;
  std::function<void(LogReport kind, const std::string& text)> write;
  std::function<bool()> stop;
};

// Installs the sink of the default procedure; an empty sink (as at start)
// leaves the console alone. A sink with a writer has a level too.
void SetLogSink(TLogSink sink);

// Writes one report line through the installed sink, whatever its level;
// nothing while none is installed. For procedures of programs with a screen
// of their own, which still log their errors.
void WriteToLogSink(LogReport kind, const std::string& text);

// The default procedure, installed at start: a console line (errors on
// stderr), a log line by the sink's log level while a sink is installed, and
// the orderly stop when the user asked for one.
void DefaultMessageProc(int code, const std::string& text, int level);
