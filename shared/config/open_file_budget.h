#pragma once
// The files a run holds open, counted against its limit MaxFilesOpen (see
// file_budget.h for the limit). What counts: the log 1, an open message
// base of an area 5 (a base may hold that many), a Hudson base walked
// board by board 4, a link's open outbound packet 1, the inbound packet
// being tossed 1, a list file being worked through 1. Whoever opens
// something holds its files in the budget of the run that owns it and
// releases them on closing; when the budget is used up, the run closes
// bases and packets before it opens another one.
#include <cstdint>

class TOpenFileBudget {
 public:
  // Files held now.
  uint16_t Held() const { return held_; }
  void Hold(uint16_t files) { held_ = static_cast<uint16_t>(held_ + files); }
  // Releasing more than is held leaves none held.
  void Release(uint16_t files) { held_ = held_ > files ? static_cast<uint16_t>(held_ - files) : 0; }

 private:
  uint16_t held_ = 0;
};
