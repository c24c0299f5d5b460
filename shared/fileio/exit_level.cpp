/*
 * Defines the exit code; it starts at zero and runs OR bits into it.
 */
#include "shared/fileio/exit_level.h"

uint16_t ExitLevel = 0;
