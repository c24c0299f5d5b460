#include "shared/engine/toss/dupe_check.h"

#include "shared/config/area.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/txrlib/txrcrc.h"

namespace {

constexpr std::size_t kKeyLineLength = 80;
constexpr int kKeyLines = 3;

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

bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record) {
  return txrcrc::DLLCRCDUPECHECK(areaTag, part2, part1, record);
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

TDupeCheck::TResult TDupeCheck::Check(TArea* area, TMemMsg& msg, TLink* link) const {
  TResult result;
  if ((processorFlags_ & ProcessorFlag::PathDupeCheck) && PathDupe(msg, link)) result.kind = DupeKind::ByPath;
  if (result.kind == DupeKind::New && area && (processorFlags_ & ProcessorFlag::CRCDupeCheck)) {
    // Only looked up here: the key is recorded once the message is stored
    // and forwarded, so one that fails comes again as new; one still
    // waiting for its batch counts already.
    TSeenKey key{area->Rec.Tag, "", ""};
    DupeKeyParts(msg, key.part1, key.part2);
    if (IsDupeKey(key.tag, key.part1, key.part2, false) || pending_.HasKey(key.tag, key.part1, key.part2)) {
      result.kind = DupeKind::ByChecksum;
      MessageProc(0, LangText(131), 2);
    } else {
      result.key = std::move(key);
    }
  }
  if (result.kind != DupeKind::New && link) ++link->Dupes;
  return result;
}

bool TDupeCheck::NetmailDupe(TMemMsg& msg, bool record) const {
  if (!(processorFlags_ & ProcessorFlag::CRCDupeCheck)) return false;
  std::string msgid;
  msg.GetKludge("\x01MSGID:", msgid);
  if (msgid.empty()) return false;
  // Under a name no area tag can have: a netmail kept after a fault and
  // tossed again is not stored twice.
  const bool dupe = IsDupeKey(" NETMAIL", msgid, msg.GetFrom(), record);
  if (dupe && !record) MessageProc(0, "Netmail-Dupe: " + msgid, 2);
  return dupe;
}
