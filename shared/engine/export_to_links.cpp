// Forwarding of echomail to the links of its area.
#include "shared/config/area.h"
#include "shared/config/best_aka.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/znstring.h"

namespace {

// The own address that goes into the PATH: the area's main address, else the
// one the sending link knows us by, else the main address of the system.
TNodeAddr PathAka(const TArea& area, const TLink* fromLink, const std::vector<TNodeAddr>& akas) {
  // A main address counts as set when its zone is non-zero.
  if (area.Rec.MainAka.Zone != 0) return area.Rec.MainAka;
  TNodeAddr first = akas.empty() ? TNodeAddr{} : akas.front();
  if (!fromLink) return first;
  TNodeAddr best{};
  // If the lookup fails or gives zone 0, the first own address is used. With no own addresses that
  // is the zero address, and PrepareForLinks then adds no PATH.
  if (!FindBestAka(akas, fromLink->Rec.Address, best) || best.Zone == 0) return first;
  return best;
}

}  // namespace

void TMailEngine::ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink) {
  // SEEN-BY and PATH are added once before any write, so every link gets the same text.
  PrepareForLinks(area, msg, fromLink);
  WriteToLinks(area, msg, fromLink);
}

void TMailEngine::PrepareForLinks(TArea* area, TMemMsg* msg, TLink* fromLink) {
  if (!area || !msg) return;
  area->AddSeenBys(msg, fromLink);
  if (area->TestFlag(AreaFlag::KillPath)) {
    msg->RemoveAllKludges("\x01PATH:");
  } else {
    TNodeAddr aka = PathAka(*area, fromLink, AkaList);
    if (aka.Zone != 0 || aka.Net != 0) msg->AddPath(aka);
  }
}

bool TMailEngine::WriteToLinks(TArea* area, TMemMsg* msg, TLink* fromLink, std::vector<TLink*>* failed) {
  if (!area || !msg) return true;
  bool allWritten = true;
  const std::string& tag = area->Rec.Tag;
  for (TLink* link : area->Links) {
    if (!link || !link->TestFlag(LinkFlag::Active)) continue;
    // A link that AddSeenBys left unmarked is skipped. The test shows this happens when the link
    // already appears in SEEN-BY.
    if (TestFlag(ProcessorFlag::SeenByDupeCheck) && !link->SeenByMark) {
      if (DebugMode)
        MessageProc(0, "Chk-SeenBy-Dupe: Msg nicht an " + znstring::ADDRTOADDRSTR(link->Rec.Address) +
                           " gesendet :" + tag, 2);
      continue;
    }
    // Links are compared by address, so a second link object with the sender's address is skipped
    // too.
    if (fromLink && link->Rec.Address == fromLink->Rec.Address) continue;
    // A failed write is added to failed when that list is given, is not counted, and makes the
    // result false; the other links are still written.
    if (!link->WritePacketMsg(msg, TNodeAddr{}, *this)) {
      allWritten = false;
      if (failed) failed->push_back(link);
      continue;
    }
    if (DebugMode) MessageProc(0, "output for " + tag + " to " + znstring::ADDRTOADDRSTR(link->Rec.Address), 1);
    ++Exported;
  }
  return allWritten;
}
