#pragma once
// The toss of one run: the state that lives from one inbound packet to the
// next while the run tosses (the batch commit with its record of packets
// done, TBatchCommit; the echomail waiting for its store, TPendingTosses;
// what of the packet in hand could not be stored, TStoreFailures), its
// parts (the packet toss's checks, TPacketToss; the echomail toss's held
// forwards, TEchomailToss), the run's limits the toss
// stops at and the list of written areas. It is handed the run's context
// (TTossContext) and tells what happens through its notices; the mail
// engine keeps the toss tasks' names and hands them here.
#include <functional>
#include <memory>
#include <string>

#include "shared/engine/toss/batch_commit.h"
#include "shared/engine/toss/batch_sync.h"
#include "shared/engine/toss/echomail_toss.h"
#include "shared/engine/toss/packet_toss.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/store_failures.h"
#include "shared/engine/toss/toss_context.h"

class TLink;

class TToss {
 public:
  // flushBuffered and sync: as TBatchCommit takes them.
  TToss(const TTossContext& context, std::function<void()> flushBuffered, TBatchSync::TSyncFn sync);

  TBatchCommit& Commit() { return commit_; }
  const TBatchCommit& Commit() const { return commit_; }
  TPendingTosses& Pending() { return pending_; }
  const TPendingTosses& Pending() const { return pending_; }
  TStoreFailures& Failures() { return failures_; }
  TPacketToss& Packets() { return packets_; }
  TEchomailToss& Echomail() { return echomail_; }
  const TEchomailToss& Echomail() const { return echomail_; }

  // Whether the run's time is up (maxTime minutes from the run's start).
  bool TimeLimitReached() const;
  // Whether the directory has the free space the toss needs; an error line
  // names it when not. No directory: nothing to check.
  bool DiskSpaceOk(const std::string& dir) const;
  // The sender of local packets, which may write to and create any area:
  // the main address until a packet's origin is set.
  std::unique_ptr<TLink> MakeLocalSender() const;
  // Writes the tags of the areas written in this run, one a line, into the
  // import list; false when it could not be written. No list: nothing to do.
  bool WriteImportLog() const;

 private:
  const TTossContext& context_;
  TBatchCommit commit_;
  TPendingTosses pending_;
  TStoreFailures failures_;
  TPacketToss packets_;
  TEchomailToss echomail_;
};
