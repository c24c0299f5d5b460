#pragma once
// The journal beside the duplicate-check file: the checksums recorded since
// the file was last written whole, appended batch by batch, so a batch of a
// toss writes what it added rather than the whole store. Loading the store
// replays the journal; writing the store whole folds it in and removes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txrcrc {

struct DupeJournalEntry {
  int32_t AreaCrc = 0;  // STRCRC of the area tag
  int32_t Crc = 0;      // of the message key
  int32_t Date = 0;     // DayNumber of the day it was recorded
};

struct DupeJournalContents {
  bool SignatureMatches = true;  // false: nothing was taken
  std::vector<DupeJournalEntry> Entries;  // in the order they were recorded
};

// The journal's file name for the store's file: the extension becomes "txj".
std::string DupeJournalName(const std::string& store_file);
// The records of the entries, to go behind the journal's header.
std::vector<uint8_t> EncodeJournalEntries(const std::vector<DupeJournalEntry>& entries);
// The entries of a journal; a record cut short by a killed writer ends it.
DupeJournalContents DecodeDupeJournal(std::string_view file);
// The same read from the journal file in chunks, so only its entries are
// held; `bytes` gets the file's size (0: missing or empty, no entries).
DupeJournalContents ReadDupeJournal(const std::string& journal_file, int64_t& bytes);
// Appends the entries to the journal file, creating it with its header when
// it is missing or shorter than that, and first dropping a record a killed
// writer left cut short. 0 or an OS error code.
int AppendToJournal(const std::string& journal_file, const std::vector<DupeJournalEntry>& entries);

}  // namespace txrcrc
