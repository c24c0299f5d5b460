#include "shared/engine/toss/batch_commit.h"

#include <utility>

#include "shared/config/processor_flags.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"

TBatchCommit::TBatchCommit(const TTossContext& context, std::function<void()> flushBuffered,
                           TBatchSync::TSyncFn sync)
    : context_(context),
      flushBuffered_(std::move(flushBuffered)),
      batchSync_(std::make_unique<TBatchSync>(std::move(sync))) {}

void TBatchCommit::NoteWrittenPath(const std::string& path) { context_.writtenPaths.Note(path); }

std::vector<std::string> TBatchCommit::TakeWrittenPaths() { return context_.writtenPaths.Take(); }

bool TBatchCommit::BatchFull(TAt at, size_t waitingPackets) const {
  // Cut in the middle only at the grown size, a packet of up to that many
  // messages ends its batch whole, and the bound of a batch stays the same.
  const uint32_t factor = at == TAt::MidPacket || batchSync_->Busy() ? kGrowWhileSyncing : 1;
  return pendingErase_.size() + waitingPackets >= factor * kCommitPackets ||
         context_.counters.imported - importedAtCommit_ >= factor * kCommitMessages;
}

bool TBatchCommit::Commit(bool force, const std::optional<TTossProgress::TMark>& inHand) {
  // What packets set aside gave stays listed for the next sync.
  if (pendingErase_.empty() && !force && !inHand) return true;
  // Whatever the tossed packets gave must be on the disk before they go.
  flushBuffered_();
  TBatchSync::TBatch batch;
  batch.paths = TakeWrittenPaths();
  for (const std::string& pkt : pendingErase_) batch.paths.push_back(pkt);
  // Link packets closed during the toss may not have been synced one by one.
  for (const std::string* dir : {&context_.settings.OutBound, &context_.settings.TmpOutBound})
    if (!dir->empty()) batch.paths.push_back(*dir);
  batch.packets = std::move(pendingErase_);
  pendingErase_.clear();
  importedAtCommit_ = context_.counters.imported;
  // One batch at a time: the store is taken only once the one before is
  // settled, so a failed sync there keeps this batch's store from the file.
  Settle(&batch);
  // The checksums of this batch outlive a kill of the run once it is on the
  // disk, so a later toss of a kept packet finds those messages as duplicates.
  if (context_.settings.ProcessorFlags & ProcessorFlag::CRCDupeCheck) batch.dupes = txrcrc::CRCSNAPSHOT();
  batch.progressFile = progress_.File();
  batch.progress = progress_.DoneWhole();
  if (inHand && inHand->packet != syncFailedInHand_) batch.progress.push_back(*inHand);
  // Whatever became of the sync, its forwards are not cut back after a kill
  // from here on: tossed again, its messages are duplicates by the checksum
  // store; the sync failed, its packets are set aside.
  if (record_) batch.settled = [record = &*record_, number = record_->NextBatch()] { record->Settled(number); };
  batchSync_->Start(std::move(batch));
  return !force || Settle().onDisk;
}

TBatchCommit::TSettled TBatchCommit::Settle(TBatchSync::TBatch* next) {
  TSettled settled;
  std::optional<TBatchSync::TOutcome> done = batchSync_->Finish();
  if (!done) return settled;
  for (const std::string& pkt : done->unerased) {
    // Tossed and on the disk: recorded as done, so no later run tosses it again.
    MessageProc(-1, "Fehler: getosstes Packet " + pkt + " nicht zu loeschen, bitte von Hand entfernen", 4);
    progress_.NoteDoneWhole(pkt);
    ExitLevel |= ExitBit::Failed;
  }
  settled.unerased = std::move(done->unerased);
  if (done->progressError != 0) MessageProc(-1, "Fehler: Toss-Stand nicht gespeichert: " + progress_.File(), 2);
  if (done->syncError != 0) {
    // Not known to be on the disk: keep the packets for another toss. The
    // store keeps their checksums, so that toss files them as duplicates
    // should they be there after all.
    MessageProc(-1, "Sync fehlgeschlagen, Inbound-Pakete bleiben erhalten", 255);
    for (const std::string& pkt : done->batch.packets) KeepUnsyncedPacket(pkt);
    for (const TTossProgress::TMark& mark : done->batch.progress)
      if (mark.doneUpTo < mark.size) syncFailedInHand_ = mark.packet;
    settled.onDisk = false;
    settled.keptPackets = std::move(done->batch.packets);
    return settled;
  }
  if (done->batch.dupes && done->dupeError != 0) {
    // The file keeps the batches before; a later snapshot brings these.
    MessageProc(-1, "Fehler: Dupe-Pruefdaten nicht gespeichert", 2);
  } else if (done->batch.dupes) {
    std::unique_ptr<platform::FileLock> replaced = txrcrc::CRCHOLDSNAPSHOT(*done->batch.dupes);
    if (next) next->replaced = std::move(replaced);
  }
  return settled;
}

void TBatchCommit::KeepUnsyncedPacket(const std::string& path) {
  TPktBase kept;
  kept.SetPath(path);
  kept.RenameExt("BAD");
  progress_.Forget(path);
  const std::string text = "Packet " + path +
                           " beiseitegelegt (.BAD): seine Nachrichten sind gespeichert und weitergeleitet, "
                           "aber nach dem fehlgeschlagenen Sync nicht sicher auf der Platte; erneut getosst "
                           "gelten sie als Dupes";
  MessageProc(-1, "Fehler: " + text, 4);
  context_.notices.AddSysopReport(text);
}

bool TBatchCommit::TakeSyncFailedInHand(const std::string& path) {
  if (syncFailedInHand_.empty() || path != syncFailedInHand_) return false;
  syncFailedInHand_.clear();
  return true;
}

void TBatchCommit::StartRecord(const std::string& stem) {
  record_.emplace(stem);
  watcherBefore_ = context_.exportWatcher;
  context_.exportWatcher = &*record_;
}

void TBatchCommit::EndRecord() {
  if (!record_) return;
  context_.exportWatcher = watcherBefore_;
  record_.reset();
}

void TBatchCommit::CloseDupeStore() { txrcrc::CRCCLOSE(); }

void TBatchCommit::SetFileSync(TBatchSync::TSyncFn sync) {
  batchSync_ = std::make_unique<TBatchSync>(std::move(sync));
}
