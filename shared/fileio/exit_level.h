#pragma once
// The mail processor's exit code: the engine ORs in what a run wrote.
#include <cstdint>

namespace ExitBit {
inline constexpr uint16_t Netmail = 1;   // a netmail written into the netmail folder
inline constexpr uint16_t Echomail = 2;  // an echomail written into a message base
inline constexpr uint16_t Arcmail = 4;   // an ARCmail archive created
// The run could not do its work: the start failed, a directory could not
// be used (not writable, or OutBound not set), or packets could not be
// packed into ARCmail (the error line names it).
inline constexpr uint16_t Failed = 8;
}  // namespace ExitBit

extern uint16_t ExitLevel;
