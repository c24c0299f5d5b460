/*
 * Checks that the hash depends only on the bytes fed in, not on how they were cut into Add calls,
 * and that flipping any byte or dropping a tail changes the value.
 */
#include "support/txrlib/content_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace txrcrc {
namespace {

std::vector<uint8_t> SampleBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The i / 251 term keeps the bytes from repeating every 256 positions.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

uint64_t HashInPieces(const std::vector<uint8_t>& bytes, size_t piece) {
  ContentHash hash;
  for (size_t at = 0; at < bytes.size(); at += piece)
    hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  return hash.Value();
}

TEST(ContentHash, TheSameBytesGiveTheSameValueHoweverTheyAreCut) {
  const std::vector<uint8_t> bytes = SampleBytes(1000);
  const uint64_t whole = HashInPieces(bytes, bytes.size());
  // 1000 bytes are 31 whole stripes and 8 left over; the pieces of 1, 3, 31, 32, 33 and 500 bytes
  // meet the stripe boundaries in different ways.
  for (const size_t piece : {1, 3, 31, 32, 33, 500})
    EXPECT_EQ(HashInPieces(bytes, piece), whole) << piece;
}

TEST(ContentHash, AnyChangedByteOrLengthChangesTheValue) {
  const std::vector<uint8_t> bytes = SampleBytes(100);
  const uint64_t original = HashInPieces(bytes, bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> changed = bytes;
    // 100 bytes are three stripes and 4 leftover bytes, so the flips reach both the lanes and the
    // pending bytes.
    changed[i] ^= 0x01;
    EXPECT_NE(HashInPieces(changed, changed.size()), original) << i;
  }
  for (const size_t size : {0, 1, 31, 32, 64, 99}) {
    const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    // Each prefix is fed 7 bytes at a time and must differ from the whole.
    EXPECT_NE(HashInPieces(shorter, 7), original) << size;
  }
  // Zeros of two lengths differ too.
  EXPECT_NE(HashInPieces(std::vector<uint8_t>(64), 64), HashInPieces(std::vector<uint8_t>(96), 96));
}

}  // namespace
}  // namespace txrcrc
