#include "shared/config/file_reclaim.h"

#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"

namespace {

// Handles' worth of bases and packets given up when the budget is used up.
constexpr int HandlesToFree = 2;

}  // namespace

void FreeFilesForPacket(const TLink& opening, const OpenStores& stores, uint16_t maxFilesOpen,
                        const TOpenFileBudget& files) {
  if (stores.Areas) stores.Areas->CloseBases(nullptr, HandlesToFree, stores.Boards);
  if (maxFilesOpen <= files.Held() && stores.Links)
    stores.Links->ClosePackets(&opening, HandlesToFree, stores.SyncPackets);
}
