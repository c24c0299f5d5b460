/*
 * Turns an area's count and age limits into a pack plan (whether to pack, first kept number) and
 * does the day arithmetic the age limit is checked with.
 */
#include "programs/cleaner/purge_selection.h"

namespace {

int32_t CountKeepFrom(const PurgeLimits& limits, int32_t count, int32_t low) {
  const int32_t keep = limits.MinMsgs != 0 ? limits.MinMsgs : limits.MaxMsgs;
  // Example: 102 messages from 51 with MaxMsgs 100 give 102 - 100 + 51 = 53; a result below 1
  // clamps to the first message.
  const int32_t from = count - keep + low;
  return from < 1 ? 1 : from;
}

}  // namespace

PurgePlan PlanPurge(PackCommand command, const PurgeLimits& limits, int32_t count, int32_t low,
                    bool damaged) {
  PurgePlan plan;
  if (command == PackCommand::Pack) {
    if (damaged) return {true, 1};
    // Without a count limit only the age limit purges, from the start.
    if (limits.MaxMsgs != 0) plan.KeepFrom = CountKeepFrom(limits, count, low);
    // With low 1 and MaxMsgs 100, 101 messages give KeepFrom 2 and stay unpacked; 102 give 3 and
    // are packed.
    plan.Pack = (limits.MaxMsgs != 0 && plan.KeepFrom >= 3) || limits.DaysOld != 0;
    return plan;
  }
  plan.Pack = true;
  if (limits.MinMsgs != 0 || limits.MaxMsgs != 0) plan.KeepFrom = CountKeepFrom(limits, count, low);
  return plan;
}

int32_t AgeCutoff(uint16_t daysOld, int32_t today) { return daysOld == 0 ? 0 : today - daysOld; }

bool KeptByAge(int32_t writtenDay, int32_t cutoff) { return writtenDay > cutoff; }

int32_t WrittenDay(const zndate::TDateTime16& written) {
  return zndate::DMYTODATE(static_cast<int16_t>(written.Day), static_cast<int16_t>(written.Month),
                           static_cast<int16_t>(written.Year));
}
