#pragma once
// The program's own command-line arguments (without the program name), kept
// once per process so that switch lookups and option lists can read them
// wherever they are needed. Every main() stores them before it builds its
// main object.
#include <string>
#include <vector>

void SetProgramArguments(int argc, const char* const* argv);
const std::vector<std::string>& ProgramArguments();

// True when the first argument asks for the usage text ("?", "-?", "/?" or
// any other word with a '?', "-h", "--help"): every program answers it
// without reading its configuration.
bool IsHelpRequest(const std::vector<std::string>& arguments);

// When the first argument is "--version": prints "<program> (Tavrix)
// <version>" on stdout and gives true. Every program answers it so, without
// reading its configuration, and ends with 0.
bool AnswerVersionRequest(const std::vector<std::string>& arguments, const std::string& program);
