#pragma once
// Memory the system could still hand out, for the toss status screen.
#include <cstdint>

namespace platform {

// Free physical memory in kilobytes; -1 when unknown.
int64_t FreeMemoryKilobytes();

}  // namespace platform
