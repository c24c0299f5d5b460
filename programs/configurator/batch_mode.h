#pragma once
// The configuration program started with a command word: one job without
// windows. STAT and LINKSTAT write the statistics ("-group:" letters,
// "-file:" name), RESETSTAT clears the counters and saves the stores,
// COMPILE rebuilds every compiled store and checks the configuration
// (config_check.h), MAILBOX exports the areas to the bulletin-board program.
#include <set>
#include <string>
#include <vector>

class TCfgEditor;

// Whether the word (any case) is one of the command words.
bool IsBatchWord(const std::string& word);

// args: the program's arguments, a command word first (any case). The
// result is the exit code: 0, or 8 when COMPILE found an error. startReports:
// what the editor's start reported; COMPILE, which loads the stores again,
// does not say it a second time.
int RunBatchMode(TCfgEditor& editor, const std::vector<std::string>& args,
                 const std::set<std::string>& startReports = {});
