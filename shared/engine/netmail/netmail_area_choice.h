#pragma once
// The netmail area of the mailbox that suits a destination best: of the
// netmail areas that store messages, the one whose own address shares the
// most leading parts (zone, net, node, point) with it; the first on a tie.
#include "shared/config/area_collection.h"
#include "support/znlib/nodeaddr.h"

// Null when there is no such area.
TArea* BestNetmailArea(const TAreaCollection& areas, const TNodeAddr& dest);
