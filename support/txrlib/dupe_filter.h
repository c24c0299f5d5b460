#pragma once
// A compact membership filter over (area, checksum) pairs: the checksums a
// dupe store leaves in its file are looked up here first, and only a pair
// the filter may hold is looked for in the file. It never misses a pair it
// was given; a pair it was not given passes at about 1% with the default
// 10 bits per pair. A blocked Bloom filter: each pair sets 8 bits within
// one 64-byte block, so a lookup touches one cache line. Its bits lie in
// memory, or in the file they were stored in: then each lookup reads the
// one block it needs, so a large store's filter takes no memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/txrlib/dupe_file_source.h"

namespace txrcrc {

class DupeFilter {
 public:
  static constexpr int kDefaultBitsPerPair = 10;

  // Empty and sized for `pairs` pairs at `bits_per_pair` (at least one
  // block, whatever is asked).
  void Reset(size_t pairs, int bits_per_pair);
  // Only to bits in memory.
  void Add(int32_t area_crc, int32_t crc);
  // False: never added. True: maybe added (also when its bits in the file
  // cannot be read).
  bool MayContain(int32_t area_crc, int32_t crc) const;
  // The same for many pairs (PairOf) at once, in their order: bits in the
  // file are read in order, each block once.
  std::vector<bool> MayContainEach(const std::vector<uint64_t>& pairs) const;
  // The pairs it was sized for, and those added (each time counted).
  size_t Capacity() const { return capacity_; }
  size_t Pairs() const { return pairs_; }

  size_t Bytes() const { return block_count_ * sizeof(Block); }
  // Copies `count` bytes of its bits from `offset` on, as they lie in
  // memory (for storing them); false when its file cannot be read there.
  bool CopyBits(size_t offset, uint8_t* out, size_t count) const;
  // Sets in `bits`, a copy of the bits of a filter of `bytes` bytes from
  // `offset` on (whole blocks), the bits a pair (its Hash) sets that fall
  // into it.
  static void AddToCopy(uint64_t hash, size_t bytes, size_t offset, uint8_t* bits, size_t count);
  // Where the block a pair (its Hash) sets bits in starts, in a filter of
  // `bytes` bytes.
  static size_t OffsetOf(uint64_t hash, size_t bytes);
  // What a pair's bits are made of; sorted, hashes are in the order of the
  // blocks they set bits in.
  static uint64_t Hash(int32_t area_crc, int32_t crc);
  // Sized to take stored bits back through MutableData: false, and empty,
  // when `bytes` is not a whole number of blocks, at least one.
  bool Assign(size_t capacity, size_t pairs, size_t bytes);
  uint8_t* MutableData() { return reinterpret_cast<uint8_t*>(blocks_.data()); }
  // Takes the `bytes` stored bits that lie in `file` from `at` on, left
  // there and read as needed; false, and empty, as with Assign or when the
  // file is shorter.
  bool AssignFile(std::shared_ptr<const DupeFileSource> file, int64_t at, size_t capacity, size_t pairs,
                  size_t bytes);

 private:
  struct Block {
    uint64_t Words[8];
  };

  size_t BlockOf(uint64_t hash) const { return static_cast<size_t>(((hash >> 32) * block_count_) >> 32); }
  static bool Holds(const Block& block, uint64_t hash);
  // Reads block i from the file; false when it cannot.
  bool ReadBlock(size_t i, Block& block) const;

  std::vector<Block> blocks_;  // the bits in memory; empty when in file_
  std::shared_ptr<const DupeFileSource> file_;
  int64_t file_at_ = 0;
  size_t block_count_ = 0;
  size_t capacity_ = 0;
  size_t pairs_ = 0;
};

}  // namespace txrcrc
