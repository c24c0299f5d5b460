#include "support/txrlib/crc_count_set.h"

namespace txrcrc {

namespace {

constexpr size_t kFirstSize = 64;

}  // namespace

size_t CrcCountSet::Home(int32_t crc) const {
  // Checksums of similar keys differ in few bits: spread them first.
  uint32_t h = static_cast<uint32_t>(crc) * 0x9E3779B1u;
  h ^= h >> 16;
  return h & (slots_.size() - 1);
}

size_t CrcCountSet::Find(int32_t crc) const {
  size_t i = Home(crc);
  while (slots_[i].Count != 0 && slots_[i].Crc != crc) i = (i + 1) & (slots_.size() - 1);
  return i;
}

bool CrcCountSet::Contains(int32_t crc) const {
  return !slots_.empty() && slots_[Find(crc)].Count != 0;
}

void CrcCountSet::Add(int32_t crc) {
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  Slot& slot = slots_[Find(crc)];
  if (slot.Count == 0) {
    slot.Crc = crc;
    ++used_;
  }
  ++slot.Count;
}

void CrcCountSet::Remove(int32_t crc) {
  if (slots_.empty()) return;
  size_t hole = Find(crc);
  if (slots_[hole].Count == 0) return;
  if (--slots_[hole].Count != 0) return;
  --used_;
  // Backward-shift deletion: move later entries of the probe run into the
  // hole when their home lies at or before it, so no lookup stops early.
  const size_t mask = slots_.size() - 1;
  for (size_t next = (hole + 1) & mask; slots_[next].Count != 0; next = (next + 1) & mask) {
    const size_t home = Home(slots_[next].Crc);
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      slots_[next].Count = 0;
      hole = next;
    }
  }
}

void CrcCountSet::Clear() {
  slots_.clear();
  used_ = 0;
}

void CrcCountSet::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{});
  for (const Slot& slot : old)
    if (slot.Count != 0) slots_[Find(slot.Crc)] = slot;
}

}  // namespace txrcrc
