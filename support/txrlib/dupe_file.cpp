// "txrdupe.txr", little-endian throughout:
//
//   header   10  signature "TXRDUPEREC" (no length byte)
//             2  data level, 14
//             2  checksums per block, 15 (the record count of the other stores)
//   per area 12  AreaCrc, HitCount, BlockCount (LongInts)
//            then BlockCount blocks, oldest first, 68 bytes each:
//                Count, Date (DayNumber), 15 checksums (unused places 0)
//   end      12  zero bytes: an area record with BlockCount 0
//   trailer  14  the header again
//
// The trailer tells a complete file from one cut off while it was written.
#include "support/txrlib/dupe_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/byte_codec.h"
#include "platform/os_error.h"
#include "support/txrlib/dupe_file_writer.h"

namespace txrcrc {

namespace {

constexpr std::string_view kSignature = "TXRDUPEREC";
constexpr uint16_t kDataLevel = 14;
// Blocks read at once: about 64 KB.
constexpr size_t kChunkBlocks = 960;

// Reads the file front to back through a buffer of about 64 KB.
class ChunkReader {
 public:
  explicit ChunkReader(const DupeFileSource& file) : file_(file) {}

  int64_t Position() const { return at_ + static_cast<int64_t>(used_); }
  int64_t Remaining() const { return file_.Size() - Position(); }
  // The next `count` bytes (at most a chunk), or null when the file holds
  // fewer or cannot be read.
  bytes::Reader Take(size_t count) {
    const uint8_t* bytes = TakeBytes(count);
    return bytes ? bytes::Reader(bytes, count) : bytes::Reader(nullptr, 0);
  }
  const uint8_t* TakeBytes(size_t count) {
    if (static_cast<int64_t>(count) > Remaining()) return nullptr;
    if (used_ + count > buffer_.size()) {
      at_ += static_cast<int64_t>(used_);
      used_ = 0;
      const size_t want = static_cast<size_t>(
          std::min<int64_t>(Remaining(), static_cast<int64_t>(kChunkBlocks * kDupeBlockBytes)));
      buffer_.resize(want);
      if (!file_.ReadAt(at_, buffer_.data(), want)) {
        buffer_.clear();
        return nullptr;
      }
    }
    const uint8_t* bytes = buffer_.data() + used_;
    used_ += count;
    return bytes;
  }

 private:
  const DupeFileSource& file_;
  std::vector<uint8_t> buffer_;
  int64_t at_ = 0;   // where buffer_ starts in the file
  size_t used_ = 0;  // bytes of buffer_ taken
};

// Level and block size are not checked: the signature alone identifies the
// file, as it always has.
bool FrameSignatureMatches(ChunkReader& in) {
  bytes::Reader frame = in.Take(kDupeFrameBytes);
  return frame.size() == kDupeFrameBytes && frame.raw(kSignature.size()) == kSignature;
}

int32_t Long(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

DupeBlock ReadBlock(const uint8_t* at) {
  DupeBlock block;
  block.Count = Long(at);
  block.Date = Long(at + 4);
  for (int32_t i = 0; i < kCrcsPerBlock; ++i) block.Crcs[i] = Long(at + 8 + 4 * i);
  return block;
}

// Whether any four bytes at a multiple of four in the chunk are the
// checksum's: most chunks a lookup reads hold it nowhere, and a count over
// all their words, without a branch, takes several words a step.
bool HoldsWord(const uint8_t* chunk, size_t size, int32_t crc) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(crc) >> (8 * i));
  uint32_t wanted = 0;
  std::memcpy(&wanted, bytes, sizeof wanted);
  uint32_t found = 0;
  for (size_t at = 0; at + 4 <= size; at += 4) {
    uint32_t word = 0;
    std::memcpy(&word, chunk + at, sizeof word);
    found += word == wanted;
  }
  return found != 0;
}

// Collects the areas whole.
class Collector : public DupeFileVisitor {
 public:
  explicit Collector(std::vector<DupeArea>& areas) : areas_(areas) {}
  void Area(int32_t area_crc, int32_t hit_count, int32_t) override {
    area_ = DupeArea();
    area_.AreaCrc = area_crc;
    area_.HitCount = hit_count;
  }
  void Block(const DupeBlock& block, int64_t) override { area_.Blocks.push_back(block); }
  void AreaDone() override { areas_.push_back(std::move(area_)); }

 private:
  std::vector<DupeArea>& areas_;
  DupeArea area_;
};

}  // namespace

std::vector<uint8_t> DupeFileFrame() {
  bytes::Writer out(kDupeFrameBytes);
  out.raw(kSignature);
  out.u16(kDataLevel);
  out.u16(kCrcsPerBlock);
  return out.release();
}

DupeFileResult ScanDupeFile(const DupeFileSource& file, DupeFileVisitor& visitor) {
  ChunkReader in(file);
  if (!FrameSignatureMatches(in)) return DupeFileResult::kBadSignature;
  for (;;) {
    bytes::Reader record = in.Take(kDupeAreaRecordBytes);
    if (record.size() == 0) return DupeFileResult::kIncomplete;
    const int32_t area_crc = record.i32();
    const int32_t hit_count = record.i32();
    const int32_t block_count = record.i32();
    if (block_count == 0) break;  // the end record
    if (block_count < 0) return DupeFileResult::kDamaged;
    visitor.Area(area_crc, hit_count, block_count);
    // Blocks are taken one by one as the bytes are there, so a wild count
    // costs nothing before the file runs out.
    for (int32_t i = 0; i < block_count; ++i) {
      const int64_t at = in.Position();
      const uint8_t* bytes = in.TakeBytes(kDupeBlockBytes);
      if (!bytes) return DupeFileResult::kIncomplete;
      const DupeBlock block = ReadBlock(bytes);
      // A block holds 15 places; a larger count would make every search and
      // insert run past them.
      if (block.Count < 0 || block.Count > kCrcsPerBlock) return DupeFileResult::kDamaged;
      visitor.Block(block, at);
    }
    visitor.AreaDone();
  }
  return FrameSignatureMatches(in) ? DupeFileResult::kComplete : DupeFileResult::kIncomplete;
}

bool ReadDupeBlocks(const DupeFileSource& file, int64_t at, int32_t count,
                    const std::function<bool(const DupeBlock&)>& each) {
  std::vector<uint8_t> chunk;
  while (count > 0) {
    const auto n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(kChunkBlocks)));
    chunk.resize(n * kDupeBlockBytes);
    if (!file.ReadAt(at, chunk.data(), chunk.size())) return false;
    for (size_t i = 0; i < n; ++i)
      if (!each(ReadBlock(chunk.data() + i * kDupeBlockBytes))) return true;
    at += static_cast<int64_t>(chunk.size());
    count -= static_cast<int32_t>(n);
  }
  return true;
}

std::vector<int32_t> DupeBlocksHolding(const DupeFileSource& file, int64_t at, int32_t count,
                                       const std::vector<int32_t>& wanted) {
  std::vector<int32_t> found;
  if (wanted.empty() || count <= 0) return found;
  // Most checksums read are not wanted: a bit per low six bits of the
  // wanted ones turns nearly all of them away before any search.
  uint64_t low_bits = 0;
  for (const int32_t crc : wanted) low_bits |= uint64_t{1} << (static_cast<uint32_t>(crc) & 63);
  const size_t chunk_bytes = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(kChunkBlocks))) *
                             kDupeBlockBytes;
  const std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunk_bytes]);
  // A lookup stops at its first find; a list may be found more than once.
  while (count > 0 && !(wanted.size() == 1 && !found.empty())) {
    const auto n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(kChunkBlocks)));
    if (!file.ReadAt(at, chunk.get(), n * kDupeBlockBytes)) break;
    at += static_cast<int64_t>(n * kDupeBlockBytes);
    count -= static_cast<int32_t>(n);
    if (wanted.size() == 1 && !HoldsWord(chunk.get(), n * kDupeBlockBytes, wanted[0])) continue;
    for (const uint8_t* block = chunk.get(); block < chunk.get() + n * kDupeBlockBytes; block += kDupeBlockBytes) {
      const int32_t used = std::clamp(Long(block), 0, kCrcsPerBlock);
      if (wanted.size() == 1) {
        // The lookup: every place compared, without a branch per place.
        bool hit = false;
        for (int32_t i = 0; i < kCrcsPerBlock; ++i) hit |= (i < used) & (Long(block + 8 + 4 * i) == wanted[0]);
        if (hit) found.push_back(wanted[0]);
        continue;
      }
      for (int32_t i = 0; i < used; ++i) {
        const int32_t crc = Long(block + 8 + 4 * i);
        if ((low_bits >> (static_cast<uint32_t>(crc) & 63) & 1) != 0 &&
            std::binary_search(wanted.begin(), wanted.end(), crc))
          found.push_back(crc);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

int64_t DupeFileBytes(const std::vector<DupeArea>& areas) {
  int64_t size = 2 * kDupeFrameBytes + kDupeAreaRecordBytes;
  for (const DupeArea& area : areas) {
    const int64_t blocks = area.Disk.Count + static_cast<int64_t>(area.Blocks.size());
    if (blocks > 0) size += kDupeAreaRecordBytes + blocks * static_cast<int64_t>(kDupeBlockBytes);
  }
  return size;
}

int WriteDupeFile(const std::vector<DupeArea>& areas, const DupeFileSource* disk, DupeFileWriter& out) {
  out.Begin();
  std::vector<uint8_t> chunk;
  for (const DupeArea& area : areas) {
    const int32_t blocks = area.Disk.Count + static_cast<int32_t>(area.Blocks.size());
    // A record with no blocks would read back as the end record.
    if (blocks == 0) continue;
    out.Area(area.AreaCrc, area.HitCount, blocks);
    // The blocks on the disk are in the file's layout already.
    for (int64_t at = area.Disk.At, left = area.Disk.Count; left > 0;) {
      const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(kChunkBlocks));
      chunk.resize(static_cast<size_t>(n) * kDupeBlockBytes);
      if (!disk || !disk->ReadAt(at, chunk.data(), chunk.size())) return platform::kOsGeneralFailure;
      out.Raw(chunk.data(), chunk.size());
      at += static_cast<int64_t>(chunk.size());
      left -= n;
    }
    for (const DupeBlock& block : area.Blocks) out.Block(block);
  }
  return out.End();
}

std::vector<uint8_t> EncodeDupeFile(const std::vector<DupeArea>& areas) {
  std::vector<uint8_t> file;
  file.reserve(static_cast<size_t>(DupeFileBytes(areas)));
  DupeFileWriter out([&file](const uint8_t* data, size_t size) {
    file.insert(file.end(), data, data + size);
    return 0;
  });
  WriteDupeFile(areas, nullptr, out);
  return file;
}

DupeFileContents DecodeDupeFile(const DupeFileSource& file) {
  DupeFileContents contents;
  Collector collector(contents.Areas);
  contents.Result = ScanDupeFile(file, collector);
  return contents;
}

DupeFileContents DecodeDupeFile(const std::vector<uint8_t>& file) {
  return DecodeDupeFile(DupeFileSource(file));
}

}  // namespace txrcrc
