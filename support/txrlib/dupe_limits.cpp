/*
 * Clamps the configured age and count limits, then counts how many of an area's oldest blocks go.
 * The count limit is checked first, and the age limit only for blocks the count limit would keep.
 */
#include "support/txrlib/dupe_limits.h"

#include "support/txrlib/dupe_store.h"

namespace txrcrc {

void DupeLimits::SetAgeLimit(int32_t days) {
  if (days < 0) return;
  // Both 0 and any value above the default give the default. For example, 5000 becomes 1000.
  age_limit_ = (days == 0 || days > kDefaultAgeLimit) ? kDefaultAgeLimit : days;
}

void DupeLimits::SetMaxAreaMsgs(int32_t n) {
  if (n < 1 || n > kDefaultMaxAreaCrcs) {
    max_area_crcs_ = kDefaultMaxAreaCrcs;
  } else {
    // Values in range but smaller than one block are raised to one block's worth of checksums.
    max_area_crcs_ = n < kCrcsPerBlock ? kCrcsPerBlock : n;
  }
}

size_t DupeLimits::Drop(size_t blocks, const std::function<int32_t(size_t)>& date_of) const {
  size_t drop = 0;
  while (drop < blocks) {
    // Counts whole blocks times kCrcsPerBlock, so partly filled blocks count as full.
    const int64_t crcs = static_cast<int64_t>(blocks - drop) * kCrcsPerBlock;
    const bool too_many = max_area_crcs_ > 0 && crcs > max_area_crcs_;
    if (!too_many) {
      // With today 150000 and a limit of 1000, a block dated 149000 or earlier goes.
      const bool too_old = age_limit_ > 0 && static_cast<int64_t>(date_of(drop)) <=
                                                 static_cast<int64_t>(today_) - age_limit_;
      if (!too_old) break;
    }
    ++drop;
  }
  return drop;
}

}  // namespace txrcrc
