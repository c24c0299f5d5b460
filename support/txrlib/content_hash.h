#pragma once
// A 64-bit hash of a stream of bytes, fed in pieces of any size: the same
// bytes give the same value however they were cut. Not for secrets; it
// tells whether a file is the one another file was made from, at about a
// third of an instruction per byte, so checking a store of millions of
// checksums costs little beside reading it.
#include <cstddef>
#include <cstdint>

namespace txrcrc {

class ContentHash {
 public:
  void Add(const uint8_t* data, size_t size);
  // The hash of everything added so far; more may be added after.
  uint64_t Value() const;

 private:
  static constexpr size_t kStripeBytes = 32;

  void Stripe(const uint8_t* data);

  uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0x0000000000000000ull,
                        0x61C8864E7A143579ull};
  uint8_t pending_[kStripeBytes] = {};
  size_t pendingBytes_ = 0;
  uint64_t total_ = 0;
};

}  // namespace txrcrc
