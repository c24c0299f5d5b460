#pragma once
// TBadRetoss: the BAD task, which sends the bad area's messages through the
// toss again as the packet of the link that sent them would go: each goes
// into a packet from that link in the secure inbound, which the TOSS then
// takes with that link's checks, duplicate test, SEEN-BY and PATH, so the
// link gets nothing back. A message leaves the bad area only when it can be
// placed: its sender is a link, the toss admits it from that link (an area
// is created only for a link that may create areas), and its area stores it
// or has another link to forward it to. The others stay in the bad area,
// each with a log line saying why. A packet goes to the toss through
// TBadHandover, so a kill never leaves a message in the bad area and in a
// packet at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_context.h"

class TAdmission;
class TArea;
class TBadAndDupeAreas;
class TBadHandover;
class TLink;
class TMemMsg;
class TMsgBase;

class TBadRetoss {
 public:
  // The bad area is found through badAndDupe, messages are admitted
  // through admission, as the toss does.
  TBadRetoss(const TTossContext& context, TBadAndDupeAreas& badAndDupe, TAdmission& admission);

  // The BAD task. True when a packet was written, for the TOSS to take.
  bool Run();

 private:
  // A message of the bad area that goes back to the toss.
  struct TPlaced {
    int32_t msgNum;
    TLink* sender;
  };

  // The directory the packets go to: the secure inbound the run unpacks
  // into, else the secure inbound; empty when neither is set.
  std::string PacketDir() const;
  // Reads the bad area; the messages that can be placed, the count of those
  // that stay.
  std::vector<TPlaced> PlaceableMessages(TMsgBase& base, TMemMsg& msg, uint32_t& staying);
  // Whether the message, with its tag, can be placed from its sender; logs
  // why not.
  bool Placeable(TMemMsg& msg, const std::string& tag, TLink*& sender);
  // The link the message came from: the last address of its PATH (in the
  // zone it was sent to), or, without PATH, its origin; null when that is
  // no link.
  TLink* SenderOf(TMemMsg& msg) const;
  // Writes the placed messages of one sender into a packet of its own and
  // hands it to the toss through handover, which takes them out of the bad
  // area. False when the packet could not be written or handed over; the
  // messages then stay.
  bool Retoss(TMsgBase& base, TMemMsg& msg, TLink& sender, const std::vector<int32_t>& numbers,
              TBadHandover& handover);

  const TTossContext& context_;
  TBadAndDupeAreas& badAndDupe_;
  TAdmission& admission_;
};
