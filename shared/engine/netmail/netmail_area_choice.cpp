/*
 * Picks the netmail area that stores messages and whose main address matches a destination in the
 * most leading parts, the first in the collection winning a tie.
 */
#include "shared/engine/netmail/netmail_area_choice.h"

namespace {

// Counts equal parts from the zone on and stops at the first difference: 2:240/100 against 2:240/7
// gives 2.
int LeadingPartsEqual(const TNodeAddr& a, const TNodeAddr& b) {
  if (a.Zone != b.Zone) return 0;
  if (a.Net != b.Net) return 1;
  if (a.Node != b.Node) return 2;
  if (a.Point != b.Point) return 3;
  return 4;
}

}  // namespace

TArea* BestNetmailArea(const TAreaCollection& areas, const TNodeAddr& dest) {
  TArea* best = nullptr;
  int bestScore = -1;
  for (const auto& area : areas.Items) {
    if (area->Rec.Typ != AreaKind::Netmail || area->Rec.BaseTyp == MsgBaseType::Passthrough) continue;
    const int score = LeadingPartsEqual(area->Rec.MainAka, dest);
    if (score > bestScore) {
      best = area.get();
      bestScore = score;
      // Four is the highest score, so no later area can beat it; the strict comparison above keeps
      // the first area on a tie.
      if (score == 4) break;
    }
  }
  return best;
}
