// TXRCFG2, the configuration program.
#include "programs/configurator/run_config_program.h"
#include "shared/fileio/program_arguments.h"

// Stores the arguments for later lookup, then runs the configurator.
int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  return RunConfigProgram();
}
