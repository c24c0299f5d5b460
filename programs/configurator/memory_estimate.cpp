/*
 * Turns area and link counts and the figures of the duplicate-check store into formatted lines of
 * a memory estimate. Each size is the item count times a per-item byte constant, plus the
 * collection object's size. That total is divided by 1024, one KB is added, and the result is
 * right-aligned to eight columns.
 */
#include "programs/configurator/memory_estimate.h"

#include <cstdio>

#include "shared/config/program_base.h"
#include "support/txrlib/txrcrc.h"

namespace {

// Bytes an area and a link take in the lists, as the estimate counts them.
constexpr int64_t kAreaBytes = 416 + 23;
constexpr int64_t kLinkBytes = 456;

std::string Width8(int64_t n) {
  char text[32];
  // Right-aligns the number in eight columns; wider numbers are printed whole.
  std::snprintf(text, sizeof text, "%8lld", static_cast<long long>(n));
  return text;
}

}  // namespace

TDupeStoreFigures MeasureDupeStore(const std::string& fileName) {
  // CRCINIT must come before the CRCMEMCALC queries and CRCDONE after them. Selectors 1, 2 and 3
  // fill bytes, checksums and areas, in the struct's field order.
  txrcrc::CRCINIT(fileName);
  TDupeStoreFigures figures{txrcrc::CRCMEMCALC(1), txrcrc::CRCMEMCALC(2), txrcrc::CRCMEMCALC(3)};
  txrcrc::CRCDONE();
  return figures;
}

std::vector<std::string> MemoryEstimateLines(const TProgramBase& config, int64_t freeKb,
                                             const TDupeStoreFigures& dupes, bool crcDupeCheck) {
  std::vector<std::string> lines;
  // Unknown free memory, passed as a negative number, shows as 0.
  lines.push_back("nutzbarer freier Speicher " + Width8(freeKb < 0 ? 0 : freeKb) + "  KB");
  lines.emplace_back();
  const int64_t areas = config.AreaList ? static_cast<int64_t>(config.AreaList->Items.size()) : 0;
  int64_t areaBytes = areas * kAreaBytes + static_cast<int64_t>(sizeof(TAreaCollection));
  // Each link of an area adds 4 bytes; for example, 10 areas with 3 links each give 10*439 + 120 +
  // sizeof(TAreaCollection).
  if (config.AreaList)
    for (const auto& area : config.AreaList->Items) areaBytes += 4 * static_cast<int64_t>(area->Links.size());
  lines.push_back("Anzahl Areas              " + Width8(areas));
  // Adding 1 rounds up even exact multiples, so 2048 bytes shows as 3 KB.
  lines.push_back("Speicherbedarf Areadaten  " + Width8(areaBytes / 1024 + 1) + "  KB");
  lines.emplace_back();
  if (config.LinkList) {
    const int64_t links = static_cast<int64_t>(config.LinkList->Items.size());
    lines.push_back("Anzahl Links              " + Width8(links));
    lines.push_back("Speicherbedarf Linkdaten  " +
                    Width8((links * kLinkBytes + static_cast<int64_t>(sizeof(TLinkCollection))) / 1024 + 1) +
                    "  KB");
    lines.emplace_back();
  }
  // Without the checksum dupe check 0 KB is reserved, while the two counts below are printed
  // either way.
  lines.push_back("für CRC-Check reserviert  " + (crcDupeCheck ? Width8(dupes.bytes / 1024 + 1) : Width8(0)) +
                  "  KB");
  lines.push_back("    CRC-Msgs gespeichert  " + Width8(dupes.checksums));
  lines.push_back("    CRC-Areas             " + Width8(dupes.areas));
  return lines;
}
