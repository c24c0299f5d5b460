#pragma once
// Stand-ins for what the program base loads, queries and saves but what is
// not built yet: the uplink and group lists, the automatic area-list
// exports and the open message bases of areas. Every operation that would
// read or write one of these reports plainly that it is not built yet; the ones
// that only ask whether something is open answer no, because nothing can be
// opened before it is built. When a piece is built, its own type or call
// takes the place of its stand-in here.
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

class TArea;

namespace pending {

// Reports "<what>: not built yet" as an error through MessageProc.
void ReportNotBuilt(const std::string& what);

struct TUplink {
  uint16_t Zone = 0;
  TNodeAddr Aka{};
  char Group = 0;
  std::string EchoListFile;  // the areas the uplink carries
  uint16_t ReadLevel = 0;
};

struct GroupRecord {
  char Letter = 0;
  std::string Desc;
  std::string RulePath;  // directory of the rule files, ends in '/'
  std::string StatArea;  // tag of the area for the group's daily statistics
};

// Whether the area's message base is open; closes it (true when it was).
bool AreaBaseOpen(const TArea& area);
bool CloseAreaBase(TArea& area);

}  // namespace pending
