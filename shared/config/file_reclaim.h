#pragma once
// What a run gives back when its open-file budget is used up and a link is
// about to open its outbound packet (the program base's TFileReclaimer):
// the area bases first, then, while the budget is still used up, the
// packets of the other links; two handles' worth each.
#include <cstdint>

#include "shared/config/board_dirs.h"

class TAreaCollection;
class TLink;
class TLinkCollection;
class TOpenFileBudget;

// The run's lists whose bases and packets may be closed; either may be null.
struct OpenStores {
  TAreaCollection* Areas;
  // Where the areas' Hudson and Ezycom bases lie.
  BoardDirs Boards;
  TLinkCollection* Links;
  // A closed packet is synced, unless a batched toss syncs the outbound
  // itself.
  bool SyncPackets;
};

// Frees files of stores for `opening`, whose own packet stays as it is;
// files is the budget of maxFilesOpen that the bases and packets hold
// their files in.
void FreeFilesForPacket(const TLink& opening, const OpenStores& stores, uint16_t maxFilesOpen,
                        const TOpenFileBudget& files);
