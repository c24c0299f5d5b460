#pragma once
// Running external programs (archivers) without a shell. A command template is
// split into words first and each placeholder is filled inside its word, so a
// file name from the inbound stays one argument whatever it contains: no
// blank, quote, ';' or '$' in it can change what the command does.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits at blanks; double quotes group a word (the quotes are dropped).
std::vector<std::string> SplitCommandWords(std::string_view text);

// Replaces "%X" in `word` by values['X'] (key upper case, letter in either case);
// a '%' before another character, or at the end, stays as it is.
std::string FillPlaceholders(std::string_view word, const std::map<char, std::string>& values);

// SplitCommandWords of the template, then FillPlaceholders in every word.
std::vector<std::string> BuildCommandWords(std::string_view commandTemplate,
                                           const std::map<char, std::string>& values);

struct RunOptions {
  std::string workingDirectory;  // the child's directory; empty keeps ours
  int timeoutSeconds = 0;        // 0 waits for ever; else the child's process group is killed
  std::string outputFile = {};   // when set, the child's stdout and stderr go there (truncated)
  // When set, asked every few milliseconds while the child runs; false
  // kills the child's process group (RunResult::stopped).
  std::function<bool()> keepRunning = {};
};

struct RunResult {
  int startError = 0;     // OS code when the program could not be started (2: not found)
  int exitCode = 0;       // the program's exit code
  int signal = 0;         // the signal that ended it, 0 when it exited
  bool timedOut = false;  // killed after RunOptions::timeoutSeconds
  bool stopped = false;   // killed because RunOptions::keepRunning said so
  // The child's largest resident set, -1 when unknown; Linux counts the
  // caller's resident set at the start in it.
  int64_t peakResidentKilobytes = -1;
  bool Succeeded() const { return startError == 0 && signal == 0 && exitCode == 0; }
};

// Runs words[0] (searched in PATH) with the other words as arguments, stdin
// from /dev/null, stdout and stderr shared with us (or into
// RunOptions::outputFile), and waits for it.
RunResult RunProgram(const std::vector<std::string>& words, const RunOptions& options = {});

}  // namespace platform
