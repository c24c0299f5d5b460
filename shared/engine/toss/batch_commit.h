#pragma once
// The commit of the toss's batches. Inbound packets tossed whole, and what
// the toss wrote for them, are gathered here; a commit hands them to the
// batch sync (TBatchSync), which syncs what they gave and only then erases
// them, while the toss goes on with the next batch. At a packet's end a
// batch is full after kCommitPackets packets or kCommitMessages messages;
// while the batch before is still being synced it grows on, up to
// kGrowWhileSyncing times that, so a disk slower than the toss gets fewer,
// larger batches (each sync costs a flush of the disk's cache) instead of
// holding the toss up. In the middle of a packet a batch is full only at
// that grown size: batches end at packet ends, where no progress of a
// packet in hand has to be saved, unless a packet is bigger than that. No
// batch grows past the grown size, so a killed run tosses again at most
// the batch in hand and the one being synced, each of at most that size.
// Where the toss stands in packets it could not erase yet is kept in
// TTossProgress and saved with each batch. While a record is kept
// (StartRecord), each batch is a batch of the record (TBatchRecord), whose
// part goes once the batch is on the disk and its duplicate-check store
// saved, before its packets are erased: the next run after a kill cuts the
// links' packets back to where the batches not erased began, so those
// batches, tossed again, forward their messages once.
//
// A batch whose sync failed keeps its packets, set aside as .BAD with an
// error, since what they gave is not known to be on the disk; the
// duplicate-check store holds their checksums, so tossed again they are
// duplicates.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/engine/batch_record.h"
#include "shared/engine/toss/batch_sync.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_progress.h"

class TBatchCommit {
 public:
  static constexpr size_t kCommitPackets = 64;
  static constexpr uint32_t kCommitMessages = 500;
  static constexpr uint32_t kGrowWhileSyncing = 4;

  // What became of the batch under way once it was waited for.
  struct TSettled {
    // False: its sync failed, its packets are kept (keptPackets).
    bool onDisk = true;
    std::vector<std::string> keptPackets;
    // Packets tossed and on the disk that could not be erased; they are
    // recorded as done whole, so no later run tosses them again.
    std::vector<std::string> unerased;
  };

  // flushBuffered puts on the disk what the run holds in buffers for the
  // batch (the buffer packet, the link packets) before it is committed;
  // sync syncs the file systems of the paths given (0 or an OS error code).
  TBatchCommit(const TTossContext& context, std::function<void()> flushBuffered, TBatchSync::TSyncFn sync);

  // An inbound packet tossed whole: erased with the next batch.
  void AddTossedPacket(const std::string& path) { pendingErase_.push_back(path); }
  bool HasTossedPackets() const { return !pendingErase_.empty(); }
  // A file or directory written for the batch in hand.
  void NoteWrittenPath(const std::string& path);
  // What was noted written since the last commit, once each; the list is
  // empty afterwards.
  std::vector<std::string> TakeWrittenPaths();
  // A packet list starts: the messages of the batch are counted from here.
  void StartCounting() { importedAtCommit_ = context_.counters.imported; }
  // Where the toss asks whether its batch is full.
  enum class TAt { PacketEnd, MidPacket };
  // Whether the messages tossed since the last commit make a batch, counting
  // with the tossed packets those still waiting for their messages' store.
  bool BatchFull(TAt at, size_t waitingPackets = 0) const;

  // Ends a batch: what it wrote goes to the disk on a thread of its own,
  // together with the duplicate-check store as it stands now, and then its
  // inbound packets are erased; the batch before is waited for first.
  // Without packets waiting nothing is done unless forced or a packet is in
  // hand; forced, the batch is waited for as well, and the result is true
  // when what was written is known to be on the disk. Unforced, it is true.
  // inHand: the packet being tossed, done up to its offset: recorded as far
  // as that once the batch is on the disk.
  bool Commit(bool force = false, const std::optional<TTossProgress::TMark>& inHand = std::nullopt);
  // Waits for the batch under way, if any. What of it may be let go later
  // goes with the next batch, when given.
  TSettled Settle(TBatchSync::TBatch* next = nullptr);
  // Keeps an inbound packet whose messages are stored and forwarded but not
  // known to be on the disk, with an error line that says so.
  void KeepUnsyncedPacket(const std::string& path);
  // Whether the packet was in hand when a sync failed: it is kept whole at
  // its end, with KeepUnsyncedPacket. Asking clears the mark.
  bool TakeSyncFailedInHand(const std::string& path);
  // A new toss: no packet in hand failed a sync.
  void ForgetSyncFailure() { syncFailedInHand_.clear(); }

  TTossProgress& Progress() { return progress_; }
  // Saves what the duplicate-check store took since the last batch (its
  // file is written whole only when its journal is due) and frees it.
  void CloseDupeStore();
  // How batches are synced; not while a batch is under way.
  void SetFileSync(TBatchSync::TSyncFn sync);
  // Keeps the record at stem (TBatchRecord) from the batch in hand on, and
  // has it watch the links' packets (the context's exportWatcher), until
  // EndRecord, which comes once no batch is under way and gives the watcher
  // before back. Record: the record kept, null when none is.
  void StartRecord(const std::string& stem);
  void EndRecord();
  TBatchRecord* Record() { return record_ ? &*record_ : nullptr; }

 private:
  const TTossContext& context_;
  std::function<void()> flushBuffered_;
  // Before the batch sync, which drops its batches' parts from its thread.
  std::optional<TBatchRecord> record_;
  TExportWatcher* watcherBefore_ = nullptr;
  std::unique_ptr<TBatchSync> batchSync_;
  // Tossed inbound packets waiting for their erasure.
  std::vector<std::string> pendingErase_;
  // Imported when the last batch was committed.
  uint32_t importedAtCommit_ = 0;
  // What of packets not erased yet is done, kept across runs.
  TTossProgress progress_;
  // The packet in hand when a sync failed: it is kept whole at its end.
  std::string syncFailedInHand_;
};
