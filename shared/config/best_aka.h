#pragma once
// The own address to use towards another system: the first of the same zone
// and net, failing that the first of the same zone. Nodes and points do not
// count; an address of a zone no own address is in has none.
#include <vector>

#include "support/znlib/nodeaddr.h"

// False (and aka all zero) when no own address shares the zone.
bool FindBestAka(const std::vector<TNodeAddr>& akas, const TNodeAddr& addr, TNodeAddr& aka);

// The best own address towards addr; the main (first) address when none
// shares its zone, NullAddr without own addresses.
TNodeAddr BestAkaOrMain(const std::vector<TNodeAddr>& akas, const TNodeAddr& addr);
