#pragma once
// The index beside the duplicate-check file ("txrdupe.txi"): what a load of
// the store finds by reading the whole file (each area's record, where its
// older blocks lie, its newest block) and the filter over the checksums of
// those older blocks, so a load reads it instead of scanning the file and
// building the filter anew. It is bound to the content of the file it was
// made from (size and ContentHash) and carries a hash of itself: a load
// takes it only when both match, so a missing, stale or torn index is
// built again from the file, never trusted. The file and the journal stay
// as they are; nothing but the store reads the index.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/txrlib/dupe_file_source.h"
#include "support/txrlib/dupe_filter.h"
#include "support/txrlib/dupe_store.h"

namespace txrcrc {

struct DupeIndex {
  int64_t StoreSize = 0;   // of the file it describes
  uint64_t StoreHash = 0;  // ContentHash of that file
  // In file order, as a load leaves them before the journal: AreaCrc,
  // HitCount, Disk, and the newest block as the only one of Blocks.
  std::vector<DupeArea> Areas;
  // Holds every checksum of the areas' Disk blocks; null: no index.
  std::shared_ptr<const DupeFilter> Filter;
  // Pairs (DupeFilter::Hash, sorted) that the index as written holds
  // beside those of Filter: its bits are shared with the index of the file
  // before and these set on them as it is written.
  std::vector<uint64_t> Added;
};

// The index's file name for the store's file: the extension becomes "txi".
std::string DupeIndexName(const std::string& store_file);
// The size and ContentHash of the source's bytes; false when it cannot be
// read whole.
bool HashDupeFile(const DupeFileSource& file, int64_t& size, uint64_t& hash);
// Reads the index; false (and `index` empty) when it is missing, cut short,
// damaged, of another level or written by a machine of another byte order.
// The filter's bits are checked, then left in the file and read by lookups.
// Whether it describes the store's file as it is now is the caller's check.
bool ReadDupeIndex(const std::string& path, DupeIndex& index);
// Writes the index in place of the one there. Not synced: one lost or torn
// by a crash reads as damaged and is built again. 0 or an OS error code
// (80 when another program started one meanwhile).
int WriteDupeIndex(const std::string& path, const DupeIndex& index);
// The index of the file WriteDupeFile makes of the areas (a store's Image,
// whose blocks left on the disk lie in `disk` and are held by `filter`,
// which may be null when none are). The filter is shared and the blocks
// that go from memory to the disk are Added, unless that would fill it
// beyond what it was sized for: then one is built anew, reading the blocks
// on the disk, with room for an eighth more. Size and hash are the
// caller's. Null Filter when no block goes to the disk (a load reads such
// a file whole at little cost) or the blocks on the disk cannot be read.
DupeIndex IndexOfDupeFile(const std::vector<DupeArea>& areas, const DupeFileSource* disk,
                          const std::shared_ptr<const DupeFilter>& filter, int bits_per_pair);

}  // namespace txrcrc
