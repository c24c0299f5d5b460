#pragma once
// The configuration program's run: "?" shows the help, a command word runs
// one batch job on the configuration object without touching the terminal,
// no word opens the window mode. Returns the exit code.
#include "ui/event_source.h"
#include "ui/screen.h"

int RunConfigProgram();

// The window mode on the given screen and events, until Alt-X.
void RunConfigWindow(ui::TScreen& screen, ui::TEventSource& events);

// Exit code of a start without a command word when no terminal is there
// to open the window mode on.
inline constexpr int kNoTerminalExitCode = 1;
// Exit code of a first word that is no command word.
inline constexpr int kUnknownWordExitCode = 8;
// Exit code when another user may change the configuration (unsafe_config.h).
inline constexpr int kUnsafeConfigExitCode = 8;
// Exit code of a command word run where no tavrix.ini is.
inline constexpr int kNoSystemExitCode = 8;
