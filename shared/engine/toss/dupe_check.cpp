#include "shared/engine/toss/dupe_check.h"

#include <cstdint>

#include "shared/config/area.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/txrlib/content_hash.h"
#include "support/txrlib/txrcrc.h"

namespace {

constexpr std::size_t kKeyLineLength = 80;
constexpr int kKeyLines = 3;
// The store's keys are cut at this length.
constexpr std::size_t kStoreKeyLength = 255;

}  // namespace

void DupeKeyParts(TMemMsg& msg, std::string& part1, std::string& part2) {
  msg.GetKludge("\x01MSGID:", part1);
  if (part1.empty()) {
    msg.SetCursor(0);
    part1 = msg.GetSubject();
    std::string line;
    for (int i = 0; i < kKeyLines; ++i) {
      msg.ReadLine(line, kKeyLineLength);
      part1 += line;
    }
  }
  part2 = msg.GetFrom();
}

std::string SecondKeyTag(const std::string& areaTag) { return " " + areaTag; }

namespace {

// The second key of Part1 + Part2 as the store takes them: cut at its
// length, a..z folded; its hash (independent of the store's CRC-32) in hex.
std::string SecondKey(const std::string& part1, const std::string& part2) {
  // Folded in a buffer of the store's key length: built for every message.
  uint8_t key[kStoreKeyLength];
  size_t length = 0;
  for (const std::string* part : {&part1, &part2})
    for (size_t i = 0; i < part->size() && length < kStoreKeyLength; ++i) {
      const char c = (*part)[i];
      key[length++] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  txrcrc::ContentHash hash;
  hash.Add(key, length);
  const uint64_t value = hash.Value();
  std::string hex(16, '0');
  for (int digit = 0; digit < 16; ++digit) hex[15 - digit] = "0123456789ABCDEF"[(value >> (4 * digit)) & 0xF];
  return hex;
}

}  // namespace

DupeKeySeen SeenDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
                        bool record) {
  if (!txrcrc::DLLCRCDUPECHECK(areaTag, part2, part1, record)) {
    // New: its second key goes with it (an empty tag or key records nothing).
    if (record && !areaTag.empty() && !(part1 + part2).empty())
      txrcrc::DLLCRCDUPECHECK(SecondKeyTag(areaTag), "", SecondKey(part1, part2), true);
    return DupeKeySeen::No;
  }
  return txrcrc::DLLCRCDUPECHECK(SecondKeyTag(areaTag), "", SecondKey(part1, part2), record)
             ? DupeKeySeen::Confirmed
             : DupeKeySeen::ChecksumOnly;
}

bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record) {
  return SeenDupeKey(areaTag, part1, part2, record) != DupeKeySeen::No;
}

bool IsDupe(const std::string& areaTag, TMemMsg* msg) {
  if (!msg) return false;
  std::string part1, part2;
  DupeKeyParts(*msg, part1, part2);
  return IsDupeKey(areaTag, part1, part2, true);
}

TDupeCheck::TDupeCheck(const uint32_t& processorFlags, const std::vector<TNodeAddr>& ownAkas,
                       const TPendingTosses& pending)
    : processorFlags_(processorFlags), ownAkas_(ownAkas), pending_(pending) {}

bool TDupeCheck::PathDupe(TMemMsg& msg, const TLink* link) const {
  bool ownPoint = false;
  if (link) {
    TNodeAddr boss = link->Rec.Address;
    boss.Point = 0;
    ownPoint = IsOwnAka(ownAkas_, boss);
  }
  TNodeAddr dest{};
  msg.GetDest(dest);
  // From an own point, one own address in a PATH line is allowed; a second
  // one in the same line makes the loop.
  int matchLine = -1, matches = 0;
  const bool loop = msg.AnyPathAddr([&](const TNodeAddr& entry, int line) {
    TNodeAddr full = entry;
    if (full.Zone == 0) full.Zone = dest.Zone;
    if (!IsOwnAka(ownAkas_, full)) return false;
    if (!ownPoint) return true;
    if (line != matchLine) matchLine = line, matches = 0;
    return ++matches >= 2;
  });
  if (loop) MessageProc(0, LangText(132), 2);
  return loop;
}

TDupeCheck::TSeenKey TDupeCheck::KeyOf(TArea* area, TMemMsg& msg) const {
  TSeenKey key;
  if (!area || !(processorFlags_ & ProcessorFlag::CRCDupeCheck)) return key;
  key.tag = area->Rec.Tag;
  DupeKeyParts(msg, key.part1, key.part2);
  return key;
}

TDupeCheck::TResult TDupeCheck::Check(TArea* area, TMemMsg& msg, TLink* link) const {
  TResult result;
  if ((processorFlags_ & ProcessorFlag::PathDupeCheck) && PathDupe(msg, link)) result.kind = DupeKind::ByPath;
  if (result.kind == DupeKind::New && area && (processorFlags_ & ProcessorFlag::CRCDupeCheck)) {
    // Only looked up here: the key is recorded once the message is stored
    // and forwarded, so one that fails comes again as new; one still
    // waiting for its batch counts already.
    TSeenKey key = KeyOf(area, msg);
    // A key waiting for its batch is the very same key.
    const DupeKeySeen seen = pending_.HasKey(key.tag, key.part1, key.part2)
                                 ? DupeKeySeen::Confirmed
                                 : SeenDupeKey(key.tag, key.part1, key.part2, false);
    if (seen != DupeKeySeen::No) {
      result.kind = DupeKind::ByChecksum;
      result.confirmed = seen == DupeKeySeen::Confirmed;
      if (!result.confirmed) RecordSecondKey(key);
      MessageProc(0, LangText(131), 2);
    } else {
      result.key = std::move(key);
    }
  }
  if (result.kind != DupeKind::New && link) ++link->Dupes;
  return result;
}

DupeKeySeen TDupeCheck::NetmailDupe(TMemMsg& msg, bool record) const {
  if (!(processorFlags_ & ProcessorFlag::CRCDupeCheck)) return DupeKeySeen::No;
  std::string msgid;
  msg.GetKludge("\x01MSGID:", msgid);
  if (msgid.empty()) return DupeKeySeen::No;
  // Under a name no area tag can have: a netmail kept after a fault and
  // tossed again is not stored twice.
  const TSeenKey key{" NETMAIL", msgid, msg.GetFrom()};
  const DupeKeySeen seen = SeenDupeKey(key.tag, key.part1, key.part2, record);
  if (seen != DupeKeySeen::No && !record) {
    MessageProc(0, "Netmail-Dupe: " + msgid, 2);
    if (seen == DupeKeySeen::ChecksumOnly) RecordSecondKey(key);
  }
  return seen;
}

void TDupeCheck::RecordSecondKey(const TSeenKey& key) {
  txrcrc::DLLCRCDUPECHECK(SecondKeyTag(key.tag), "", SecondKey(key.part1, key.part2), true);
}
