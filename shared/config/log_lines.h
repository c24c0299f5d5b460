#pragma once
// The lines of one report in the log: each starts with a 12-character tag
// column (the tag padded to 10, then "> ", cut to 12), names the report's
// kind (or, for debug lines, the time) and is converted from the system's
// CP437 to UTF-8 with control bytes shown as '?'.
#include <cstdint>
#include <string>

#include "shared/config/init_state.h"

class TArea;
class TLink;
class TLinkCollection;

// First argument of WriteLog.
namespace LogKind {
inline constexpr uint16_t Begin = 1;
inline constexpr uint16_t Ende = 2;
inline constexpr uint16_t Statistik = 4;
inline constexpr uint16_t Befehl = 6;
inline constexpr uint16_t PktPwdError = 7;
inline constexpr uint16_t Entpacke = 10;
inline constexpr uint16_t PktDestErr = 15;
inline constexpr uint16_t PktOrigErr = 16;
inline constexpr uint16_t DosError = 17;
inline constexpr uint16_t Duper = 19;
inline constexpr uint16_t OldArcm = 21;
inline constexpr uint16_t SendRule = 22;
inline constexpr uint16_t AreaMgr = 23;
inline constexpr uint16_t Debug = 98;
inline constexpr uint16_t Comment = 99;
inline constexpr uint16_t Error = 100;
}  // namespace LogKind

// What the lines of a report tell besides their text: the run's status and
// counters (ENDE, STATISTIK), the log level, the links with their counts,
// and the open-file count (DOSERROR).
struct LogFacts {
  InitState Status;
  uint32_t Imported, Exported, Netmails, Dupes, Bad;
  uint16_t Loglevel;
  // Null when there is no link list.
  const TLinkCollection* Links;
  int64_t OpenFiles;
};

// The lines of a report of that kind, each ending in '\n'; '' when the kind
// writes nothing for these arguments.
std::string LogLines(uint16_t kind, const TLink* link, const TArea* area, const std::string& text,
                     const LogFacts& facts);

// Whether the lines of a report of that kind follow from the kind and the
// text alone (not from the time, a link, an area or the facts), so that the
// same kind and text again are the same lines again.
bool LinesFollowFromKindAndText(uint16_t kind);
