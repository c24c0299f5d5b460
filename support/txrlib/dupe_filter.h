#pragma once
// A compact membership filter over (area, checksum) pairs: the checksums a
// dupe store leaves in its file are looked up here first, and only a pair
// the filter may hold is looked for in the file. It never misses a pair it
// was given; a pair it was not given passes at about 1% with the default
// 10 bits per pair. A blocked Bloom filter: each pair sets 8 bits within
// one 64-byte block, so a lookup touches one cache line.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace txrcrc {

class DupeFilter {
 public:
  static constexpr int kDefaultBitsPerPair = 10;

  // Empty and sized for `pairs` pairs at `bits_per_pair` (at least one
  // block, whatever is asked).
  void Reset(size_t pairs, int bits_per_pair);
  void Add(int32_t area_crc, int32_t crc);
  // False: never added. True: maybe added.
  bool MayContain(int32_t area_crc, int32_t crc) const;
  // The pairs it was sized for, and those added (each time counted).
  size_t Capacity() const { return capacity_; }
  size_t Pairs() const { return pairs_; }

  // Its bits as they lie in memory, for storing them.
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(blocks_.data()); }
  size_t Bytes() const { return blocks_.size() * sizeof(Block); }
  // Sized to take stored bits back through MutableData: false, and empty,
  // when `bytes` is not a whole number of blocks, at least one.
  bool Assign(size_t capacity, size_t pairs, size_t bytes);
  uint8_t* MutableData() { return reinterpret_cast<uint8_t*>(blocks_.data()); }

 private:
  struct Block {
    uint64_t Words[8];
  };

  std::vector<Block> blocks_;
  size_t capacity_ = 0;
  size_t pairs_ = 0;
};

}  // namespace txrcrc
