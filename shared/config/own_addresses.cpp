/*
 * Keeps the node's own addresses as a plain vector. Lookups go by 1-based position, membership by
 * equality, and appends reject duplicates and addresses without a zone. The loader replaces the
 * list from a line-based text file, taking from each line the first comma field that parses to an
 * address with a zone.
 */
#include "shared/config/own_addresses.h"

#include <algorithm>

#include "platform/file_system.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {
// Only this many lines of the file are examined; any lines after that are ignored without a
// report.
constexpr size_t MaxAkaLines = 32000;
}

bool GetAka(const TAkaList& akas, int N, TNodeAddr& Addr) {
  // Positions below 1 fall back to the first address, so N = 0 and N = 1 both give akas[0].
  if (N < 1) N = 1;
  if (static_cast<size_t>(N) > akas.size()) return false;
  Addr = akas[static_cast<size_t>(N - 1)];
  // Addr is written whenever N is in range, even when the result is false.
  return Addr.Zone > 0;
}

bool IsOwnAka(const TAkaList& akas, const TNodeAddr& Addr) {
  return std::find(akas.begin(), akas.end(), Addr) != akas.end();
}

bool AddAka(TAkaList& akas, const TNodeAddr& Addr) {
  // A zone of 0 marks an unusable address. GetAka and ReadAkaFile apply the same test.
  if (IsOwnAka(akas, Addr) || Addr.Zone == 0) return false;
  akas.push_back(Addr);
  return true;
}

int ReadAkaFile(const std::string& fileName, TAkaList& akas) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  // A missing file leaves akas untouched and still counts as success. A file that exists but
  // cannot be read returns the OS code before akas is cleared.
  if (!platform::PathExists(fileName)) return 0;
  std::string text;
  if (const int rc = platform::ReadWholeFile(fileName, text); rc != 0) return rc;
  akas.clear();
  const std::vector<std::string> lines = TextLines(text);
  for (size_t n = 0; n < lines.size() && n < MaxAkaLines; ++n) {
    const std::string line = WithoutComment(lines[n]);
    // Lines that are this short after the comment is removed are skipped without a report, e.g.
    // "1:2".
    if (line.size() <= 4) continue;
    TNodeAddr addr;
    // When there is no comma, find gives npos and substr takes the whole line.
    znstring::PARSEADDR(line.substr(0, line.find(',')), NullAddr, addr);
    // A line that parses without a zone is reported and skipped, so the list can come out shorter
    // than the file.
    if (addr.Zone > 0)
      akas.push_back(addr);
    else
      MessageProc(-1, "Fehler in TXRAKA.CFG Line: " + line, 4);
  }
  if (DebugMode) MessageProc(0, std::to_string(akas.size()) + " Akas eingelesen", 1);
  return 0;
}
