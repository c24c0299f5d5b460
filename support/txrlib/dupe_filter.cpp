/*
 * A blocked Bloom filter over pairs of area checksum and checksum. Each pair is mixed into one
 * 64-bit hash. The hash picks one block of eight words, and within that block one bit per word is
 * set by Add and tested by lookups. The blocks are held in memory after Reset or Assign, or stay
 * in a file after AssignFile and are read at offsets on each lookup. A block that cannot be read
 * answers maybe, so a read error never makes a held pair look absent.
 */
#include "support/txrlib/dupe_filter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace txrcrc {

namespace {

// Odd multipliers picking one bit in each word of a block.
constexpr uint32_t kSalts[8] = {0x47B6137Bu, 0x44974D91u, 0x8824AD5Bu, 0xA2B7289Du,
                                0x705495C7u, 0x2DF1424Bu, 0x9EFC4947u, 0x5C6BFB31u};

// Multiplying the low 32 bits of the hash by the word's salt and keeping the top six bits of the
// product gives a bit index in 0..63.
uint64_t BitOf(uint64_t h, int word) {
  return uint64_t{1} << ((static_cast<uint32_t>(h) * kSalts[word]) >> 26);
}

// Blocks read at once when many lookups read the file in order.
constexpr size_t kBlocksPerRead = 1024;

}  // namespace

// The area checksum fills the high half and the checksum the low half, then xor-shifts and
// multiplies mix the two halves into each other.
uint64_t DupeFilter::Hash(int32_t area_crc, int32_t crc) {
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(area_crc)) << 32) | static_cast<uint32_t>(crc);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

bool DupeFilter::Holds(const Block& block, uint64_t hash) {
  for (int w = 0; w < 8; ++w)
    if ((block.Words[w] & BitOf(hash, w)) == 0) return false;
  return true;
}

void DupeFilter::Reset(size_t pairs, int bits_per_pair) {
  // A negative bits_per_pair counts as zero, and the + 1 keeps one block even then; e.g. 1000
  // pairs at 10 bits are 10000 bits, which with 512-bit blocks makes 19 + 1 = 20 blocks.
  const size_t bits = pairs * static_cast<size_t>(bits_per_pair > 0 ? bits_per_pair : 0);
  block_count_ = bits / (8 * sizeof(Block)) + 1;
  blocks_.assign(block_count_, Block{});
  file_.reset();
  capacity_ = pairs;
  pairs_ = 0;
}

bool DupeFilter::Assign(size_t capacity, size_t pairs, size_t bytes) {
  // Everything is cleared first, so a failed call leaves no blocks and every lookup answers no;
  // the capacity and pair count are taken as given, not counted.
  blocks_.clear();
  file_.reset();
  block_count_ = capacity_ = pairs_ = 0;
  if (bytes == 0 || bytes % sizeof(Block) != 0) return false;
  blocks_.resize(bytes / sizeof(Block));
  block_count_ = blocks_.size();
  capacity_ = capacity;
  pairs_ = pairs;
  return true;
}

bool DupeFilter::AssignFile(std::shared_ptr<const DupeFileSource> file, int64_t at, size_t capacity, size_t pairs,
                            size_t bytes) {
  Assign(0, 0, 0);
  // Size() - at is compared instead of at + bytes, so no sum can overflow.
  if (!file || bytes == 0 || bytes % sizeof(Block) != 0 || at < 0 ||
      static_cast<int64_t>(bytes) > file->Size() - at)
    return false;
  file_ = std::move(file);
  file_at_ = at;
  block_count_ = bytes / sizeof(Block);
  capacity_ = capacity;
  pairs_ = pairs;
  return true;
}

bool DupeFilter::ReadBlock(size_t i, Block& block) const {
  uint8_t bytes[sizeof(Block)];
  if (!file_->ReadAt(file_at_ + static_cast<int64_t>(i * sizeof(Block)), bytes, sizeof bytes)) return false;
  std::memcpy(&block, bytes, sizeof block);
  return true;
}

void DupeFilter::Add(int32_t area_crc, int32_t crc) {
  // A file-backed or empty filter has no blocks in memory, and Add leaves both it and its pair
  // count alone.
  if (blocks_.empty()) return;
  ++pairs_;
  const uint64_t h = Hash(area_crc, crc);
  Block& block = blocks_[BlockOf(h)];
  for (int w = 0; w < 8; ++w) block.Words[w] |= BitOf(h, w);
}

bool DupeFilter::MayContain(int32_t area_crc, int32_t crc) const {
  if (block_count_ == 0) return false;
  const uint64_t h = Hash(area_crc, crc);
  if (!file_) return Holds(blocks_[BlockOf(h)], h);
  Block block;
  return !ReadBlock(BlockOf(h), block) || Holds(block, h);
}

std::vector<bool> DupeFilter::MayContainEach(const std::vector<uint64_t>& pairs) const {
  std::vector<bool> maybe(pairs.size(), false);
  if (block_count_ == 0) return maybe;
  std::vector<uint64_t> hashes(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i)
    hashes[i] = Hash(static_cast<int32_t>(pairs[i] >> 32), static_cast<int32_t>(pairs[i]));
  if (!file_) {
    for (size_t i = 0; i < pairs.size(); ++i) maybe[i] = Holds(blocks_[BlockOf(hashes[i])], hashes[i]);
    return maybe;
  }
  std::vector<size_t> order(pairs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Lookups go in hash order, and a new read of up to 1024 blocks starts only when a block lies
  // past the window read last.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hashes[a] < hashes[b]; });
  std::vector<Block> read;
  size_t first = 0;  // the block read[0] is
  bool readable = false;
  for (const size_t i : order) {
    const size_t b = BlockOf(hashes[i]);
    if (read.empty() || b >= first + read.size()) {
      first = b;
      // The window stops at the last block: block 9990 of 10000 reads ten.
      read.resize(std::min(kBlocksPerRead, block_count_ - b));
      readable = file_->ReadAt(file_at_ + static_cast<int64_t>(b * sizeof(Block)),
                               reinterpret_cast<uint8_t*>(read.data()), read.size() * sizeof(Block));
    }
    maybe[i] = !readable || Holds(read[b - first], hashes[i]);
  }
  return maybe;
}

bool DupeFilter::CopyBits(size_t offset, uint8_t* out, size_t count) const {
  // offset is checked first, so count is compared with what remains and offset + count is never
  // formed.
  if (offset > Bytes() || count > Bytes() - offset) return false;
  if (!file_) {
    if (count > 0) std::memcpy(out, reinterpret_cast<const uint8_t*>(blocks_.data()) + offset, count);
    return true;
  }
  return file_->ReadAt(file_at_ + static_cast<int64_t>(offset), out, count);
}

size_t DupeFilter::OffsetOf(uint64_t hash, size_t bytes) {
  const size_t blocks = bytes / sizeof(Block);
  // Scales the high half of the hash to the block count without a division: with 100 blocks, a
  // high half of 0x80000000 gives block 50.
  return static_cast<size_t>(((hash >> 32) * blocks) >> 32) * sizeof(Block);
}

void DupeFilter::AddToCopy(uint64_t hash, size_t bytes, size_t offset, uint8_t* bits, size_t count) {
  const size_t at = OffsetOf(hash, bytes);
  // A hash whose block lies outside the copied window offset..offset + count is skipped.
  if (at < offset || at + sizeof(Block) > offset + count) return;
  Block block;
  // memcpy in and out, since the copied bytes need not be aligned for a Block.
  std::memcpy(&block, bits + (at - offset), sizeof block);
  for (int w = 0; w < 8; ++w) block.Words[w] |= BitOf(hash, w);
  std::memcpy(bits + (at - offset), &block, sizeof block);
}

}  // namespace txrcrc
