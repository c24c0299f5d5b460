#pragma once
// TDailyStats: the daily statistics. Every group that names a statistics
// area gets an echomail there listing yesterday's traffic of its areas
// (daily_stats_text.h). The message goes into a new packet of the local
// inbound, so the next toss distributes it like any local echomail. Then
// the day counters of the areas start anew.
#include "shared/engine/report/report_context.h"

struct GroupRecord;
class TArea;

class TDailyStats {
 public:
  explicit TDailyStats(const TReportContext& context) : c_(context) {}

  // Posts the message of each group and resets the day counters; nothing
  // without areas.
  void Post();

 private:
  void PostGroup(const GroupRecord& group, TArea& statArea);

  const TReportContext& c_;
};
