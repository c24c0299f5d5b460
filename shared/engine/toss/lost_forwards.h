#pragma once
// TLostForwards: the forwards of the toss that a link's outbound packet
// lost. Echomail of the packet in hand is forwarded once its store is
// written (TPendingTosses); a forward a link's packet could not take (a full
// outbound) waits in a packet of its own in the work path (THeldForwards),
// and the next toss moves it into the outbound. A forward that cannot be
// held either keeps its message, and all behind it, with the inbound packet.
#include <cstddef>
#include <map>
#include <vector>

#include "shared/engine/toss/batch_commit.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/toss_context.h"

class TLink;

class TLostForwards {
 public:
  // What it holds is written with the batch in hand (commit).
  TLostForwards(const TTossContext& context, TBatchCommit& commit);

  // Where forwards wait: "held/" in the work path, or in the home directory
  // without one.
  THeldForwards HeldForwards() const;
  // Holds the forwards each link lost (by their entries' numbers) and tells
  // the sysop where they wait. The number of the first entry whose forward
  // could not be held, or entries.size() when all were.
  size_t HoldLostForwards(const std::vector<TPendingTosses::Entry>& entries,
                          const std::map<TLink*, std::vector<size_t>>& lost);

 private:
  const TTossContext& context_;
  TBatchCommit& commit_;
};
