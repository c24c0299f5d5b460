#pragma once
// What the area manager answers one sender within one run is bounded: a
// packet of requests that each ask for the area list many times would
// otherwise fill the netmail folder with thousands of replies. Each kind of
// answer (the list, the query, the status, a refusal, ...) goes to a sender
// once per run; the sender's first answer held back is logged, the others
// silently.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "support/znlib/nodeaddr.h"

enum class MgrReplyKind : uint8_t { Refusal, List, Query, Unlinked, Avail, Status, Help };

class TMgrReplyBudget {
 public:
  // True when the sender has not had this kind of answer in this run yet
  // (it is then counted as given).
  bool Take(const TNodeAddr& sender, MgrReplyKind kind);

 private:
  std::set<std::pair<std::string, MgrReplyKind>> given_;
  std::set<std::string> heldBack_;
};
