#include "support/txrlib/dupe_snapshot.h"

#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "support/txrlib/content_hash.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_file_writer.h"

namespace txrcrc {

int DupeSnapshot::Prepare() {
  if (journal_) return 0;
  int rc = writer_.Open(file_name_);
  ContentHash hash;
  int64_t size = 0;
  if (rc == 0) {
    DupeFileWriter out([this, &hash, &size](const uint8_t* data, size_t bytes) {
      hash.Add(data, bytes);
      size += static_cast<int64_t>(bytes);
      return writer_.Write(std::string_view(reinterpret_cast<const char*>(data), bytes));
    });
    rc = WriteDupeFile(areas_, disk_.get(), out);
  }
  if (rc != 0) {
    writer_.Abandon();
    return rc;
  }
  index_ = IndexOfDupeFile(areas_, disk_.get(), filter_, filter_bits_);
  index_.StoreSize = size;
  index_.StoreHash = hash.Value();
  return 0;
}

int DupeSnapshot::Commit() {
  if (journal_) {
    if (abandoned_) return platform::kOsInvalidHandle;
    const int rc = AppendToJournal(DupeJournalName(file_name_), added_);
    committed_ = rc == 0;
    return rc;
  }
  const int rc = writer_.Commit();
  if (rc != 0) return rc;
  committed_ = true;
  // The file holds the journal now: a load through the index would not
  // look for the journal's checksums in it, so none without the journal.
  const std::string journal = DupeJournalName(file_name_);
  const bool journal_gone = platform::RemoveFile(journal) == 0 || !platform::PathExists(journal);
  // Without an index a load reads the file; a stale one it would not take.
  if (!journal_gone || !index_.Filter || WriteDupeIndex(DupeIndexName(file_name_), index_) != 0)
    platform::RemoveFile(DupeIndexName(file_name_));
  auto hold = std::make_unique<platform::FileLock>();
  if (hold->Acquire(file_name_, platform::LockKind::kExclusive, platform::LockWait::kTry) == 0)
    hold_ = std::move(hold);
  return 0;
}

}  // namespace txrcrc
