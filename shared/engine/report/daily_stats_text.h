#pragma once
// The body of a group's daily statistics message: the heading with the day
// and the group, then one line per area of the group that had traffic.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config/area_collection.h"

// The lines up to the entries; the tear and origin lines are the caller's.
std::vector<std::string> DailyStatsLines(const TAreaCollection& areas, char group, int32_t day);
