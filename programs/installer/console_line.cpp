/*
 * Sets the default line sink, which writes each line to the platform console.
 */
#include "programs/installer/console_line.h"

#include "platform/console.h"

TConsoleLineProc ConsoleLine = [](const std::string& line) { platform::ConsoleWriteLine(line); };
