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

// What the checksum store knows of a key. Two keys can share a checksum, so
// beside it a second key, a 64-bit hash of the same text, is recorded under
// a name of its own (SecondKeyTag) in the same store.
enum class DupeKeySeen {
  No,
  // Its checksum and its second key were recorded: a duplicate.
  Confirmed,
  // Only its checksum: recorded before second keys were, or for another
  // key of the same checksum. Such a message is kept, never dropped.
  ChecksumOnly,
};
// What was recorded of the key for the area before; whatever was not is
// recorded now, or with record false only looked up (the toss records a
// message once it is stored and forwarded). An empty tag or key gives No.
DupeKeySeen SeenDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
                        bool record);
// The same, true when the checksum was recorded before.
bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record);
// The name the second keys of the area are recorded under: a blank ahead
// of the tag, which no area tag has.
std::string SecondKeyTag(const std::string& areaTag);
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
  // forwarded; otherwise the key's tag is empty. A duplicate by checksum
  // whose second key was not recorded is not confirmed: it may be another
  // message, so it is kept, not dropped; its second key is recorded at
  // once, so a copy of it that follows is confirmed.
  struct TResult {
    DupeKind kind = DupeKind::New;
    bool confirmed = true;
    TSeenKey key;
  };

  // processorFlags (ProcessorFlag) and ownAkas are the owner's own, read at
  // each check; the waiting tosses' keys count as seen.
  TDupeCheck(const uint32_t& processorFlags, const std::vector<TNodeAddr>& ownAkas,
             const TPendingTosses& pending);

  // The verdict on an echomail of the area from the link (null: unknown);
  // counts the link's duplicates. Only looks the key up.
  TResult Check(TArea* area, TMemMsg& msg, TLink* link) const;
  // The key Check forms for an echomail of the area; its tag is empty when
  // the checksum check is off.
  TSeenKey KeyOf(TArea* area, TMemMsg& msg) const;
  // Whether the PATH shows the message went through this system before. From
  // an own point one own address per PATH line is allowed.
  bool PathDupe(TMemMsg& msg, const TLink* link) const;
  // Whether a netmail with a MSGID was stored before (by the checksum store,
  // when the check is on); record: it is stored now. A ChecksumOnly netmail
  // looked up gets its second key recorded, as an echomail does.
  DupeKeySeen NetmailDupe(TMemMsg& msg, bool record) const;

 private:
  // Records the second key of a key whose checksum was recorded.
  static void RecordSecondKey(const TSeenKey& key);

  const uint32_t& processorFlags_;
  const std::vector<TNodeAddr>& ownAkas_;
  const TPendingTosses& pending_;
};
