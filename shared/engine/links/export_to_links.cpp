/*
 * Forwards an echomail to its area's links in two steps. Prepare adds SEEN-BYs and then either
 * strips every PATH line (KillPath areas) or appends one own address to the PATH. Write walks the
 * area's links and passes the message to the injected writer for each link that qualifies. Each
 * success raises the export counter shared with the owner.
 */
#include "shared/engine/links/export_to_links.h"

#include <utility>

#include "shared/config/area.h"
#include "shared/config/best_aka.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/znstring.h"

namespace {

// The own address that goes into the PATH: the area's main address, else the
// one the sending link knows us by, else the main address of the system.
TNodeAddr PathAka(const TArea& area, const TLink* fromLink, const std::vector<TNodeAddr>& akas) {
  // An area address counts as set when its zone is non-zero. With no akas, no area address and no
  // sender, the result is the all-zero address, and Prepare then adds no PATH.
  if (area.Rec.MainAka.Zone != 0) return area.Rec.MainAka;
  TNodeAddr first = akas.empty() ? TNodeAddr{} : akas.front();
  if (!fromLink) return first;
  TNodeAddr best{};
  // If no best address is found, or the one found has zone 0, the first own address is used. With
  // akas 2:240/100 and 21:1/2, a sender 21:1/7 gets 1/2 in the PATH.
  if (!FindBestAka(akas, fromLink->Rec.Address, best) || best.Zone == 0) return first;
  return best;
}

}  // namespace

TExportToLinks::TExportToLinks(const std::vector<TNodeAddr>& ownAkas, const uint32_t& processorFlags,
                               uint32_t& exported, TWriteToLink writeToLink)
    : ownAkas_(ownAkas), processorFlags_(processorFlags), exported_(exported), writeToLink_(std::move(writeToLink)) {}

void TExportToLinks::Export(TArea& area, TMemMsg& msg, const TLink* fromLink) {
  Prepare(area, msg, fromLink);
  Write(area, msg, fromLink, nullptr);
}

void TExportToLinks::Prepare(TArea& area, TMemMsg& msg, const TLink* fromLink) {
  area.AddSeenBys(&msg, fromLink);
  if (area.TestFlag(AreaFlag::KillPath)) {
    msg.RemoveAllKludges("\x01PATH:");
  } else {
    TNodeAddr aka = PathAka(area, fromLink, ownAkas_);
    // An address with zone and net both zero adds no PATH line.
    if (aka.Zone != 0 || aka.Net != 0) msg.AddPath(aka);
  }
}

bool TExportToLinks::Write(TArea& area, TMemMsg& msg, const TLink* fromLink, std::vector<TLink*>* failed) {
  bool allWritten = true;
  const std::string& tag = area.Rec.Tag;
  const bool seenByCheck = (processorFlags_ & ProcessorFlag::SeenByDupeCheck) != 0;
  for (TLink* link : area.Links) {
    if (!link || !link->TestFlag(LinkFlag::Active)) continue;
    // Under the SEEN-BY dupe check, a link whose SeenByMark is unset is skipped. That mark is left
    // by the SEEN-BY pass in Prepare, so Write without Prepare uses whatever marks the links
    // already hold.
    if (seenByCheck && !link->SeenByMark) {
      if (DebugMode)
        MessageProc(0, "Chk-SeenBy-Dupe: Msg nicht an " + znstring::ADDRTOADDRSTR(link->Rec.Address) +
                           " gesendet :" + tag, 2);
      continue;
    }
    // Links are compared by address, not by object, so a second link object under the sender's
    // address is skipped too.
    if (fromLink && link->Rec.Address == fromLink->Rec.Address) continue;
    // A refused write does not raise the count and does not stop the loop. The remaining links
    // still get the message.
    if (!writeToLink_(*link, msg)) {
      allWritten = false;
      if (failed) failed->push_back(link);
      continue;
    }
    if (DebugMode) MessageProc(0, "output for " + tag + " to " + znstring::ADDRTOADDRSTR(link->Rec.Address), 1);
    ++exported_;
  }
  return allWritten;
}
