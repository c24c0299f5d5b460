#pragma once
// What the area manager answers one sender within one run is bounded: a
// packet of requests that each ask for the area list many times would
// otherwise fill the netmail folder with thousands of replies. Each kind of
// answer (the list, the query, the status, a refusal, ...) goes to a sender
// once per run; the sender's first answer held back is logged, the others
// silently. A request from a sender that is no link with an area-manager
// password is not answered at all: the run's first such request is logged.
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
  // A request of the sender goes unanswered; logged once per run.
  void NoteUnanswered(const TNodeAddr& sender);

 private:
  std::set<std::pair<std::string, MgrReplyKind>> given_;
  std::set<std::string> heldBack_;
  bool unansweredLogged_ = false;
};
