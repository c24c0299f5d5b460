#pragma once
// The age and count limits of the duplicate-check store: which of an
// area's oldest blocks go. The store's crunch and the writing of its file
// both ask here, so the two never differ.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace txrcrc {

constexpr int32_t kDefaultAgeLimit = 1000;         // days
constexpr int32_t kDefaultMaxAreaCrcs = 1000000;  // checksums per area

class DupeLimits {
 public:
  explicit DupeLimits(int32_t today) : today_(today) {}

  int32_t Today() const { return today_; }
  int32_t AgeLimit() const { return age_limit_; }
  int32_t MaxAreaCrcs() const { return max_area_crcs_; }
  // Days < 0: unchanged; 0 or above 1000: 1000.
  void SetAgeLimit(int32_t days);
  // N < 1 or above 1000000: 1000000; below 15: 15.
  void SetMaxAreaMsgs(int32_t n);

  // How many of an area's `blocks` blocks go, oldest first: while the
  // blocks left count more checksums than allowed (whole blocks, not the
  // checksums in them) or the oldest left was opened AgeLimit days ago or
  // earlier. `date_of(i)` gives the Date of block i (0: the oldest); it is
  // asked only for blocks the count limit leaves, in turn, until one stays.
  size_t Drop(size_t blocks, const std::function<int32_t(size_t)>& date_of) const;

 private:
  int32_t today_;
  int32_t age_limit_ = kDefaultAgeLimit;
  int32_t max_area_crcs_ = kDefaultMaxAreaCrcs;
};

}  // namespace txrcrc
