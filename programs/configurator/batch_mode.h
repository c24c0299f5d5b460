#pragma once
// The configuration program started with a command word: one job without
// windows. STAT and LINKSTAT write the statistics ("-group:" letters,
// "-file:" name), RESETSTAT clears the counters and saves the stores,
// COMPILE rebuilds every compiled store and checks the configuration
// (config_check.h), MAILBOX exports the areas to the bulletin-board program.
// Any other word only leaves its log lines.
#include <string>
#include <vector>

class TCfgEditor;

// args: the program's arguments, the command word first (any case). The
// result is the exit code: 0, or 8 when COMPILE found an error.
int RunBatchMode(TCfgEditor& editor, const std::vector<std::string>& args);
