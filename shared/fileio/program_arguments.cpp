/*
 * Keeps the process's arguments in a function-local static that SetProgramArguments fills. Help
 * and version requests are answered by looking at the first argument only.
 */
#include "shared/fileio/program_arguments.h"

#include <cstdio>

#include "shared/fileio/base_globals.h"

namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  Arguments().clear();
  // Starts at 1 to leave out the program name, and the earlier list is cleared first, so a second
  // call replaces it.
  for (int i = 1; i < argc; ++i) Arguments().emplace_back(argv[i]);
}

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

bool IsHelpRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const std::string& first = arguments.front();
  return first.find('?') != std::string::npos || first == "-h" || first == "--help";
}

bool AnswerVersionRequest(const std::vector<std::string>& arguments, const std::string& program) {
  if (arguments.empty() || arguments.front() != "--version") return false;
  std::printf("%s (Tavrix) %s\n", program.c_str(), ProgVersion.c_str());
  std::fflush(stdout);
  return true;
}
