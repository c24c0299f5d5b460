#pragma once
// The duplicate-check store in memory: per echomail area the checksums of the
// message keys seen, in blocks of 15 stamped with the day the block was
// opened. Files and locks are the business of txrcrc.cpp; this class only
// keeps, searches and trims the lists.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/txrlib/crc_count_set.h"
#include "support/txrlib/dupe_journal.h"

namespace txrcrc {

constexpr int32_t kCrcsPerBlock = 15;
constexpr int32_t kDefaultAgeLimit = 1000;         // days
constexpr int32_t kDefaultMaxAreaCrcs = 1000000;  // checksums per area

struct DupeBlock {
  int32_t Count = 0;  // used places, 1..15
  int32_t Date = 0;   // DayNumber of the day the block was opened
  std::array<int32_t, kCrcsPerBlock> Crcs{};  // places beyond Count are 0
};

struct DupeArea {
  int32_t AreaCrc = 0;   // STRCRC of the area tag
  int32_t HitCount = 0;  // duplicates found; worn down as new blocks open
  std::vector<DupeBlock> Blocks;  // oldest first
  // The checksums of Blocks for the lookup, kept by DupeStore; not stored.
  CrcCountSet Index;
};

class DupeStore {
 public:
  explicit DupeStore(int32_t today) : today_(today) {}

  int32_t Today() const { return today_; }
  int32_t AgeLimit() const { return age_limit_; }
  int32_t MaxAreaCrcs() const { return max_area_crcs_; }
  const std::vector<DupeArea>& Areas() const { return areas_; }
  bool Empty() const { return areas_.empty(); }

  // Records the key for the area; true when it was recorded before (a hit is
  // counted). Without `record` a new key is only looked up, so a caller can
  // record it once the message is safely stored. An empty tag or key gives
  // false and changes nothing. What is recorded is also kept for the
  // journal until TakeAdded.
  bool DupeCheck(const std::string& area_tag, const std::string& part2, const std::string& part1,
                 bool record = true);
  // What was recorded since the last call (or ForgetAdded), oldest first.
  std::vector<DupeJournalEntry> TakeAdded() { return std::move(added_); }
  void ForgetAdded() { added_.clear(); }
  // Records a checksum the journal holds, as DupeCheck recorded it on its
  // day; one the area holds already is left alone, so a journal replayed
  // over a store that took it in changes nothing.
  void Replay(const DupeJournalEntry& entry);
  // Removes the area of this tag with all its blocks (and what waits for
  // the journal of it).
  void DeleteArea(const std::string& area_tag);
  // Applies the age and count limits; true when anything was removed.
  bool Crunch();
  // 0/1: bytes in use, 2: checksums, 3: areas, else 0.
  int32_t MemCalc(uint8_t kind) const;

  void SetAgeLimit(int32_t days);
  void SetMaxAreaMsgs(int32_t n);

  // Replaces the areas by those read from a file (every block's Count within
  // 0..15, which the file reader guarantees). They are put into AreaCrc
  // order, since the lookup relies on it, and an area given twice becomes
  // one, so none of its checksums is overlooked. Their Index is built here.
  void Adopt(std::vector<DupeArea> areas);
  void Clear() {
    areas_.clear();
    added_.clear();
  }

 private:
  std::vector<DupeArea>::iterator FindOrInsert(int32_t area_crc);
  void Append(DupeArea& area, int32_t crc, int32_t date);

  int32_t today_;
  int32_t age_limit_ = kDefaultAgeLimit;
  int32_t max_area_crcs_ = kDefaultMaxAreaCrcs;
  std::vector<DupeArea> areas_;  // sorted by AreaCrc, signed
  std::vector<DupeJournalEntry> added_;
};

}  // namespace txrcrc
