#pragma once
// The duplicate-check store as it stood at one moment, put in place
// later: a toss takes one at the end of each batch and writes it only once
// the messages whose checksums it holds are on the disk, while the store
// goes on taking the checksums of the next batch. It shares nothing with
// the store but the old file, which it only reads, so it may be written on
// another thread. Either the whole file, which replaces the old one and
// makes the journal beside it needless, with the index beside it, or only
// the checksums recorded since the snapshot before, which go to the end of
// the journal.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/locks.h"
#include "support/txrlib/dupe_file_source.h"
#include "support/txrlib/dupe_filter.h"
#include "support/txrlib/dupe_index.h"
#include "support/txrlib/dupe_journal.h"
#include "support/txrlib/dupe_store.h"

namespace txrcrc {

class DupeSnapshot {
 public:
  // The whole file: the areas (DupeStore::Image), whose blocks left on the
  // disk are copied from `disk` as the file is written; `filter` holds
  // their checksums (DupeStore::Filter, null without a disk), from which
  // the index of the new file is made.
  DupeSnapshot(std::string file_name, std::vector<DupeArea> areas, std::shared_ptr<const DupeFileSource> disk,
               std::shared_ptr<const DupeFilter> filter, int filter_bits)
      : file_name_(std::move(file_name)),
        areas_(std::move(areas)),
        disk_(std::move(disk)),
        filter_(std::move(filter)),
        filter_bits_(filter_bits) {}
  // The checksums added since the snapshot before, for the journal.
  DupeSnapshot(std::string file_name, std::vector<DupeJournalEntry> added)
      : file_name_(std::move(file_name)), added_(std::move(added)), journal_(true) {}

  const std::string& FileName() const { return file_name_; }
  // Whether it goes to the journal (the store's file stays as it is).
  bool IsJournal() const { return journal_; }
  // The whole file: writes the content into a new file beside the store's
  // file, which stays as it is, so a sync of the file system after this
  // covers the new content, and makes its index. The journal: nothing yet, since the checksums
  // may reach the disk only behind their messages. 0 or an OS error code.
  int Prepare();
  // The whole file: puts the prepared content in place (after a crash the
  // file holds either the old or the new content), locks the new file at
  // once, so no other program loads it before the store is done, and
  // removes the journal, which the file now holds, then writes the index
  // (a load finds an index it cannot use, were it lost, and makes it anew).
  // The journal: appends the checksums to it. 0 or an OS error code (the
  // old file stays).
  int Commit();
  // Drops the prepared content; the file and the journal stay as they were.
  void Abandon() {
    writer_.Abandon();
    abandoned_ = true;
  }
  bool Committed() const { return committed_; }
  // The lock on the committed whole file, for the store to hold from now
  // on; null when not committed, for the journal, or when another program
  // got to the file first.
  std::unique_ptr<platform::FileLock> TakeHold() { return std::move(hold_); }

 private:
  std::string file_name_;
  std::vector<DupeArea> areas_;
  std::shared_ptr<const DupeFileSource> disk_;
  std::shared_ptr<const DupeFilter> filter_;
  int filter_bits_ = DupeFilter::kDefaultBitsPerPair;
  DupeIndex index_;  // of the prepared file
  std::vector<DupeJournalEntry> added_;
  bool journal_ = false;
  bool abandoned_ = false;
  platform::AtomicFileWriter writer_;
  std::unique_ptr<platform::FileLock> hold_;
  bool committed_ = false;
};

}  // namespace txrcrc
