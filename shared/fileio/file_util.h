#pragma once
// The file utilities in one include: every way the programs talk to the file
// system beyond plain reading and writing.
#include "shared/fileio/command_switch.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/file_blocks.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/file_time.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/process_util.h"
