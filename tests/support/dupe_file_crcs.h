#pragma once
// What a duplicate-check store on the disk holds, for tests that look at
// what a toss saved there: its file and the journal beside it.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_journal.h"
#include "support/znlib/strcrc.h"

namespace testfiles {

// Every checksum the file holds, area after area, then those of the journal
// the file does not hold yet, as loading the store takes them; none when
// the file cannot be read. With an area tag, only that area's (the toss
// keeps the second keys of its messages under another name).
inline std::vector<int32_t> StoredCrcs(const std::string& file, const std::string& areaTag = "") {
  std::vector<int32_t> crcs;
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes) != 0) return crcs;
  const auto wanted = [&](int32_t areaCrc) { return areaTag.empty() || areaCrc == znstring::STRCRC(areaTag); };
  std::set<std::pair<int32_t, int32_t>> held;  // area, checksum
  for (const txrcrc::DupeArea& area :
       txrcrc::DecodeDupeFile(std::vector<uint8_t>(bytes.begin(), bytes.end())).Areas)
    for (const txrcrc::DupeBlock& block : area.Blocks)
      for (int32_t i = 0; i < block.Count; ++i) {
        if (wanted(area.AreaCrc)) crcs.push_back(block.Crcs[i]);
        held.emplace(area.AreaCrc, block.Crcs[i]);
      }
  std::string journal;
  if (platform::ReadWholeFile(txrcrc::DupeJournalName(file), journal) != 0) return crcs;
  for (const txrcrc::DupeJournalEntry& e : txrcrc::DecodeDupeJournal(journal).Entries)
    if (held.emplace(e.AreaCrc, e.Crc).second && wanted(e.AreaCrc)) crcs.push_back(e.Crc);
  return crcs;
}

}  // namespace testfiles
