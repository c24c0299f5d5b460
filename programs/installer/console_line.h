#pragma once
// Lines the importers write for the user beside their reports (board
// numbers, added addresses, hints on missing settings). The window program
// routes them into its own view; by default they go to the console.
#include <functional>
#include <string>

using TConsoleLineProc = std::function<void(const std::string& line)>;

extern TConsoleLineProc ConsoleLine;
