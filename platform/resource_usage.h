#pragma once
// What the running process has used so far, for the benchmark programs.
#include <cstdint>

namespace platform {

// The largest resident set of this process so far, in kilobytes; -1 when unknown.
int64_t PeakResidentKilobytes();

}  // namespace platform
