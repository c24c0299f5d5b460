#pragma once
// "Abschätzung Speicherbedarf": what the areas, the links and the
// duplicate-check store take in memory, as lines of the Info dialog.
#include <cstdint>
#include <string>
#include <vector>

class TProgramBase;

struct TDupeStoreFigures {
  int32_t bytes = 0;   // in use, 0 without the checksum dupe check
  int32_t checksums = 0;
  int32_t areas = 0;
};

// The figures of the duplicate-check file; the store is loaded only for
// the count and freed again.
TDupeStoreFigures MeasureDupeStore(const std::string& fileName);

// The dialog's lines, with empty lines between the blocks; the link block
// only when there is a link list. freeKb < 0 when unknown.
std::vector<std::string> MemoryEstimateLines(const TProgramBase& config, int64_t freeKb,
                                             const TDupeStoreFigures& dupes, bool crcDupeCheck);
