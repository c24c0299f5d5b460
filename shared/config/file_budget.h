#pragma once
// The open-file budget (MaxFilesOpen) that fits the process's limit of open
// files.
#include <cstdint>

// Five below the limit, but never below 14 (also for an unknown limit, -1),
// and never above what the setting can hold.
uint16_t MaxFilesForLimit(int64_t limit);
