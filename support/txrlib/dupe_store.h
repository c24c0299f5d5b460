#pragma once
// The duplicate-check store: per echomail area the checksums of the message
// keys seen, in blocks of 15 stamped with the day the block was opened.
// Loaded from a file, an area's older blocks stay in the file and only its
// newest block is read into memory, with the blocks added since; a compact
// filter over the checksums left in the file tells which lookups must read
// them. Loaded from the index, the filter stays in the index's file too,
// so a large store takes memory only for what its journal and the run add.
// Which file and its locks are the business of txrcrc.cpp; this class
// keeps, searches and trims the lists.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/txrlib/crc_count_set.h"
#include "support/txrlib/dupe_filter.h"
#include "support/txrlib/dupe_journal.h"
#include "support/txrlib/dupe_limits.h"

namespace txrcrc {

class DupeFileSource;
enum class DupeFileResult;
struct DupeIndex;

constexpr int32_t kCrcsPerBlock = 15;

struct DupeBlock {
  int32_t Count = 0;  // used places, 1..15
  int32_t Date = 0;   // DayNumber of the day the block was opened
  std::array<int32_t, kCrcsPerBlock> Crcs{};  // places beyond Count are 0
};

// An area's oldest blocks where they lie in the store's file, one after
// the other.
struct DupeDiskBlocks {
  int64_t At = 0;         // where the first starts
  int32_t Count = 0;      // how many
  int32_t FirstDate = 0;  // the Date of the first
  int64_t Crcs = 0;       // the checksums they hold
};

struct DupeArea {
  int32_t AreaCrc = 0;   // STRCRC of the area tag
  int32_t HitCount = 0;  // duplicates found; worn down as new blocks open
  DupeDiskBlocks Disk;   // the oldest blocks, left in the file
  std::vector<DupeBlock> Blocks;  // the newer ones, in memory, oldest first
  // The checksums of Blocks for the lookup, kept by DupeStore; not stored:
  // those the load put there (the newest block of the file, the journal),
  // sorted, which takes a third of the room of Index, and those recorded
  // since.
  std::vector<int32_t> Loaded;
  CrcCountSet Index;
  // Checksums the filter let through that Disk does not hold, so a key
  // looked up and then recorded reads the file once; not stored.
  CrcCountSet DiskMisses;
};

class DupeStore {
 public:
  explicit DupeStore(int32_t today) : limits_(today) {}

  int32_t Today() const { return limits_.Today(); }
  int32_t AgeLimit() const { return limits_.AgeLimit(); }
  int32_t MaxAreaCrcs() const { return limits_.MaxAreaCrcs(); }
  const std::vector<DupeArea>& Areas() const { return areas_; }
  bool Empty() const { return areas_.empty(); }
  // The file the areas left blocks in; null when all are in memory.
  const std::shared_ptr<const DupeFileSource>& File() const { return file_; }
  // The filter over the checksums of those blocks (null with no file); it
  // does not change once loaded, so a snapshot may share it.
  const std::shared_ptr<const DupeFilter>& Filter() const { return filter_; }
  int FilterBits() const { return filter_bits_; }

  // Records the key for the area; true when it was recorded before (a hit is
  // counted). Without `record` a new key is only looked up, so a caller can
  // record it once the message is safely stored. An empty tag or key gives
  // false and changes nothing. What is recorded is also kept for the
  // journal until TakeAdded. Hits are counted in memory only: the file
  // gets them only when this store writes it whole.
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

  void SetAgeLimit(int32_t days) { limits_.SetAgeLimit(days); }
  void SetMaxAreaMsgs(int32_t n) { limits_.SetMaxAreaMsgs(n); }
  // The filter's bits per checksum left in the file, for the next Load;
  // 0 makes it a single block that lets nearly every lookup through to the
  // file (tests of that path).
  void SetFilterBits(int bits_per_pair) { filter_bits_ = bits_per_pair; }

  // Loads the file, then replays the journal over it (Replay). An empty
  // store whose file lists its areas in order, each once, as every writer
  // does, leaves their older blocks in the file, which must stay as it is
  // while the store reads it; otherwise the file is read whole, as Adopt
  // takes it. The file's areas that are there whole are taken whatever the
  // result. An empty store takes `index` (its Filter set) instead of
  // reading the file: the caller has made sure it describes this very
  // file, and the journal then holds none of the file's checksums (an
  // index is written only so). Without one, `rebuilt`, when given, gets the
  // index of a file read in order and complete whose journal holds none of
  // its checksums, for the caller to store.
  DupeFileResult Load(std::shared_ptr<const DupeFileSource> file,
                      const std::vector<DupeJournalEntry>& journal, const DupeIndex* index = nullptr,
                      DupeIndex* rebuilt = nullptr);
  // Replaces the areas by those given (every block's Count within 0..15,
  // which the file reader guarantees; all blocks in memory). They are put
  // into AreaCrc order, since the lookup relies on it, and an area given
  // twice becomes one, so none of its checksums is overlooked. Their Index
  // is built here.
  void Adopt(std::vector<DupeArea> areas);
  // The areas as they stand, for writing the file (with File()): the blocks
  // in memory are copied, the Index is left empty.
  std::vector<DupeArea> Image() const;
  void Clear();

 private:
  std::vector<DupeArea>::iterator FindOrInsert(int32_t area_crc);
  void Append(DupeArea& area, int32_t crc, int32_t date);
  void RecordReplayed(const DupeJournalEntry& entry, bool on_disk);
  // Replays the journal's entries the file does not hold (in_file: PairOf,
  // sorted) into the areas, their checksums into Loaded.
  void ReplayLoaded(const std::vector<DupeJournalEntry>& journal, const std::vector<uint64_t>& in_file);
  // Whether the blocks the area left in the file hold the checksum.
  bool DiskHolds(DupeArea& area, int32_t crc);
  // Which of the journal's entries the blocks left in the file hold, as
  // pairs of area and checksum (PairOf), sorted.
  std::vector<uint64_t> JournalInFile(const std::vector<DupeJournalEntry>& journal) const;
  // The Date of the area's block i in the file.
  int32_t DiskDate(const DupeArea& area, int32_t i) const;
  void DropDiskBlocks(DupeArea& area, int32_t count);
  // Reads every block left in the file into memory.
  void ReadDiskBlocks();
  // Takes the loaded areas (their older blocks in `file`, their checksums
  // in `filter`) and replays the journal over them; what it holds is looked
  // for in the file only when `journal_may_hold_file`. How many of its
  // checksums the file held.
  size_t Settle(std::vector<DupeArea> areas, std::shared_ptr<const DupeFileSource> file,
                std::shared_ptr<const DupeFilter> filter, const std::vector<DupeJournalEntry>& journal,
                bool journal_may_hold_file);

  DupeLimits limits_;
  std::vector<DupeArea> areas_;  // sorted by AreaCrc, signed
  std::vector<DupeJournalEntry> added_;
  std::shared_ptr<const DupeFileSource> file_;
  std::shared_ptr<const DupeFilter> filter_;  // the checksums the areas left in file_
  int filter_bits_ = DupeFilter::kDefaultBitsPerPair;
  std::string key_;  // DupeCheck's key, kept for its buffer
};

}  // namespace txrcrc
