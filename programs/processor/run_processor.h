#pragma once
// The main routine of TXR2: banner, usage when asked, the task driver built
// (its construction is the start-up sequence), the command words queued and
// run, the ENDE log line, the shutdown. The result is the exit code: the OR
// of the ExitBit values of what the run wrote, 8 when the start failed.
#include <cstdint>

inline constexpr int kInitFailedExitCode = 8;

// mode > 0: task bits queued before the command words are read.
int RunProcessor(int16_t mode);
