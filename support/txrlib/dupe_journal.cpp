// The journal, little-endian throughout:
//
//   header   10  signature "TXRDUPEJNL" (no length byte)
//             2  data level, 1
//             2  record size, 12
//   records  12  AreaCrc, Crc, Date (LongInts), oldest first
#include "support/txrlib/dupe_journal.h"

#include <algorithm>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/os_error.h"
#include "support/znlib/filenames.h"

namespace txrcrc {

namespace {

constexpr std::string_view kSignature = "TXRDUPEJNL";
constexpr uint16_t kDataLevel = 1;
// The 10 signature bytes plus the two u16 fields.
constexpr size_t kHeaderSize = 14;
constexpr size_t kRecordSize = 12;

std::vector<uint8_t> Header() {
  bytes::Writer out(kHeaderSize);
  out.raw(kSignature);
  out.u16(kDataLevel);
  out.u16(kRecordSize);
  return out.release();
}

}  // namespace

std::string DupeJournalName(const std::string& store_file) {
  return znstring::FORCEEXTENSION(store_file, "txj");
}

std::vector<uint8_t> EncodeJournalEntries(const std::vector<DupeJournalEntry>& entries) {
  // Sized to the exact byte count: 12 bytes per entry, with no header.
  bytes::Writer out(entries.size() * kRecordSize);
  for (const DupeJournalEntry& e : entries) {
    out.i32(e.AreaCrc);
    out.i32(e.Crc);
    out.i32(e.Date);
  }
  return out.release();
}

namespace {

// Records behind the header, as many whole ones as `records` holds.
void DecodeRecords(std::string_view records, std::vector<DupeJournalEntry>& entries) {
  bytes::Reader in(records);
  // Trailing bytes shorter than a record are left unread; 20 bytes give one entry, and the last 8
  // are ignored.
  while (in.remaining() >= kRecordSize) {
    DupeJournalEntry e;
    e.AreaCrc = in.i32();
    e.Crc = in.i32();
    e.Date = in.i32();
    entries.push_back(e);
  }
}

bool SignatureMatches(std::string_view file) {
  // Needs the whole header to be present, but compares only the signature, so the data level and
  // record size are never checked.
  return file.size() >= kHeaderSize && file.substr(0, kSignature.size()) == kSignature;
}

}  // namespace

DupeJournalContents DecodeDupeJournal(std::string_view file) {
  DupeJournalContents contents;
  if (!SignatureMatches(file)) {
    contents.SignatureMatches = false;
    return contents;
  }
  // One slot for each whole record behind the header; (50 - 14) / 12 gives 3.
  contents.Entries.reserve((file.size() - kHeaderSize) / kRecordSize);
  DecodeRecords(file.substr(kHeaderSize), contents.Entries);
  return contents;
}

DupeJournalContents ReadDupeJournal(const std::string& journal_file, int64_t& bytes) {
  constexpr size_t kChunkRecords = 4096;
  DupeJournalContents contents;
  bytes = 0;
  platform::File in;
  // A file that cannot be opened leaves `bytes` at 0 and SignatureMatches true, just like an empty
  // file.
  if (in.Open(journal_file, platform::OpenMode::kRead) != platform::kOsOk) return contents;
  const int64_t size = in.Size();
  if (size <= 0) return contents;
  bytes = size;
  std::string chunk(kHeaderSize, '\0');
  size_t done = 0;
  // A short read (done below 14) fails SignatureMatches, while `bytes` still reports the file's
  // size.
  if (in.ReadAt(0, chunk.data(), chunk.size(), done) != platform::kOsOk || !SignatureMatches(chunk.substr(0, done))) {
    contents.SignatureMatches = false;
    return contents;
  }
  contents.Entries.reserve(static_cast<size_t>(size - static_cast<int64_t>(kHeaderSize)) / kRecordSize);
  for (int64_t at = kHeaderSize; at < size;) {
    // Reads at most 4096 records (49152 bytes) at a time, or whatever is left before the end.
    chunk.resize(std::min<size_t>(kChunkRecords * kRecordSize, static_cast<size_t>(size - at)));
    if (in.ReadAt(at, chunk.data(), chunk.size(), done) != platform::kOsOk || done == 0) break;
    // A record cut short by a killed writer ends the journal.
    DecodeRecords(std::string_view(chunk).substr(0, done), contents.Entries);
    // A read that is not whole records stops here, because advancing by `done` would misalign
    // every record after it.
    if (done % kRecordSize != 0) break;
    at += static_cast<int64_t>(done);
  }
  return contents;
}

int AppendToJournal(const std::string& journal_file, const std::vector<DupeJournalEntry>& entries) {
  platform::File file;
  int rc = file.Open(journal_file, platform::OpenMode::kOpenOrCreate);
  if (rc != platform::kOsOk) return rc;
  const int64_t size = file.Size();
  if (size < 0) return platform::kOsGeneralFailure;
  std::vector<uint8_t> data;
  int64_t at = size;
  // Shorter than the header, including a newly created empty file: the header is written again
  // from offset 0, followed by the records.
  if (size < static_cast<int64_t>(kHeaderSize)) {
    data = Header();
    at = 0;
  } else {
    // Drops a partial trailing record. For size 55, (55 - 14) % 12 = 5, so `at` becomes 50.
    at = size - (size - static_cast<int64_t>(kHeaderSize)) % static_cast<int64_t>(kRecordSize);
  }
  const std::vector<uint8_t> records = EncodeJournalEntries(entries);
  data.insert(data.end(), records.begin(), records.end());
  // Truncates only when the write position moved back, either to 0 for a short header or to cut a
  // partial record.
  if (at != size) rc = file.Truncate(at);
  if (rc == platform::kOsOk) rc = file.WriteAt(at, data.data(), data.size());
  const int close_rc = file.Close();
  // The file is always closed. An error from opening, truncating or writing wins over an error
  // from closing.
  return rc != platform::kOsOk ? rc : close_rc;
}

}  // namespace txrcrc
