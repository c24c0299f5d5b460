#pragma once
// What the report wing's statistics are handed by the run they report on:
// the settings they read (the local inbound their messages go to, the
// message buffer size), the areas whose traffic they count, the groups that
// name the statistics areas, the MSGID serials of the messages they write,
// and where they ask for what lies outside them (TReportOutlet). All are
// the run's own, seen as they are at each use.
#include <memory>

#include "shared/engine/report/report_outlet.h"

class TAreaCollection;
class TGroupList;
class TMainConfig;
class TMsgIdSerials;

struct TReportContext {
  const TMainConfig& settings;
  // The areas of the run; null before they are read.
  std::unique_ptr<TAreaCollection>& areas;
  // The groups; null until they are read (TReportOutlet).
  std::unique_ptr<TGroupList>& groups;
  TMsgIdSerials& msgIdSerials;
  TReportOutlet& outlet;
};
