#pragma once
// How the numbers of a packed base move: a list of steps in ascending order
// of the old number, each saying "the kept messages OldStart .. OldEnd
// became new = old + Delta". A base renumbered without gaps needs a step
// only where a run of dropped messages ends; the list holds as many steps
// as the base has such runs, so every kept message and every pointer maps
// exactly however many gaps the base has.
#include <cstddef>
#include <cstdint>
#include <vector>

class TRenumberMap {
 public:
  struct Entry {
    int32_t OldStart;
    int32_t OldEnd;
    int32_t Delta;
  };

  void Clear() { entries_.clear(); }
  // Notes that message old became message new; old numbers come in
  // ascending order.
  void AddMapEntry(int32_t oldNum, int32_t newNum);
  // Where a pointer to old points in the new base (a lastread): the new
  // number of the last message kept at or before old, so a pointer into a
  // dropped run moves back to the kept message before it; 0 when no message
  // at or before old was kept.
  int32_t MapNumber(int32_t oldNum) const;
  // The new number of message old; 0 when it was not kept.
  int32_t NewNumberOf(int32_t oldNum) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  // The last step starting at or before old; nullptr when there is none.
  const Entry* StepOf(int32_t oldNum) const;

  std::vector<Entry> entries_;
};
