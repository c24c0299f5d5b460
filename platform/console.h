#pragma once
// The text console. Colours and cursor moves are ANSI sequences, sent only
// when stdout is a terminal; under cron or in CI the output is plain lines.
// Coordinates are 1-based like the system's screen; attributes are PC text
// attributes (low nibble foreground, bits 4-6 background).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

bool StdoutIsTerminal();
bool StdinIsTerminal();

// The ANSI sequences, whatever stdout is.
std::string AnsiTextAttribute(uint8_t attribute);
std::string AnsiGotoXY(int column, int row);
std::string AnsiClearScreen();
std::string AnsiClearToEndOfLine();
// Restricts scrolling to rows top..bottom.
std::string AnsiScrollRegion(int top, int bottom);
std::string AnsiResetScrollRegion();

// Writes an ANSI sequence to stdout when it is a terminal, else nothing.
void ConsoleControl(const std::string& sequence);
// Writes CP437 text to stdout as UTF-8 (control bytes shown as '?').
void ConsoleWrite(std::string_view cp437);
// ConsoleWrite of one line, then the line end.
void ConsoleWriteLine(std::string_view cp437);
void ConsoleFlush();

}  // namespace platform
