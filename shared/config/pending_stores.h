#pragma once
// Stand-ins for what the program base loads, queries and saves but what is
// not built yet: the uplink and group lists. Every operation that would
// read or write one of these reports plainly that it is not built yet. When
// a piece is built, its own type or call takes the place of its stand-in
// here.
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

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

}  // namespace pending
