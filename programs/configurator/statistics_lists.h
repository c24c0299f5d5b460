#pragma once
// The traffic statistics of areas and links as text lists, and the reset
// of the link counters. The configuration object writes them on request
// and from the command line.
#include <cstdint>
#include <string>

#include "programs/configurator/list_file.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"

// Messages per area of the selected groups: today's, per day and in all
// since the start of the statistics. Bad and duplicate areas never show.
TListLines EchoStatisticsLines(const TAreaCollection& areas, const std::string& groups,
                               int32_t today);

// Messages sent to each link of the selected groups and its share of all.
TListLines LinkStatisticsLines(const TLinkCollection& links, const std::string& groups);

// Starts a new statistics period today for every link that counted
// anything or has no valid start.
void ResetLinkCounters(TLinkCollection& links, int32_t today);
