// "txrdupe.txi", little-endian but for the filter's bits:
//
//   header   10  signature "TXRDUPEIDX"
//             2  level, 1; a new one whenever the filter hashes otherwise
//             8  the number 0x0102030405060708 as the writer's memory holds
//                it: the filter's bits are stored as they lie there
//             8  size of the store's file, 8 its ContentHash
//             4  area count
//   per area 92  AreaCrc, HitCount, Disk.Count, Disk.FirstDate (LongInts),
//                Disk.At, Disk.Crcs (8 bytes each), the newest block as the
//                store's file holds it (68 bytes)
//   filter   24  pairs it was sized for, pairs added, bytes of bits
//                then the bits
//   trailer   8  ContentHash of everything before
#include "support/txrlib/dupe_index.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "support/txrlib/content_hash.h"
#include "support/txrlib/dupe_file.h"
#include "support/znlib/filenames.h"

namespace txrcrc {

namespace {

constexpr std::string_view kSignature = "TXRDUPEIDX";
constexpr uint16_t kLevel = 1;
constexpr uint64_t kByteOrder = 0x0102030405060708ull;
constexpr size_t kHeaderBytes = 10 + 2 + 8 + 8 + 8 + 4;
constexpr size_t kAreaBytes = 4 * 4 + 2 * 8 + kDupeBlockBytes;
constexpr size_t kFilterHeaderBytes = 3 * 8;
constexpr size_t kTrailerBytes = 8;
constexpr size_t kHashChunkBytes = 64 * 1024;
// A filter built anew has room for a kFilterRoomShare-th more pairs than
// it is given, so the next few writes of the file add to a copy of it
// rather than reading every block on the disk again.
constexpr size_t kFilterRoomShare = 8;

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(const uint8_t*& in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  in += bytes;
  return value;
}

int32_t GetLong(const uint8_t*& in) { return static_cast<int32_t>(Get(in, 4)); }

void PutBlock(std::vector<uint8_t>& out, const DupeBlock& block) {
  Put(out, static_cast<uint32_t>(block.Count), 4);
  Put(out, static_cast<uint32_t>(block.Date), 4);
  for (const int32_t crc : block.Crcs) Put(out, static_cast<uint32_t>(crc), 4);
}

void AddBlock(DupeFilter& filter, int32_t area_crc, const DupeBlock& block) {
  const int32_t used = block.Count < 0 ? 0 : block.Count > kCrcsPerBlock ? kCrcsPerBlock : block.Count;
  for (int32_t i = 0; i < used; ++i) filter.Add(area_crc, block.Crcs[i]);
}

// Everything before the filter's bits.
std::vector<uint8_t> EncodeHead(const DupeIndex& index) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + index.Areas.size() * kAreaBytes + kFilterHeaderBytes);
  out.insert(out.end(), kSignature.begin(), kSignature.end());
  Put(out, kLevel, 2);
  uint8_t order[8];
  std::memcpy(order, &kByteOrder, sizeof order);
  out.insert(out.end(), order, order + sizeof order);
  Put(out, static_cast<uint64_t>(index.StoreSize), 8);
  Put(out, index.StoreHash, 8);
  Put(out, index.Areas.size(), 4);
  for (const DupeArea& area : index.Areas) {
    for (const int32_t value : {area.AreaCrc, area.HitCount, area.Disk.Count, area.Disk.FirstDate})
      Put(out, static_cast<uint32_t>(value), 4);
    Put(out, static_cast<uint64_t>(area.Disk.At), 8);
    Put(out, static_cast<uint64_t>(area.Disk.Crcs), 8);
    PutBlock(out, area.Blocks.empty() ? DupeBlock() : area.Blocks.back());
  }
  Put(out, index.Filter->Capacity(), 8);
  Put(out, index.Filter->Pairs() + index.Added.size(), 8);
  Put(out, index.Filter->Bytes(), 8);
  return out;
}

DupeArea DecodeArea(const uint8_t* in) {
  DupeArea area;
  area.AreaCrc = GetLong(in);
  area.HitCount = GetLong(in);
  area.Disk.Count = GetLong(in);
  area.Disk.FirstDate = GetLong(in);
  area.Disk.At = static_cast<int64_t>(Get(in, 8));
  area.Disk.Crcs = static_cast<int64_t>(Get(in, 8));
  DupeBlock block;
  block.Count = GetLong(in);
  block.Date = GetLong(in);
  for (int32_t& crc : block.Crcs) crc = GetLong(in);
  area.Blocks.push_back(block);
  return area;
}

// Reads exactly `count` bytes at `at` and adds them to the hash.
bool ReadHashed(const DupeFileSource& in, int64_t at, void* out, size_t count, ContentHash& hash) {
  if (!in.ReadAt(at, static_cast<uint8_t*>(out), count)) return false;
  hash.Add(static_cast<const uint8_t*>(out), count);
  return true;
}

// Adds `count` bytes at `at` to the hash, read in chunks.
bool HashRange(const DupeFileSource& in, int64_t at, int64_t count, ContentHash& hash) {
  std::vector<uint8_t> chunk;
  for (int64_t done = 0; done < count;) {
    chunk.resize(static_cast<size_t>(std::min<int64_t>(count - done, kHashChunkBytes)));
    if (!ReadHashed(in, at + done, chunk.data(), chunk.size(), hash)) return false;
    done += static_cast<int64_t>(chunk.size());
  }
  return true;
}

bool ReadIndex(const std::shared_ptr<const DupeFileSource>& source, DupeIndex& index) {
  const DupeFileSource& in = *source;
  const int64_t size = in.Size();
  ContentHash hash;
  std::vector<uint8_t> head(kHeaderBytes);
  if (size < static_cast<int64_t>(kHeaderBytes) || !ReadHashed(in, 0, head.data(), head.size(), hash)) return false;
  const uint8_t* at = head.data();
  if (std::string_view(reinterpret_cast<const char*>(at), kSignature.size()) != kSignature) return false;
  at += kSignature.size();
  if (Get(at, 2) != kLevel) return false;
  uint64_t order = 0;
  std::memcpy(&order, at, sizeof order);
  at += sizeof order;
  if (order != kByteOrder) return false;
  index.StoreSize = static_cast<int64_t>(Get(at, 8));
  index.StoreHash = Get(at, 8);
  const uint64_t areas = Get(at, 4);
  const int64_t filter_at = static_cast<int64_t>(kHeaderBytes + areas * kAreaBytes);
  if (filter_at + static_cast<int64_t>(kFilterHeaderBytes + kTrailerBytes) > size) return false;

  std::vector<uint8_t> rest(static_cast<size_t>(filter_at) - kHeaderBytes + kFilterHeaderBytes);
  if (!ReadHashed(in, kHeaderBytes, rest.data(), rest.size(), hash)) return false;
  index.Areas.reserve(areas);
  for (uint64_t a = 0; a < areas; ++a) {
    index.Areas.push_back(DecodeArea(rest.data() + a * kAreaBytes));
    const DupeArea& area = index.Areas.back();
    if (area.Blocks[0].Count < 0 || area.Blocks[0].Count > kCrcsPerBlock || area.Disk.Count < 0) return false;
  }
  at = rest.data() + areas * kAreaBytes;
  const uint64_t capacity = Get(at, 8);
  const uint64_t pairs = Get(at, 8);
  const uint64_t bytes = Get(at, 8);
  const int64_t bits_at = filter_at + static_cast<int64_t>(kFilterHeaderBytes);
  if (bytes > static_cast<uint64_t>(size) || bits_at + static_cast<int64_t>(bytes + kTrailerBytes) != size)
    return false;
  // The bits stay in the file, which no writer changes in place (a new
  // index is a new file): checked here, read at each lookup.
  auto filter = std::make_shared<DupeFilter>();
  if (!filter->AssignFile(source, bits_at, capacity, pairs, bytes) ||
      !HashRange(in, bits_at, static_cast<int64_t>(bytes), hash))
    return false;
  uint8_t trailer[kTrailerBytes];
  if (!in.ReadAt(bits_at + static_cast<int64_t>(bytes), trailer, sizeof trailer)) return false;
  const uint8_t* stored = trailer;
  if (Get(stored, 8) != hash.Value()) return false;
  index.Filter = std::move(filter);
  return true;
}

// Writes the filter's bits with the pairs of `added` (sorted hashes) set,
// in chunks, adding them to the hash.
int WriteFilterBits(platform::File& out, const DupeFilter& filter, const std::vector<uint64_t>& added,
                    ContentHash& hash) {
  std::vector<uint8_t> chunk;
  auto next = added.begin();
  const size_t bytes = filter.Bytes();
  for (size_t at = 0; at < bytes;) {
    chunk.resize(std::min<size_t>(bytes - at, kHashChunkBytes));
    if (!filter.CopyBits(at, chunk.data(), chunk.size())) return platform::kOsGeneralFailure;
    // Sorted hashes set bits in the order of the blocks.
    for (; next != added.end(); ++next) {
      if (DupeFilter::OffsetOf(*next, bytes) >= at + chunk.size()) break;
      DupeFilter::AddToCopy(*next, bytes, at, chunk.data(), chunk.size());
    }
    hash.Add(chunk.data(), chunk.size());
    if (const int rc = out.Write(chunk.data(), chunk.size()); rc != 0) return rc;
    at += chunk.size();
  }
  return 0;
}

}  // namespace

std::string DupeIndexName(const std::string& store_file) { return znstring::FORCEEXTENSION(store_file, "txi"); }

bool HashDupeFile(const DupeFileSource& file, int64_t& size, uint64_t& hash) {
  size = file.Size();
  ContentHash content;
  std::vector<uint8_t> chunk;
  for (int64_t at = 0; at < size;) {
    chunk.resize(static_cast<size_t>(std::min<int64_t>(size - at, kHashChunkBytes)));
    if (!file.ReadAt(at, chunk.data(), chunk.size())) return false;
    content.Add(chunk.data(), chunk.size());
    at += static_cast<int64_t>(chunk.size());
  }
  hash = content.Value();
  return true;
}

bool ReadDupeIndex(const std::string& path, DupeIndex& index) {
  index = DupeIndex();
  platform::File in;
  if (in.Open(path, platform::OpenMode::kRead) != 0) return false;
  if (ReadIndex(std::make_shared<DupeFileSource>(std::move(in)), index)) return true;
  index = DupeIndex();
  return false;
}

int WriteDupeIndex(const std::string& path, const DupeIndex& index) {
  if (!index.Filter) return platform::kOsInvalidParameter;
  platform::RemoveFile(path);
  // A new file, never one another program is writing: two writers at once
  // make two files, of which the one left at the name is whole.
  platform::File out;
  int rc = out.Open(path, platform::OpenMode::kCreateNew);
  if (rc != 0) return rc;
  ContentHash hash;
  std::vector<uint8_t> head = EncodeHead(index);
  hash.Add(head.data(), head.size());
  rc = out.Write(head.data(), head.size());
  if (rc == 0) rc = WriteFilterBits(out, *index.Filter, index.Added, hash);
  std::vector<uint8_t> trailer;
  Put(trailer, hash.Value(), 8);
  if (rc == 0) rc = out.Write(trailer.data(), trailer.size());
  if (rc == 0) rc = out.Close();
  if (rc != 0) {
    out.Close();
    platform::RemoveFile(path);
  }
  return rc;
}

DupeIndex IndexOfDupeFile(const std::vector<DupeArea>& areas, const DupeFileSource* disk,
                          const std::shared_ptr<const DupeFilter>& filter, int bits_per_pair) {
  DupeIndex index;
  // Laid out as WriteDupeFile lays the file out.
  int64_t at = static_cast<int64_t>(kDupeFrameBytes);
  size_t added = 0;
  size_t on_disk = 0;
  for (const DupeArea& area : areas) {
    const int32_t blocks = area.Disk.Count + static_cast<int32_t>(area.Blocks.size());
    if (blocks == 0) continue;
    // A store keeps each area's newest block in memory; one that did not
    // gets no index rather than a read here.
    if (area.Blocks.empty()) return DupeIndex();
    at += static_cast<int64_t>(kDupeAreaRecordBytes);
    DupeArea entry;
    entry.AreaCrc = area.AreaCrc;
    entry.HitCount = area.HitCount;
    entry.Blocks.push_back(area.Blocks.back());
    if (blocks > 1) {
      entry.Disk.At = at;
      entry.Disk.Count = blocks - 1;
      entry.Disk.FirstDate = area.Disk.Count > 0 ? area.Disk.FirstDate : area.Blocks.front().Date;
      entry.Disk.Crcs = area.Disk.Crcs;
      for (size_t b = 0; b + 1 < area.Blocks.size(); ++b) entry.Disk.Crcs += area.Blocks[b].Count;
    }
    added += static_cast<size_t>(entry.Disk.Crcs - area.Disk.Crcs);
    on_disk += static_cast<size_t>(entry.Disk.Crcs);
    at += blocks * static_cast<int64_t>(kDupeBlockBytes);
    index.Areas.push_back(std::move(entry));
  }

  if (on_disk == 0) return DupeIndex();
  if (filter && filter->Pairs() + added <= filter->Capacity()) {
    // The filter is shared, not copied: the blocks that go to the disk are
    // set in its bits as the index is written.
    index.Filter = filter;
    index.Added.reserve(added);
    for (const DupeArea& area : areas)
      for (size_t b = 0; b + 1 < area.Blocks.size(); ++b)
        for (int32_t i = 0; i < area.Blocks[b].Count && i < kCrcsPerBlock; ++i)
          index.Added.push_back(DupeFilter::Hash(area.AreaCrc, area.Blocks[b].Crcs[i]));
    std::sort(index.Added.begin(), index.Added.end());
    return index;
  }
  auto built = std::make_shared<DupeFilter>();
  built->Reset(on_disk + on_disk / kFilterRoomShare, bits_per_pair);
  for (const DupeArea& area : areas) {
    if (area.Disk.Count == 0) continue;
    const bool read = disk && ReadDupeBlocks(*disk, area.Disk.At, area.Disk.Count, [&](const DupeBlock& block) {
                        AddBlock(*built, area.AreaCrc, block);
                        return true;
                      });
    if (!read) return DupeIndex();
  }
  for (const DupeArea& area : areas)
    for (size_t b = 0; b + 1 < area.Blocks.size(); ++b) AddBlock(*built, area.AreaCrc, area.Blocks[b]);
  index.Filter = std::move(built);
  return index;
}

}  // namespace txrcrc
