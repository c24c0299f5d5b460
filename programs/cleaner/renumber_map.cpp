/*
 * Builds the step list by widening the last step or starting a new one, and finds a number's step
 * by binary search on OldStart.
 */
#include "programs/cleaner/renumber_map.h"

#include <algorithm>

void TRenumberMap::AddMapEntry(int32_t oldNum, int32_t newNum) {
  if (!entries_.empty()) {
    Entry& last = entries_.back();
    // Example: after 50→1, adding 51→2 widens step 50..50 (Delta -49) to 50..51; 152→101 has Delta
    // -51 and starts a new step.
    if (oldNum == last.OldEnd + 1 && newNum == oldNum + last.Delta) {
      last.OldEnd = oldNum;
      return;
    }
  }
  entries_.push_back({oldNum, oldNum, newNum - oldNum});
}

const TRenumberMap::Entry* TRenumberMap::StepOf(int32_t oldNum) const {
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), oldNum,
                                      [](int32_t n, const Entry& e) { return n < e.OldStart; });
  return after == entries_.begin() ? nullptr : &*(after - 1);
}

int32_t TRenumberMap::MapNumber(int32_t oldNum) const {
  const Entry* step = StepOf(oldNum);
  return step ? std::min(oldNum, step->OldEnd) + step->Delta : 0;
}

int32_t TRenumberMap::NewNumberOf(int32_t oldNum) const {
  const Entry* step = StepOf(oldNum);
  return step && oldNum <= step->OldEnd ? oldNum + step->Delta : 0;
}
