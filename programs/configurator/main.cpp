// TXRCFG2, the configuration program.
#include "programs/configurator/run_config_program.h"
#include "shared/config/program_arguments.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  return RunConfigProgram();
}
