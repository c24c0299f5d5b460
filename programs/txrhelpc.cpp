// The build's help compiler: txrhelpc SOURCE INDEX compiles the help source
// of txrcfg2 into its index; every error is printed with its line, and the
// build fails without an index.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "programs/configurator/help_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: txrhelpc SOURCE INDEX\n");
    return 2;
  }
  std::vector<std::string> errors;
  if (BuildHelpIndex(argv[1], argv[2], errors)) return 0;
  for (const std::string& e : errors) platform::ConsoleWriteLine(e);
  return 1;
}
