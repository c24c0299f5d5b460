// TXR2, the mail processor.
#include "platform/heap_tuning.h"
#include "programs/processor/run_processor.h"
#include "shared/fileio/program_arguments.h"

// Under mode 0, RunProcessor shows the usage when no command word is given.
int main(int argc, char** argv) {
  platform::KeepFreedHeapForReuse();
  SetProgramArguments(argc, argv);
  return RunProcessor(0);
}
