/*
 * Sends screen output through the platform console layer. Plain report lines go to stdout, except
 * errors, which go to stderr after conversion from CP437 to UTF-8.
 */
#include "shared/engine/report/screen_output.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/cp437.h"

TConsoleOutput::TConsoleOutput() : terminal_(platform::StdoutIsTerminal()) {}

bool TConsoleOutput::IsTerminal() const { return terminal_; }

void TConsoleOutput::Control(const std::string& sequence) { platform::ConsoleControl(sequence); }

void TConsoleOutput::Text(std::string_view cp437) { platform::ConsoleWrite(cp437); }

void TConsoleOutput::Line(std::string_view cp437, bool error) {
  if (!error) {
    platform::ConsoleWriteLine(cp437);
    return;
  }
  // Flushing the console first keeps earlier stdout lines ahead of this error when both streams
  // end up in the same place.
  platform::ConsoleFlush();
  const std::string text = platform::Cp437ToUtf8(cp437) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void TConsoleOutput::Flush() { platform::ConsoleFlush(); }
