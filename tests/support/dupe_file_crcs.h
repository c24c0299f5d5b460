#pragma once
// What a duplicate-check file on the disk holds, for tests that look at what
// a toss saved there.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/txrlib/dupe_file.h"

namespace testfiles {

// Every checksum the file holds, area after area; none when it cannot be read.
inline std::vector<int32_t> StoredCrcs(const std::string& file) {
  std::vector<int32_t> crcs;
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes) != 0) return crcs;
  for (const txrcrc::DupeArea& area :
       txrcrc::DecodeDupeFile(std::vector<uint8_t>(bytes.begin(), bytes.end())).Areas)
    for (const txrcrc::DupeBlock& block : area.Blocks)
      crcs.insert(crcs.end(), block.Crcs.begin(), block.Crcs.begin() + block.Count);
  return crcs;
}

}  // namespace testfiles
