// TXRCLN2, the message-base cleaner.
#include "programs/cleaner/run_cleaner.h"
#include "shared/fileio/program_arguments.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  return CleanerMain();
}
