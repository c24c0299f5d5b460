#pragma once
// The configuration program's run: "?" shows the help, a command word runs
// one batch job on the configuration object. The window mode is not part
// of this build; started without a word the program says so and fails.
// Returns the exit code.
int RunConfigProgram();

// Exit code of a start without a command word.
inline constexpr int kNoWindowModeExitCode = 1;
