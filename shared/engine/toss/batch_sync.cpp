/*
 * Start moves the batch into current_ and runs Run on the worker; Finish waits for the worker and
 * moves the outcome out, leaving current_ empty. Run commits the snapshot only when the sync and
 * its preparation both gave 0, and abandons it otherwise. Progress is saved and packets are erased
 * only after a sync that gave 0.
 */
#include "shared/engine/toss/batch_sync.h"

#include <utility>

#include "platform/file_system.h"

void TBatchSync::Start(TBatch batch) {
  // The store's file name joins the paths last, so the one sync also covers the snapshot written
  // beside it.
  if (batch.dupes) batch.paths.push_back(batch.dupes->FileName());
  // Built whole and moved in: clang does not take TOutcome, whose members
  // have initializers, as default-constructible within its enclosing class.
  TOutcome outcome;
  outcome.batch = std::move(batch);
  current_.emplace(std::move(outcome));
  worker_.Start([this] { Run(*current_); });
}

std::optional<TBatchSync::TOutcome> TBatchSync::Finish() {
  worker_.Wait();
  std::optional<TOutcome> done = std::move(current_);
  current_.reset();
  return done;
}

void TBatchSync::Run(TOutcome& outcome) const {
  TBatch& batch = outcome.batch;
  batch.replaced.reset();
  if (batch.dupes) outcome.dupeError = batch.dupes->Prepare();
  outcome.syncError = sync_(batch.paths);
  if (batch.dupes) {
    if (outcome.syncError == 0 && outcome.dupeError == 0)
      outcome.dupeError = batch.dupes->Commit();
    else
      batch.dupes->Abandon();
  }
  if (batch.settled) batch.settled();
  if (outcome.syncError != 0) return;
  outcome.progressError = TTossProgress::Save(batch.progressFile, batch.progress);
  // A packet is listed only when removing it failed and it still exists.
  for (const std::string& pkt : batch.packets)
    if (platform::RemoveFile(pkt) != 0 && platform::PathExists(pkt)) outcome.unerased.push_back(pkt);
}
