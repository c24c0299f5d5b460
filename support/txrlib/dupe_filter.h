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
  void Clear() { blocks_.clear(); }
  void Add(int32_t area_crc, int32_t crc);
  // False: never added. True: maybe added.
  bool MayContain(int32_t area_crc, int32_t crc) const;
  size_t Bytes() const { return blocks_.size() * sizeof(Block); }

 private:
  struct Block {
    uint64_t Words[8];
  };

  std::vector<Block> blocks_;
};

}  // namespace txrcrc
