#pragma once
// A multiset of 32-bit checksums with constant-time lookup: how often each
// checksum is held. Open addressing with linear probing in one flat table of
// key and count, at most three quarters full, so a dupe store of a million
// checksums costs 11 to 22 bytes per checksum and no allocation per entry;
// the tables of a large store are the toss's busiest memory, and the smaller
// they are the more of them stays in the caches.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace txrcrc {

class CrcCountSet {
 public:
  bool Contains(int32_t crc) const;
  void Add(int32_t crc);
  // Takes one occurrence away; a checksum not held is left alone.
  void Remove(int32_t crc);
  void Clear();
  size_t Size() const { return used_; }

 private:
  struct Slot {
    int32_t Crc = 0;
    uint32_t Count = 0;  // 0: the slot is free
  };

  size_t Home(int32_t crc) const;
  // The slot holding crc, or the free slot where the probe ended.
  size_t Find(int32_t crc) const;
  void Grow();

  std::vector<Slot> slots_;  // size a power of two, or empty
  size_t used_ = 0;          // slots with a count
};

}  // namespace txrcrc
