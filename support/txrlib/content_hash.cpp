/*
 * Hashes bytes by mixing each 32-byte stripe into four 64-bit lanes, eight bytes per lane, and
 * keeps up to 31 leftover bytes in pending_ until more arrive. Value folds the total length, the
 * lanes and the leftover bytes into one word without changing any state.
 */
#include "support/txrlib/content_hash.h"

#include <bit>
#include <cstring>

namespace txrcrc {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

// bits must lie in 1 to 63; the callers pass 31, 27 and 11.
uint64_t Rotate(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Eight bytes, the first the lowest, whatever the machine's byte order.
uint64_t Word(const uint8_t* at) {
  uint64_t v = 0;
  // memcpy reads the word without any alignment demand, and the swap on big-endian hosts gives
  // every machine the same value.
  std::memcpy(&v, at, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

uint64_t Round(uint64_t lane, uint64_t word) { return Rotate(lane + word * kPrime2, 31) * kPrime1; }

uint64_t Avalanche(uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

void ContentHash::Stripe(const uint8_t* data) {
  for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Word(data + 8 * i));
}

void ContentHash::Add(const uint8_t* data, size_t size) {
  total_ += size;
  // A partial stripe is filled first; if the new bytes still do not complete it, they are kept and
  // Add stops, so pending_ never holds a whole stripe.
  if (pendingBytes_ > 0) {
    const size_t take = size < kStripeBytes - pendingBytes_ ? size : kStripeBytes - pendingBytes_;
    std::memcpy(pending_ + pendingBytes_, data, take);
    pendingBytes_ += take;
    data += take;
    size -= take;
    if (pendingBytes_ < kStripeBytes) return;
    Stripe(pending_);
    pendingBytes_ = 0;
  }
  // Whole stripes then go straight from the input, and the rest, under 32 bytes, waits in
  // pending_. With pieces of 31 and 2 bytes, the second call completes the stripe with one byte
  // and keeps the other.
  for (; size >= kStripeBytes; data += kStripeBytes, size -= kStripeBytes) Stripe(data);
  std::memcpy(pending_, data, size);
  pendingBytes_ = size;
}

uint64_t ContentHash::Value() const {
  // Seeding with total_ makes all-zero inputs of different lengths give different values.
  uint64_t h = total_ * kPrime1;
  for (const uint64_t lane : lanes_) h = Rotate(h ^ Round(0, lane), 27) * kPrime1 + kPrime3;
  // The bytes short of a stripe, each with its place.
  for (size_t i = 0; i < pendingBytes_; ++i) h = Rotate(h ^ (pending_[i] * kPrime3 + i), 11) * kPrime1;
  return Avalanche(h);
}

}  // namespace txrcrc
