/*
 * Picks the own address towards a remote one: the first aka of the remote's zone, replaced once by
 * the first aka that also shares its net.
 */
#include "shared/config/best_aka.h"

bool FindBestAka(const std::vector<TNodeAddr>& akas, const TNodeAddr& addr, TNodeAddr& aka) {
  aka = NullAddr;
  bool found = false;
  for (const TNodeAddr& own : akas) {
    if (own.Zone != addr.Zone) continue;
    if (!found || (aka.Net != addr.Net && own.Net == addr.Net)) {
      aka = own;
      found = true;
    }
  }
  return found;
}

TNodeAddr BestAkaOrMain(const std::vector<TNodeAddr>& akas, const TNodeAddr& addr) {
  TNodeAddr aka;
  if (FindBestAka(akas, addr, aka)) return aka;
  return akas.empty() ? NullAddr : akas.front();
}
