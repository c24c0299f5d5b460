/*
 * Writes 10000 entries through AppendToJournal, keeps the bytes that produced, then writes each
 * case's bytes over the file and checks that ReadDupeJournal and DecodeDupeJournal agree on the
 * signature, the entry count and the entries themselves. Both must also match the leading entries
 * that were appended. At the end the file is removed, and the test checks that reading a missing
 * journal gives no entries.
 */
#include "support/txrlib/dupe_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace txrcrc {
namespace {

// Compares only the first `count` entries of each vector, field by field, and gives false when
// either vector holds fewer than that.
bool SameEntries(const std::vector<DupeJournalEntry>& a, const std::vector<DupeJournalEntry>& b, size_t count) {
  if (a.size() < count || b.size() < count) return false;
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count), b.begin(),
                    [](const DupeJournalEntry& x, const DupeJournalEntry& y) {
                      return x.AreaCrc == y.AreaCrc && x.Crc == y.Crc && x.Date == y.Date;
                    });
}

// Read from its file in chunks, a journal gives what it gives decoded whole:
// many chunks, a record cut short by a killed writer, a header cut short,
// none at all.
TEST(DupeJournal, ReadFromTheFileItIsWhatItIsDecodedWhole) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrdupe.txj";
  std::vector<DupeJournalEntry> entries;
  // 10000 records take 120000 bytes, more than one 49152-byte read chunk, so ReadDupeJournal
  // crosses two chunk boundaries. The fields vary with i, so a record read out of order would not
  // compare equal.
  for (int32_t i = 0; i < 10000; ++i) entries.push_back({i % 7, i * 31, 150000 + i % 3});
  ASSERT_EQ(AppendToJournal(path, entries), 0);
  std::string whole;
  ASSERT_EQ(platform::ReadWholeFile(path, whole), 0);
  const struct {
    const char* what;
    std::string bytes;
    size_t entries;
    bool signature;
  } cases[] = {
      {"whole", whole, 10000, true},
      {"its last record cut short", whole.substr(0, whole.size() - 5), 9999, true},
      {"the header only", whole.substr(0, 14), 0, true},
      {"the header cut short", whole.substr(0, 9), 0, false},
      {"another file", std::string(40, 'x'), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(platform::WriteWholeFile(path, c.bytes), 0);
    // Set to -1 so that a read which never sets `bytes` fails the size check.
    int64_t bytes = -1;
    const DupeJournalContents read = ReadDupeJournal(path, bytes);
    EXPECT_EQ(bytes, static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(read.SignatureMatches, c.signature);
    ASSERT_EQ(read.Entries.size(), c.entries);
    const DupeJournalContents decoded = DecodeDupeJournal(c.bytes);
    EXPECT_EQ(decoded.SignatureMatches, c.signature);
    ASSERT_EQ(decoded.Entries.size(), c.entries);
    EXPECT_TRUE(SameEntries(read.Entries, decoded.Entries, c.entries));
    EXPECT_TRUE(SameEntries(read.Entries, entries, c.entries));
  }
  platform::RemoveFile(path);
  // A missing file reads like an empty one: bytes 0, the signature counted as matching, no
  // entries.
  int64_t bytes = -1;
  const DupeJournalContents none = ReadDupeJournal(path, bytes);
  EXPECT_EQ(bytes, 0);
  EXPECT_TRUE(none.SignatureMatches);
  EXPECT_TRUE(none.Entries.empty());
}

}  // namespace
}  // namespace txrcrc
