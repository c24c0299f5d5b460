// TXRINST2, the installation and import program.
#include <cstdio>

#include "platform/console.h"
#include "programs/installer/run_installer.h"
#include "shared/fileio/program_arguments.h"
#include "ui/curses_terminal.h"

namespace {

constexpr int kNoTerminalExitCode = 1;

void PrintUsage(std::FILE* to) {
  std::fputs("Aufruf: txrinst2\n"
             "        Installations- und Importprogramm mit Fenstern; es nimmt keine Parameter\n"
             "        und braucht ein Terminal. Das Home-Verzeichnis nennt die Umgebungsvariable TAVRIX.\n",
             to);
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  if (AnswerVersionRequest(ProgramArguments(), "txrinst2")) return 0;
  if (IsHelpRequest(ProgramArguments())) {
    PrintUsage(stdout);
    return 0;
  }
  // Started by cron or a script there is no one to show windows to.
  if (!platform::StdinIsTerminal() || !platform::StdoutIsTerminal()) {
    PrintUsage(stderr);
    return kNoTerminalExitCode;
  }
  ui::TCursesTerminal terminal;
  RunInstaller(terminal, terminal);
  return 0;
}
