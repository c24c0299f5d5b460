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

#include <string_view>

#include "platform/byte_codec.h"

namespace txrcrc {

namespace {

constexpr std::string_view kSignature = "TXRDUPEREC";
constexpr uint16_t kDataLevel = 14;
constexpr size_t kFrameSize = 14;
constexpr size_t kAreaRecordSize = 12;
constexpr size_t kBlockSize = 8 + 4 * kCrcsPerBlock;

void WriteFrame(bytes::Writer& out) {
  out.raw(kSignature);
  out.u16(kDataLevel);
  out.u16(kCrcsPerBlock);
}

// Level and block size are not checked: the signature alone identifies the
// file, as it always has.
bool FrameSignatureMatches(bytes::Reader& in) {
  if (in.remaining() < kFrameSize) return false;
  const bool match = in.raw(kSignature.size()) == kSignature;
  in.skip(kFrameSize - kSignature.size());
  return match;
}

}  // namespace

std::vector<uint8_t> EncodeDupeFile(const std::vector<DupeArea>& areas) {
  // Sized once: the file is encoded at every batch of a toss.
  size_t size = 2 * kFrameSize + kAreaRecordSize;
  for (const DupeArea& area : areas)
    if (!area.Blocks.empty()) size += kAreaRecordSize + area.Blocks.size() * kBlockSize;
  bytes::Writer out(size);
  WriteFrame(out);
  size_t at = out.size();
  out.zeros(size - 2 * kFrameSize - kAreaRecordSize);
  const auto put = [&](int32_t v) { out.patch_u32(at, static_cast<uint32_t>(v)); at += 4; };
  for (const DupeArea& area : areas) {
    // A record with no blocks would read back as the end record.
    if (area.Blocks.empty()) continue;
    put(area.AreaCrc);
    put(area.HitCount);
    put(static_cast<int32_t>(area.Blocks.size()));
    for (const DupeBlock& block : area.Blocks) {
      put(block.Count);
      put(block.Date);
      for (int32_t crc : block.Crcs) put(crc);
    }
  }
  out.zeros(kAreaRecordSize);
  WriteFrame(out);
  return out.release();
}

DupeFileContents DecodeDupeFile(const std::vector<uint8_t>& file) {
  DupeFileContents contents;
  bytes::Reader in(file);
  if (!FrameSignatureMatches(in)) {
    contents.Result = DupeFileResult::kBadSignature;
    return contents;
  }
  for (;;) {
    if (in.remaining() < kAreaRecordSize) {
      contents.Result = DupeFileResult::kIncomplete;
      return contents;
    }
    DupeArea area;
    area.AreaCrc = in.i32();
    area.HitCount = in.i32();
    const int32_t block_count = in.i32();
    if (block_count == 0) break;  // the end record
    if (block_count < 0) {
      contents.Result = DupeFileResult::kDamaged;
      return contents;
    }
    // Blocks are taken one by one as the bytes are there, so a wild count
    // costs nothing before the file runs out.
    for (int32_t i = 0; i < block_count; ++i) {
      if (in.remaining() < kBlockSize) {
        contents.Result = DupeFileResult::kIncomplete;
        return contents;
      }
      DupeBlock block;
      block.Count = in.i32();
      block.Date = in.i32();
      for (int32_t& crc : block.Crcs) crc = in.i32();
      // A block holds 15 places; a larger count would make every search and
      // insert run past them.
      if (block.Count < 0 || block.Count > kCrcsPerBlock) {
        contents.Result = DupeFileResult::kDamaged;
        return contents;
      }
      area.Blocks.push_back(block);
    }
    contents.Areas.push_back(std::move(area));
  }
  if (!FrameSignatureMatches(in)) contents.Result = DupeFileResult::kIncomplete;
  return contents;
}

}  // namespace txrcrc
