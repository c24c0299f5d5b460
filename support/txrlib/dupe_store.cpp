#include "support/txrlib/dupe_store.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_index.h"
#include "support/znlib/strcrc.h"

namespace txrcrc {

namespace {

constexpr size_t kMaxKeyLength = 255;

DupeBlock NewBlock(int32_t crc, int32_t today) {
  DupeBlock block;
  block.Count = 1;
  block.Date = today;
  block.Crcs[0] = crc;
  return block;
}

// HitCount is a plain 32-bit counter in the file; it wraps rather than
// overflowing.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool ByAreaCrc(const DupeArea& a, int32_t crc) { return a.AreaCrc < crc; }

// An area's checksum and a key's as one number, for sorted lists of both.
uint64_t PairOf(int32_t area_crc, int32_t crc) {
  return static_cast<uint64_t>(static_cast<uint32_t>(area_crc)) << 32 | static_cast<uint32_t>(crc);
}

void IndexBlocks(DupeArea& area, const std::vector<DupeBlock>& blocks) {
  for (const DupeBlock& block : blocks)
    for (int32_t i = 0; i < block.Count; ++i) area.Index.Add(block.Crcs[i]);
}

bool HoldsInMemory(const DupeArea& area, int32_t crc) {
  return area.Index.Contains(crc) || std::binary_search(area.Loaded.begin(), area.Loaded.end(), crc);
}

// Loaded holds the checksums of all blocks in memory.
void SortLoaded(DupeArea& area) {
  area.Loaded.clear();
  for (const DupeBlock& block : area.Blocks)
    area.Loaded.insert(area.Loaded.end(), block.Crcs.begin(), block.Crcs.begin() + block.Count);
  std::sort(area.Loaded.begin(), area.Loaded.end());
}

// Takes the checksums of the area's oldest `count` blocks in memory away
// from the lookup, one occurrence each: from Loaded where it holds them, in
// one pass, else from Index.
void ForgetOldestBlocks(DupeArea& area, size_t count) {
  if (count == 0) return;
  std::vector<int32_t> gone;
  for (size_t b = 0; b < count; ++b)
    gone.insert(gone.end(), area.Blocks[b].Crcs.begin(), area.Blocks[b].Crcs.begin() + area.Blocks[b].Count);
  std::sort(gone.begin(), gone.end());
  std::vector<int32_t> kept;
  kept.reserve(area.Loaded.size());
  auto next = gone.begin();
  for (const int32_t crc : area.Loaded) {
    for (; next != gone.end() && *next < crc; ++next) area.Index.Remove(*next);
    if (next != gone.end() && *next == crc)
      ++next;
    else
      kept.push_back(crc);
  }
  for (; next != gone.end(); ++next) area.Index.Remove(*next);
  area.Loaded.swap(kept);
}

// Puts the checksum into the area's newest block or a new one.
void AddToBlocks(DupeArea& area, int32_t crc, int32_t date) {
  std::vector<DupeBlock>& blocks = area.Blocks;
  if (!blocks.empty() && blocks.back().Count < kCrcsPerBlock) {
    DupeBlock& last = blocks.back();
    last.Crcs[last.Count++] = crc;
    return;
  }
  // A block behind those left in the file is a new block all the same.
  if ((!blocks.empty() || area.Disk.Count > 0) && area.HitCount > 0) --area.HitCount;
  // Grown by a quarter: a large store's areas hold most of its memory.
  if (blocks.size() == blocks.capacity()) blocks.reserve(blocks.size() + blocks.size() / 4 + 1);
  blocks.push_back(NewBlock(crc, date));
}

// Takes a file that lists its areas in order into areas whose older blocks
// stay in the file, their checksums going into the filter.
class DiskLoader : public DupeFileVisitor {
 public:
  explicit DiskLoader(DupeFilter& filter) : filter_(filter) {}

  std::vector<DupeArea> Areas;
  bool InOrder = true;

  void Area(int32_t area_crc, int32_t hit_count, int32_t block_count) override {
    if (!Areas.empty() && area_crc <= Areas.back().AreaCrc) InOrder = false;
    area_ = DupeArea();
    area_.AreaCrc = area_crc;
    area_.HitCount = hit_count;
    left_ = block_count;
  }
  void Block(const DupeBlock& block, int64_t at) override {
    // The newest block is the one new checksums go into: it comes to memory.
    if (--left_ == 0) {
      area_.Blocks.push_back(block);
      return;
    }
    DupeDiskBlocks& disk = area_.Disk;
    if (disk.Count++ == 0) {
      disk.At = at;
      disk.FirstDate = block.Date;
    }
    disk.Crcs += block.Count;
    for (int32_t i = 0; i < block.Count; ++i) filter_.Add(area_.AreaCrc, block.Crcs[i]);
  }
  void AreaDone() override { Areas.push_back(std::move(area_)); }

 private:
  DupeFilter& filter_;
  DupeArea area_;
  int32_t left_ = 0;
};

}  // namespace

std::vector<DupeArea>::iterator DupeStore::FindOrInsert(int32_t area_crc) {
  auto it = std::lower_bound(areas_.begin(), areas_.end(), area_crc, ByAreaCrc);
  if (it != areas_.end() && it->AreaCrc == area_crc) return it;
  DupeArea area;
  area.AreaCrc = area_crc;
  return areas_.insert(it, std::move(area));
}

bool DupeStore::DupeCheck(const std::string& area_tag, const std::string& part2,
                          const std::string& part1, bool record) {
  // Built in the same buffer each time: a toss asks twice per message.
  key_.assign(part1);
  key_.append(part2);
  if (key_.size() > kMaxKeyLength) key_.resize(kMaxKeyLength);
  if (key_.empty() || area_tag.empty()) return false;

  DupeArea& area = *FindOrInsert(znstring::STRCRC(area_tag));
  const int32_t crc = znstring::STRCRC(key_);

  // Most areas of a toss have nothing in the file: no call for them.
  if (HoldsInMemory(area, crc) || (area.Disk.Count > 0 && DiskHolds(area, crc))) {
    area.HitCount = WrappingAdd(area.HitCount, 1);
    return true;
  }
  if (!record) return false;

  Append(area, crc, limits_.Today());
  added_.push_back({area.AreaCrc, crc, limits_.Today()});
  return false;
}

bool DupeStore::DiskHolds(DupeArea& area, int32_t crc) {
  if (area.Disk.Count == 0 || !file_ || !filter_ || area.DiskMisses.Contains(crc) ||
      !filter_->MayContain(area.AreaCrc, crc))
    return false;
  if (!DupeBlocksHolding(*file_, area.Disk.At, area.Disk.Count, {crc}).empty()) return true;
  area.DiskMisses.Add(crc);
  return false;
}

std::vector<uint64_t> DupeStore::JournalInFile(const std::vector<DupeJournalEntry>& journal) const {
  std::vector<uint64_t> held;
  if (!file_ || !filter_) return held;
  // Those of areas with blocks in the file, asked of the filter at once:
  // its bits may lie in a file of their own.
  std::vector<uint64_t> pairs;
  std::vector<size_t> area_of;
  for (const DupeJournalEntry& e : journal) {
    const auto it = std::lower_bound(areas_.begin(), areas_.end(), e.AreaCrc, ByAreaCrc);
    if (it == areas_.end() || it->AreaCrc != e.AreaCrc || it->Disk.Count == 0) continue;
    pairs.push_back(PairOf(e.AreaCrc, e.Crc));
    area_of.push_back(static_cast<size_t>(it - areas_.begin()));
  }
  const std::vector<bool> passed = filter_->MayContainEach(pairs);
  // Those the filter lets through, per area: most are not in the file.
  std::vector<std::vector<int32_t>> maybe(areas_.size());
  for (size_t i = 0; i < pairs.size(); ++i)
    if (passed[i]) maybe[area_of[i]].push_back(static_cast<int32_t>(pairs[i]));
  std::vector<uint64_t>().swap(pairs);
  std::vector<size_t>().swap(area_of);
  // Then looked for in the file, one read of each area's blocks.
  for (size_t a = 0; a < areas_.size(); ++a) {
    std::vector<int32_t>& crcs = maybe[a];
    if (crcs.empty()) continue;
    std::sort(crcs.begin(), crcs.end());
    crcs.erase(std::unique(crcs.begin(), crcs.end()), crcs.end());
    for (const int32_t crc : DupeBlocksHolding(*file_, areas_[a].Disk.At, areas_[a].Disk.Count, crcs))
      held.push_back(PairOf(areas_[a].AreaCrc, crc));
  }
  std::sort(held.begin(), held.end());
  return held;
}

void DupeStore::Replay(const DupeJournalEntry& entry) {
  const auto it = std::lower_bound(areas_.begin(), areas_.end(), entry.AreaCrc, ByAreaCrc);
  RecordReplayed(entry, it != areas_.end() && it->AreaCrc == entry.AreaCrc && DiskHolds(*it, entry.Crc));
}

void DupeStore::RecordReplayed(const DupeJournalEntry& entry, bool on_disk) {
  DupeArea& area = *FindOrInsert(entry.AreaCrc);
  if (!on_disk && !HoldsInMemory(area, entry.Crc)) Append(area, entry.Crc, entry.Date);
}

void DupeStore::Append(DupeArea& area, int32_t crc, int32_t date) {
  area.Index.Add(crc);
  AddToBlocks(area, crc, date);
}

void DupeStore::DeleteArea(const std::string& area_tag) {
  const int32_t crc = znstring::STRCRC(area_tag);
  std::erase_if(areas_, [crc](const DupeArea& a) { return a.AreaCrc == crc; });
  std::erase_if(added_, [crc](const DupeJournalEntry& e) { return e.AreaCrc == crc; });
}

int32_t DupeStore::DiskDate(const DupeArea& area, int32_t i) const {
  if (i == 0) return area.Disk.FirstDate;
  // Unreadable: taken as today's, so the block stays.
  int32_t date = limits_.Today();
  if (file_)
    ReadDupeBlocks(*file_, area.Disk.At + i * static_cast<int64_t>(kDupeBlockBytes), 1,
                   [&date](const DupeBlock& block) {
                     date = block.Date;
                     return false;
                   });
  return date;
}

void DupeStore::DropDiskBlocks(DupeArea& area, int32_t count) {
  DupeDiskBlocks& disk = area.Disk;
  const int32_t read = std::min(count + 1, disk.Count);
  int32_t seen = 0;
  if (file_)
    ReadDupeBlocks(*file_, disk.At, read, [&](const DupeBlock& block) {
      if (seen++ < count)
        disk.Crcs -= block.Count;
      else
        disk.FirstDate = block.Date;
      return true;
    });
  disk.At += count * static_cast<int64_t>(kDupeBlockBytes);
  disk.Count -= count;
  if (disk.Count == 0) disk = DupeDiskBlocks();
}

bool DupeStore::Crunch() {
  bool removed = false;
  for (DupeArea& area : areas_) {
    const int32_t on_disk = area.Disk.Count;
    auto& blocks = area.Blocks;
    const size_t drop = limits_.Drop(static_cast<size_t>(on_disk) + blocks.size(), [&](size_t i) {
      return i < static_cast<size_t>(on_disk) ? DiskDate(area, static_cast<int32_t>(i))
                                              : blocks[i - static_cast<size_t>(on_disk)].Date;
    });
    if (drop == 0) continue;
    removed = true;
    const auto from_disk = static_cast<int32_t>(std::min(drop, static_cast<size_t>(on_disk)));
    if (from_disk > 0) DropDiskBlocks(area, from_disk);
    const size_t from_memory = drop - static_cast<size_t>(from_disk);
    ForgetOldestBlocks(area, from_memory);
    blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(from_memory));
  }
  removed |= std::erase_if(areas_, [](const DupeArea& a) { return a.Disk.Count == 0 && a.Blocks.empty(); }) > 0;
  return removed;
}

int32_t DupeStore::MemCalc(uint8_t kind) const {
  int64_t blocks = 0;
  int64_t crcs = 0;
  for (const DupeArea& area : areas_) {
    blocks += area.Disk.Count + static_cast<int64_t>(area.Blocks.size());
    crcs += area.Disk.Crcs;
    for (const DupeBlock& block : area.Blocks) crcs += block.Count;
  }
  const int64_t count = static_cast<int64_t>(areas_.size());
  switch (kind) {
    case 0:
    case 1: return static_cast<int32_t>(20 * count + 76 * blocks);
    case 2: return static_cast<int32_t>(crcs);
    case 3: return static_cast<int32_t>(count);
    default: return 0;
  }
}

DupeFileResult DupeStore::Load(std::shared_ptr<const DupeFileSource> file,
                               const std::vector<DupeJournalEntry>& journal, const DupeIndex* index,
                               DupeIndex* rebuilt) {
  if (areas_.empty() && index && index->Filter) {
    // An index is made only of a complete file, and only while its journal
    // holds nothing of it.
    Settle(index->Areas, std::move(file), index->Filter, journal, false);
    return DupeFileResult::kComplete;
  }
  if (areas_.empty()) {
    const int64_t block_bytes = file->Size() - static_cast<int64_t>(2 * kDupeFrameBytes + kDupeAreaRecordBytes);
    auto filter = std::make_shared<DupeFilter>();
    filter->Reset(block_bytes > 0 ? static_cast<size_t>(block_bytes / kDupeBlockBytes) * kCrcsPerBlock : 0,
                  filter_bits_);
    DiskLoader loader(*filter);
    const DupeFileResult result = ScanDupeFile(*file, loader);
    if (loader.InOrder) {
      const bool on_disk =
          std::any_of(loader.Areas.begin(), loader.Areas.end(), [](const DupeArea& a) { return a.Disk.Count > 0; });
      std::vector<DupeArea> areas;
      if (rebuilt && result == DupeFileResult::kComplete && on_disk) areas = loader.Areas;
      // A journal that holds some of the file's checksums (its writer was
      // killed before it removed the journal) gets no index: a load through
      // one does not look for them.
      if (Settle(std::move(loader.Areas), std::move(file), filter, journal, true) == 0 && !areas.empty()) {
        rebuilt->Areas = std::move(areas);
        rebuilt->Filter = std::move(filter);
      }
      return result;
    }
  }
  // Out of order, or onto areas there already: all in memory.
  ReadDiskBlocks();
  DupeFileContents contents = DecodeDupeFile(*file);
  std::vector<DupeArea> areas = std::move(areas_);
  areas.insert(areas.end(), std::make_move_iterator(contents.Areas.begin()),
               std::make_move_iterator(contents.Areas.end()));
  Adopt(std::move(areas));
  for (const DupeJournalEntry& e : journal) Replay(e);
  return contents.Result;
}

size_t DupeStore::Settle(std::vector<DupeArea> areas, std::shared_ptr<const DupeFileSource> file,
                         std::shared_ptr<const DupeFilter> filter, const std::vector<DupeJournalEntry>& journal,
                         bool journal_may_hold_file) {
  areas_ = std::move(areas);
  const bool on_disk = std::any_of(areas_.begin(), areas_.end(), [](const DupeArea& a) { return a.Disk.Count > 0; });
  file_ = on_disk ? std::move(file) : nullptr;
  filter_ = on_disk ? std::move(filter) : nullptr;
  const std::vector<uint64_t> in_file = journal_may_hold_file ? JournalInFile(journal) : std::vector<uint64_t>();
  ReplayLoaded(journal, in_file);
  return in_file.size();
}

void DupeStore::ReplayLoaded(const std::vector<DupeJournalEntry>& journal, const std::vector<uint64_t>& in_file) {
  constexpr size_t kInFile = SIZE_MAX;
  // The areas first, so their places stay.
  std::vector<int32_t> tags;
  for (const DupeJournalEntry& e : journal) tags.push_back(e.AreaCrc);
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  for (const int32_t tag : tags) FindOrInsert(tag);
  std::vector<int32_t>().swap(tags);
  for (DupeArea& area : areas_) SortLoaded(area);
  // Each entry's area, and its checksum among the area's.
  std::vector<size_t> area_of(journal.size(), kInFile);
  for (size_t n = 0; n < journal.size(); ++n) {
    const DupeJournalEntry& e = journal[n];
    if (std::binary_search(in_file.begin(), in_file.end(), PairOf(e.AreaCrc, e.Crc))) continue;
    const auto area = std::lower_bound(areas_.begin(), areas_.end(), e.AreaCrc, ByAreaCrc);
    area_of[n] = static_cast<size_t>(area - areas_.begin());
    areas_[area_of[n]].Loaded.push_back(e.Crc);
  }
  // An area whose checksums come twice (a journal replayed over a store
  // that took it in) takes each once, the first time.
  std::vector<bool> twice(areas_.size(), false);
  for (size_t a = 0; a < areas_.size(); ++a) {
    std::vector<int32_t>& loaded = areas_[a].Loaded;
    std::sort(loaded.begin(), loaded.end());
    twice[a] = std::adjacent_find(loaded.begin(), loaded.end()) != loaded.end();
    if (twice[a]) SortLoaded(areas_[a]);
  }
  for (size_t n = 0; n < journal.size(); ++n) {
    if (area_of[n] == kInFile) continue;
    DupeArea& area = areas_[area_of[n]];
    if (!twice[area_of[n]]) {
      AddToBlocks(area, journal[n].Crc, journal[n].Date);
    } else if (!std::binary_search(area.Loaded.begin(), area.Loaded.end(), journal[n].Crc)) {
      AddToBlocks(area, journal[n].Crc, journal[n].Date);
      area.Loaded.insert(std::upper_bound(area.Loaded.begin(), area.Loaded.end(), journal[n].Crc), journal[n].Crc);
    }
  }
  for (DupeArea& area : areas_) {
    area.Loaded.shrink_to_fit();
    area.Blocks.shrink_to_fit();
  }
}

void DupeStore::ReadDiskBlocks() {
  for (DupeArea& area : areas_) {
    if (area.Disk.Count == 0) continue;
    std::vector<DupeBlock> blocks;
    if (file_)
      ReadDupeBlocks(*file_, area.Disk.At, area.Disk.Count, [&blocks](const DupeBlock& block) {
        blocks.push_back(block);
        return true;
      });
    IndexBlocks(area, blocks);
    area.Blocks.insert(area.Blocks.begin(), blocks.begin(), blocks.end());
    area.Disk = DupeDiskBlocks();
  }
  file_.reset();
  filter_.reset();
}

void DupeStore::Adopt(std::vector<DupeArea> areas) {
  std::stable_sort(areas.begin(), areas.end(),
                   [](const DupeArea& a, const DupeArea& b) { return a.AreaCrc < b.AreaCrc; });
  areas_.clear();
  for (DupeArea& area : areas) {
    if (!areas_.empty() && areas_.back().AreaCrc == area.AreaCrc) {
      DupeArea& kept = areas_.back();
      kept.HitCount = WrappingAdd(kept.HitCount, area.HitCount);
      kept.Blocks.insert(kept.Blocks.end(), area.Blocks.begin(), area.Blocks.end());
      // Oldest first, as the crunch and the new entries expect.
      std::stable_sort(kept.Blocks.begin(), kept.Blocks.end(),
                       [](const DupeBlock& a, const DupeBlock& b) { return a.Date < b.Date; });
    } else {
      areas_.push_back(std::move(area));
    }
  }
  for (DupeArea& area : areas_) {
    area.Index.Clear();
    area.Loaded.clear();
    IndexBlocks(area, area.Blocks);
  }
}

std::vector<DupeArea> DupeStore::Image() const {
  std::vector<DupeArea> image;
  image.reserve(areas_.size());
  for (const DupeArea& area : areas_) {
    DupeArea copy;
    copy.AreaCrc = area.AreaCrc;
    copy.HitCount = area.HitCount;
    copy.Disk = area.Disk;
    copy.Blocks = area.Blocks;
    image.push_back(std::move(copy));
  }
  return image;
}

void DupeStore::Clear() {
  areas_.clear();
  added_.clear();
  file_.reset();
  filter_.reset();
}

}  // namespace txrcrc
