#pragma once
// The mail processor's exit code: the engine ORs in what a run wrote.
#include <cstdint>

namespace ExitBit {
inline constexpr uint16_t Netmail = 1;   // a netmail written into the netmail folder
inline constexpr uint16_t Echomail = 2;  // an echomail written into a message base
inline constexpr uint16_t Arcmail = 4;   // an ARCmail archive created
// The run could not do its work: the start failed, a configured directory
// could not be used (not writable, or OutBound not set), packets could not be
// packed into ARCmail, or mail was left waiting because of the configuration
// (a packet set aside that no base took, that this user may not read, or
// that a slip in the links or addresses may have refused, an archiver that
// does not start, netmail held for a routing slip), or a scan left an area
// for the next run (out of file descriptors, its base held by another
// program); the error line names it. Damaged data from outside that is set
// aside is no such failure.
inline constexpr uint16_t Failed = 8;
}  // namespace ExitBit

extern uint16_t ExitLevel;

// Marks the run as one that left mail waiting because of the configuration:
// it must not end as a run that did its work, whatever else it wrote.
inline void MarkMailLeftWaiting() { ExitLevel |= ExitBit::Failed; }
