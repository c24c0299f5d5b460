// TXRPOST2, the posting program.
#include "programs/poster/run_poster.h"
#include "shared/fileio/program_arguments.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  return RunPoster();
}
