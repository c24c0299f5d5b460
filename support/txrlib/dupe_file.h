#pragma once
// Encoding and decoding of the duplicate-check file "txrdupe.txr": whole in
// memory, or streamed from a DupeFileSource in chunks of bounded size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/txrlib/dupe_file_source.h"
#include "support/txrlib/dupe_store.h"

namespace txrcrc {

class DupeFileWriter;

constexpr size_t kDupeFrameBytes = 14;
constexpr size_t kDupeAreaRecordBytes = 12;
constexpr size_t kDupeBlockBytes = 8 + 4 * kCrcsPerBlock;

enum class DupeFileResult {
  kComplete,      // header, areas, end record and trailer all present
  kBadSignature,  // no "TXRDUPEREC" header: nothing was taken
  kDamaged,       // a record no writer produces; the areas before it are kept
  kIncomplete,    // the file ends early or has no trailer; complete areas kept
};

struct DupeFileContents {
  DupeFileResult Result = DupeFileResult::kComplete;
  std::vector<DupeArea> Areas;  // in file order
};

// What a scan of the file finds, in file order.
class DupeFileVisitor {
 public:
  virtual ~DupeFileVisitor() = default;
  // An area record other than the end record; its blocks follow.
  virtual void Area(int32_t area_crc, int32_t hit_count, int32_t block_count) = 0;
  // A block (Count within 0..15) and where it starts in the file.
  virtual void Block(const DupeBlock& block, int64_t at) = 0;
  // The area's blocks were all there. An area cut short or damaged gets
  // no AreaDone: the scan ends with it.
  virtual void AreaDone() = 0;
};

// The header and trailer of the file.
std::vector<uint8_t> DupeFileFrame();
// Reads the file from its start in chunks, telling the visitor what it holds.
DupeFileResult ScanDupeFile(const DupeFileSource& file, DupeFileVisitor& visitor);
// Reads `count` blocks from `at` on in chunks and hands them to `each`,
// oldest first, until it returns false. False when they cannot be read.
bool ReadDupeBlocks(const DupeFileSource& file, int64_t at, int32_t count,
                    const std::function<bool(const DupeBlock&)>& each);
// Which of `wanted` (sorted, each once) the `count` blocks from `at` on hold
// in a used place, in the order of `wanted`; the blocks are read as they
// lie, not decoded, since a lookup the filter lets through reads all of an
// area's blocks. Fewer are found when the blocks cannot be read.
std::vector<int32_t> DupeBlocksHolding(const DupeFileSource& file, int64_t at, int32_t count,
                                       const std::vector<int32_t>& wanted);
// The bytes of the file holding the areas (areas without blocks are left
// out: they would read back as the end record).
int64_t DupeFileBytes(const std::vector<DupeArea>& areas);
// Writes the file holding the areas; the blocks an area left on the disk
// (DupeArea::Disk) are copied from `disk`. 0, or an OS error code of the
// writer's sink or of reading `disk`.
int WriteDupeFile(const std::vector<DupeArea>& areas, const DupeFileSource* disk, DupeFileWriter& out);

// The whole file in memory, for areas that hold all their blocks there.
std::vector<uint8_t> EncodeDupeFile(const std::vector<DupeArea>& areas);
DupeFileContents DecodeDupeFile(const std::vector<uint8_t>& file);
DupeFileContents DecodeDupeFile(const DupeFileSource& file);

}  // namespace txrcrc
