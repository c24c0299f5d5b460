#pragma once
// Encoding and decoding of the duplicate-check file "txrdupe.txr".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/txrlib/dupe_store.h"

namespace txrcrc {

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

std::vector<uint8_t> EncodeDupeFile(const std::vector<DupeArea>& areas);
DupeFileContents DecodeDupeFile(const std::vector<uint8_t>& file);

}  // namespace txrcrc
