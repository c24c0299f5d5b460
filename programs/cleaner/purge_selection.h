#pragma once
// Which messages of an area a pack keeps. The count limit gives the first
// kept number: everything before it goes. The age limit is a day number:
// messages written on or before it go, in every format and whether or not
// a count limit is set.
#include <cstdint>

#include "support/znlib/zndate.h"

enum class PackCommand { Pack, PackAll, PackOne };

struct PurgeLimits {
  uint16_t MaxMsgs = 0;
  uint16_t MinMsgs = 0;
  uint16_t DaysOld = 0;
};

struct PurgePlan {
  bool Pack = false;
  int32_t KeepFrom = 1;
};

// count and low: the base's message count and lowest number. A damaged base
// is always rebuilt, from its first message.
PurgePlan PlanPurge(PackCommand command, const PurgeLimits& limits, int32_t count, int32_t low,
                    bool damaged);

// 0 without an age limit.
int32_t AgeCutoff(uint16_t daysOld, int32_t today);
// Whether a message written on that day survives the cutoff.
bool KeptByAge(int32_t writtenDay, int32_t cutoff);
// The day number of a message's date written, as the cutoff counts days.
int32_t WrittenDay(const zndate::TDateTime16& written);
