#include "support/txrlib/dupe_filter.h"

namespace txrcrc {

namespace {

uint64_t Mix(int32_t area_crc, int32_t crc) {
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(area_crc)) << 32) | static_cast<uint32_t>(crc);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Odd multipliers picking one bit in each word of a block.
constexpr uint32_t kSalts[8] = {0x47B6137Bu, 0x44974D91u, 0x8824AD5Bu, 0xA2B7289Du,
                                0x705495C7u, 0x2DF1424Bu, 0x9EFC4947u, 0x5C6BFB31u};

uint64_t BitOf(uint64_t h, int word) {
  return uint64_t{1} << ((static_cast<uint32_t>(h) * kSalts[word]) >> 26);
}

}  // namespace

void DupeFilter::Reset(size_t pairs, int bits_per_pair) {
  const size_t bits = pairs * static_cast<size_t>(bits_per_pair > 0 ? bits_per_pair : 0);
  const size_t count = bits / (8 * sizeof(Block)) + 1;
  blocks_.assign(count, Block{});
  capacity_ = pairs;
  pairs_ = 0;
}

bool DupeFilter::Assign(size_t capacity, size_t pairs, size_t bytes) {
  blocks_.clear();
  capacity_ = pairs_ = 0;
  if (bytes == 0 || bytes % sizeof(Block) != 0) return false;
  blocks_.resize(bytes / sizeof(Block));
  capacity_ = capacity;
  pairs_ = pairs;
  return true;
}

void DupeFilter::Add(int32_t area_crc, int32_t crc) {
  if (blocks_.empty()) return;
  ++pairs_;
  const uint64_t h = Mix(area_crc, crc);
  Block& block = blocks_[((h >> 32) * blocks_.size()) >> 32];
  for (int w = 0; w < 8; ++w) block.Words[w] |= BitOf(h, w);
}

bool DupeFilter::MayContain(int32_t area_crc, int32_t crc) const {
  if (blocks_.empty()) return false;
  const uint64_t h = Mix(area_crc, crc);
  const Block& block = blocks_[((h >> 32) * blocks_.size()) >> 32];
  for (int w = 0; w < 8; ++w)
    if ((block.Words[w] & BitOf(h, w)) == 0) return false;
  return true;
}

}  // namespace txrcrc
