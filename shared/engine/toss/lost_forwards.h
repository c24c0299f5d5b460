#pragma once
// TLostForwards: the forwards of the toss that a link's outbound packet
// lost. Echomail of the packet in hand is forwarded once its store is
// written (TPendingTosses); a forward a link's packet could not take (a full
// outbound) waits in a packet of its own in the work path (THeldForwards),
// and the next toss moves it into the outbound. A forward that cannot be
// held either keeps its message, and all behind it, with the inbound packet;
// room kept in the held folder while the batch is stored (TForwardRoom)
// makes that happen only when the disk fills behind the toss's back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/engine/toss/batch_commit.h"
#include "shared/engine/toss/forward_room.h"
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
  // Holds the forwards each link lost (by their entries' numbers), in the
  // room kept for them, and tells the sysop where they wait. The number of
  // the first entry whose forward could not be held, or entries.size() when
  // all were.
  size_t HoldLostForwards(const std::vector<TPendingTosses::Entry>& entries,
                          const std::map<TLink*, std::vector<size_t>>& lost);

  // Keeps room in the held folder for the forwards of an echomail of
  // textBytes to `receivers` links, before it is stored; false when the
  // disk has not that much (the message must not be stored then).
  bool KeepRoomFor(size_t receivers, int64_t textBytes);
  // The forwards of the batch are settled: the room kept is the next
  // batch's (TForwardRoom::PassOn).
  void PassRoomOn();
  // The toss of a list is done: the room kept goes back to the disk.
  void ReleaseRoom();
  // The text for a message that found no room.
  std::string NoRoomText() const;

 private:
  TForwardRoom& Room();

  const TTossContext& context_;
  TBatchCommit& commit_;
  std::unique_ptr<TForwardRoom> room_;
};
