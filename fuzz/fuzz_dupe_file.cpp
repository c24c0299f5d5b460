// Fuzz target: a duplicate-check file "txrdupe.txr" of arbitrary bytes is
// decoded; what was taken from it must encode into a file that decodes
// complete to the same areas.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/txrlib/dupe_file.h"

namespace {

bool SameAreas(const std::vector<txrcrc::DupeArea>& a, const std::vector<txrcrc::DupeArea>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].AreaCrc != b[i].AreaCrc || a[i].HitCount != b[i].HitCount ||
        a[i].Blocks.size() != b[i].Blocks.size())
      return false;
    for (size_t k = 0; k < a[i].Blocks.size(); ++k)
      if (a[i].Blocks[k].Count != b[i].Blocks[k].Count || a[i].Blocks[k].Date != b[i].Blocks[k].Date ||
          a[i].Blocks[k].Crcs != b[i].Blocks[k].Crcs)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const txrcrc::DupeFileContents read = txrcrc::DecodeDupeFile(std::vector<uint8_t>(data, data + size));
  // Areas without blocks are not written: they read back as the end record.
  std::vector<txrcrc::DupeArea> kept;
  for (const txrcrc::DupeArea& area : read.Areas)
    if (!area.Blocks.empty()) kept.push_back(area);
  const txrcrc::DupeFileContents again = txrcrc::DecodeDupeFile(txrcrc::EncodeDupeFile(kept));
  if (again.Result != txrcrc::DupeFileResult::kComplete || !SameAreas(again.Areas, kept)) std::abort();
  return 0;
}
