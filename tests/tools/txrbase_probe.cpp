// A program that does nothing but start and shut down through the program
// base, as the mail processor does: it prints the start-up status, writes
// the ENDE line and ends with 8 when the start failed.
//   -Installer  start as the configuration and installation programs do
//   -Throw      end through an uncaught exception after the start
//   -Segv       end through a fatal signal after the start
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "shared/config/program_base.h"
#include "shared/fileio/command_switch.h"
#include "shared/fileio/program_arguments.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  std::string value;
  const uint16_t flags = fileutil::FindSwitch("Installer", value) ? InstallerMode : 0;
  int status = 0;
  {
    TProgramBase base(flags);
    status = static_cast<int16_t>(base.InitStatus);
    std::printf("InitStatus %d\nTaskMask %x\nMaxFilesOpen %u\n", status,
                static_cast<unsigned>(base.TaskMask), static_cast<unsigned>(base.MaxFilesOpen));
    std::fflush(stdout);
    if (fileutil::FindSwitch("Throw", value)) throw std::runtime_error("probe");
    if (fileutil::FindSwitch("Segv", value)) std::raise(SIGSEGV);
    base.WriteLog(LogKind::Ende, nullptr, nullptr, "");
  }
  return status == 0 ? 0 : 8;
}
