#pragma once
// The disk side of one batch of the toss, on a thread of its own while the
// toss goes on with the next batch: the file systems holding what the batch
// wrote are synced, and only then are its inbound packets erased. What the
// batch added to the duplicate-check store goes to the end of its journal
// once the sync succeeded, and the next batch's sync covers it; a whole
// file is written beside the old one before the sync, so the same sync
// covers it, and put in place only once the sync succeeded: the store never
// holds the checksum of a message that is not on the disk. Finish waits for the batch and tells
// what became of it; the caller keeps the packets when the sync failed.
// Where the toss stands in packets not erased (TTossProgress) is recorded
// after the sync as well, before the erasures.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "platform/worker_thread.h"
#include "shared/engine/toss/toss_progress.h"
#include "support/txrlib/dupe_snapshot.h"

class TBatchSync {
 public:
  // Syncs the file systems holding the paths: 0, or an OS error code.
  using TSyncFn = std::function<int(const std::vector<std::string>&)>;

  struct TBatch {
    std::vector<std::string> paths;    // what the batch wrote, for the sync
    std::vector<std::string> packets;  // inbound packets erased after it
    std::unique_ptr<txrcrc::DupeSnapshot> dupes;  // null without the dupe check
    // The store's hold on the file the snapshot before replaced: let go on
    // the thread, since freeing that file may wait for the disk.
    std::unique_ptr<platform::FileLock> replaced;
    // The record of packets done in part or whole, saved once the sync
    // succeeded; no file: none is kept.
    std::string progressFile;
    std::vector<TTossProgress::TMark> progress;
    // Called on the thread once the sync is over and the snapshot is in
    // place (or abandoned), before the packets are erased; may be empty.
    std::function<void()> settled;
  };
  struct TOutcome {
    TBatch batch;
    // 0: everything the batch wrote is on the disk and its packets are
    // erased; otherwise the packets are still there.
    int syncError = 0;
    int dupeError = 0;  // 0: the snapshot is in place, or there was none
    int progressError = 0;  // 0: the record is in place
    // Packets that were to be erased and could not be: all of them is done.
    std::vector<std::string> unerased{};
  };

  explicit TBatchSync(TSyncFn sync) : sync_(std::move(sync)) {}

  // Hands a batch to the thread; the batch before must have been finished.
  void Start(TBatch batch);
  // Whether the batch handed over last is still under way.
  bool Busy() const { return worker_.Running(); }
  // Waits for the batch under way; nothing when there is none.
  std::optional<TOutcome> Finish();

 private:
  // On the thread.
  void Run(TOutcome& outcome) const;

  TSyncFn sync_;
  std::optional<TOutcome> current_;
  // Last, so it is joined before anything the job uses goes.
  platform::WorkerThread worker_;
};
