#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour numbers (blue = 1, red = 4) to ANSI ones (red = 1, blue = 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void WriteRaw(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Converts on the way into stdout's buffer: no string of its own per line.
// The caller holds stdout's lock.
void WriteUtf8Unlocked(std::string_view cp437) {
  ForEachUtf8Piece(cp437, [](std::string_view piece) {
    fwrite_unlocked(piece.data(), 1, piece.size(), stdout);
  });
}

}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

std::string AnsiTextAttribute(uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  int fgCode = (foreground >= 8 ? 90 : 30) + kAnsiColour[foreground & 7];
  return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(40 + kAnsiColour[background]) +
         "m";
}

std::string AnsiGotoXY(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string AnsiClearScreen() { return "\x1b[2J\x1b[H"; }

std::string AnsiClearToEndOfLine() { return "\x1b[K"; }

std::string AnsiScrollRegion(int top, int bottom) {
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

std::string AnsiResetScrollRegion() { return "\x1b[r"; }

void ConsoleControl(const std::string& sequence) {
  if (StdoutIsTerminal()) WriteRaw(sequence);
}

// The lock keeps a line whole when several threads report.
void ConsoleWrite(std::string_view cp437) {
  flockfile(stdout);
  WriteUtf8Unlocked(cp437);
  funlockfile(stdout);
}

void ConsoleWriteLine(std::string_view cp437) {
  flockfile(stdout);
  WriteUtf8Unlocked(cp437);
  putc_unlocked('\n', stdout);
  funlockfile(stdout);
}

void ConsoleFlush() { std::fflush(stdout); }

}  // namespace platform
