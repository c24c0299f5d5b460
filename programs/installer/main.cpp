// TXRINST2, the installation and import program.
#include "programs/installer/run_installer.h"
#include "shared/fileio/program_arguments.h"
#include "ui/curses_terminal.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  ui::TCursesTerminal terminal;
  RunInstaller(terminal, terminal);
  return 0;
}
