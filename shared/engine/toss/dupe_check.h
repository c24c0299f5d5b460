#pragma once
// Whether an inbound message was seen before. TDupeCheck gives the verdict
// for an echomail (by its PATH, then by the checksum store of TXRLIB2) and
// for a netmail with a MSGID; the free functions below form and look up the
// checksum keys. The key is the MSGID, or for a message without one its
// subject and first three text lines; the From name goes with it, so the
// same MSGID from two writers is two messages.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_codes.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TMemMsg;
class TPendingTosses;

// The two key parts the store forms the checksum of (Part1 + Part2).
void DupeKeyParts(TMemMsg& msg, std::string& part1, std::string& part2);

// True when the key was recorded for the area before; otherwise it is
// recorded now, or with record false only looked up (the toss records a
// message once it is stored and forwarded). An empty tag or key gives false.
bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record);
// The same for the key of the message, recorded when new. No message gives false.
bool IsDupe(const std::string& areaTag, TMemMsg* msg);

class TDupeCheck {
 public:
  // The checksum key of a message: its area's tag and the two key parts.
  struct TSeenKey {
    std::string tag, part1, part2;
  };
  // The verdict on an echomail. A new one under the checksum check carries
  // its key, to be recorded (IsDupeKey) once the message is stored and
  // forwarded; otherwise the key's tag is empty.
  struct TResult {
    DupeKind kind = DupeKind::New;
    TSeenKey key;
  };

  // processorFlags (ProcessorFlag) and ownAkas are the owner's own, read at
  // each check; the waiting tosses' keys count as seen.
  TDupeCheck(const uint32_t& processorFlags, const std::vector<TNodeAddr>& ownAkas,
             const TPendingTosses& pending);

  // The verdict on an echomail of the area from the link (null: unknown);
  // counts the link's duplicates. Only looks the key up.
  TResult Check(TArea* area, TMemMsg& msg, TLink* link) const;
  // Whether the PATH shows the message went through this system before. From
  // an own point one own address per PATH line is allowed.
  bool PathDupe(TMemMsg& msg, const TLink* link) const;
  // Whether a netmail with a MSGID was stored before (by the checksum store,
  // when the check is on); record: it is stored now.
  bool NetmailDupe(TMemMsg& msg, bool record) const;

 private:
  const uint32_t& processorFlags_;
  const std::vector<TNodeAddr>& ownAkas_;
  const TPendingTosses& pending_;
};
