#pragma once
// How the numbers of a packed base move: a list of steps in ascending order
// of the old number, each saying "from OldStart on, new = old + Delta, until
// the next step". A base renumbered without gaps needs a step only where a
// run of dropped messages ends, so 2000 steps cover any base in practice;
// beyond that the last step is overwritten and numbers behind it follow the
// newest delta.
#include <cstddef>
#include <cstdint>
#include <vector>

class TRenumberMap {
 public:
  static constexpr size_t MaxEntries = 2000;

  struct Entry {
    int32_t OldStart;
    int32_t Delta;
  };

  void Clear() { entries_.clear(); }
  // Notes that message old became message new.
  void AddMapEntry(int32_t oldNum, int32_t newNum);
  // The new number of an old one; never below 1.
  int32_t MapNumber(int32_t oldNum) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};
