#pragma once
// The file utilities in one include: every way the programs talk to the file
// system beyond plain reading and writing.
#include "shared/config/command_switch.h"
#include "shared/config/dos_error_text.h"
#include "shared/config/file_blocks.h"
#include "shared/config/file_paths.h"
#include "shared/config/file_retry.h"
#include "shared/config/file_time.h"
#include "shared/config/file_transfer.h"
#include "shared/config/process_util.h"
