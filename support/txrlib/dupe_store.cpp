#include "support/txrlib/dupe_store.h"

#include <algorithm>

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

}  // namespace

std::vector<DupeArea>::iterator DupeStore::FindOrInsert(int32_t area_crc) {
  auto it = std::lower_bound(areas_.begin(), areas_.end(), area_crc,
                             [](const DupeArea& a, int32_t crc) { return a.AreaCrc < crc; });
  if (it != areas_.end() && it->AreaCrc == area_crc) return it;
  DupeArea area;
  area.AreaCrc = area_crc;
  return areas_.insert(it, std::move(area));
}

bool DupeStore::DupeCheck(const std::string& area_tag, const std::string& part2,
                          const std::string& part1, bool record) {
  std::string key = part1 + part2;
  if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
  if (key.empty() || area_tag.empty()) return false;

  DupeArea& area = *FindOrInsert(znstring::STRCRC(area_tag));
  const int32_t crc = znstring::STRCRC(key);

  if (area.Index.Contains(crc)) {
    area.HitCount = WrappingAdd(area.HitCount, 1);
    return true;
  }
  if (!record) return false;

  Append(area, crc, today_);
  added_.push_back({area.AreaCrc, crc, today_});
  return false;
}

void DupeStore::Replay(const DupeJournalEntry& entry) {
  DupeArea& area = *FindOrInsert(entry.AreaCrc);
  if (!area.Index.Contains(entry.Crc)) Append(area, entry.Crc, entry.Date);
}

void DupeStore::Append(DupeArea& area, int32_t crc, int32_t date) {
  area.Index.Add(crc);
  if (area.Blocks.empty()) {
    area.Blocks.push_back(NewBlock(crc, date));
  } else if (DupeBlock& last = area.Blocks.back(); last.Count < kCrcsPerBlock) {
    last.Crcs[last.Count++] = crc;
  } else {
    area.Blocks.push_back(NewBlock(crc, date));
    if (area.HitCount > 0) --area.HitCount;
  }
}

void DupeStore::DeleteArea(const std::string& area_tag) {
  const int32_t crc = znstring::STRCRC(area_tag);
  std::erase_if(areas_, [crc](const DupeArea& a) { return a.AreaCrc == crc; });
  std::erase_if(added_, [crc](const DupeJournalEntry& e) { return e.AreaCrc == crc; });
}

bool DupeStore::Crunch() {
  bool removed = false;
  for (DupeArea& area : areas_) {
    auto& blocks = area.Blocks;
    size_t drop = 0;
    // The count limit counts whole blocks, not the checksums in them.
    while (drop < blocks.size()) {
      const int64_t crcs = static_cast<int64_t>(blocks.size() - drop) * kCrcsPerBlock;
      const bool too_many = max_area_crcs_ > 0 && crcs > max_area_crcs_;
      const bool too_old = age_limit_ > 0 &&
                           static_cast<int64_t>(blocks[drop].Date) <=
                               static_cast<int64_t>(today_) - age_limit_;
      if (!too_many && !too_old) break;
      ++drop;
    }
    if (drop > 0) {
      for (size_t b = 0; b < drop; ++b)
        for (int32_t i = 0; i < blocks[b].Count; ++i) area.Index.Remove(blocks[b].Crcs[i]);
      blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(drop));
      removed = true;
    }
  }
  removed |= std::erase_if(areas_, [](const DupeArea& a) { return a.Blocks.empty(); }) > 0;
  return removed;
}

int32_t DupeStore::MemCalc(uint8_t kind) const {
  int64_t blocks = 0;
  int64_t crcs = 0;
  for (const DupeArea& area : areas_) {
    blocks += static_cast<int64_t>(area.Blocks.size());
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

void DupeStore::SetAgeLimit(int32_t days) {
  if (days < 0) return;
  age_limit_ = (days == 0 || days > kDefaultAgeLimit) ? kDefaultAgeLimit : days;
}

void DupeStore::SetMaxAreaMsgs(int32_t n) {
  if (n < 1 || n > kDefaultMaxAreaCrcs) {
    max_area_crcs_ = kDefaultMaxAreaCrcs;
  } else {
    max_area_crcs_ = n < kCrcsPerBlock ? kCrcsPerBlock : n;
  }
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
    for (const DupeBlock& block : area.Blocks)
      for (int32_t i = 0; i < block.Count; ++i) area.Index.Add(block.Crcs[i]);
  }
}

}  // namespace txrcrc
