// TXR2, the mail processor.
#include "programs/processor/run_processor.h"
#include "shared/fileio/program_arguments.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  return RunProcessor(0);
}
