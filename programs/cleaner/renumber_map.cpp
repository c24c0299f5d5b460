#include "programs/cleaner/renumber_map.h"

void TRenumberMap::AddMapEntry(int32_t oldNum, int32_t newNum) {
  const int32_t lastDelta = entries_.empty() ? 0 : entries_.back().Delta;
  if (newNum == oldNum + lastDelta) return;
  const Entry entry{oldNum, newNum - oldNum};
  if (entries_.size() >= MaxEntries)
    entries_.back() = entry;
  else
    entries_.push_back(entry);
}

int32_t TRenumberMap::MapNumber(int32_t oldNum) const {
  int32_t delta = 0;
  for (const Entry& e : entries_) {
    if (e.OldStart > oldNum) break;
    delta = e.Delta;
  }
  const int32_t mapped = oldNum + delta;
  return mapped < 1 ? 1 : mapped;
}
