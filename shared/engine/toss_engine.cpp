// What the toss operations share: the commit that erases tossed inbound
// packets once what they gave is on the disk, its sync running beside the
// toss of the next batch, and the lookups of own addresses, groups and
// uplinks.
#include "shared/engine/mail_engine.h"

#include <optional>
#include <utility>

#include "shared/config/processor_flags.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"

void TMailEngine::NoteWrittenPath(const std::string& path) {
  if (!path.empty()) WrittenPaths.insert(path);
}

std::vector<std::string> TMailEngine::TakeWrittenPaths() {
  std::vector<std::string> paths(WrittenPaths.begin(), WrittenPaths.end());
  WrittenPaths.clear();
  return paths;
}

bool TMailEngine::CommitTossedPackets(bool force) {
  // What packets set aside gave stays listed for the next sync.
  if (PendingErase.empty() && !force) return true;
  // Whatever the tossed packets gave must be on the disk before they go;
  // closing a link packet puts what it holds there.
  FlushTossBuffer();
  CloseLinkPackets(nullptr, 0);
  TBatchSync::TBatch batch;
  batch.paths = TakeWrittenPaths();
  for (const std::string& pkt : PendingErase) batch.paths.push_back(pkt);
  // Link packets closed during the toss may not have been synced one by one.
  for (const std::string* dir : {&OutBound, &TmpOutBound})
    if (!dir->empty()) batch.paths.push_back(*dir);
  batch.packets = std::move(PendingErase);
  PendingErase.clear();
  // One batch at a time: the store is taken only once the one before is
  // settled, so a failed sync there keeps this batch's store from the file.
  SettleCommittedBatch(&batch);
  // The checksums of this batch outlive a kill of the run once it is on the
  // disk, so a later toss of a kept packet finds those messages as duplicates.
  if (TestFlag(ProcessorFlag::CRCDupeCheck) && !DupeSavesWithheld) batch.dupes = txrcrc::CRCSNAPSHOT();
  batchSync_->Start(std::move(batch));
  return !force || SettleCommittedBatch();
}

bool TMailEngine::SettleCommittedBatch(TBatchSync::TBatch* next) {
  std::optional<TBatchSync::TOutcome> done = batchSync_->Finish();
  if (!done) return true;
  if (done->syncError != 0) {
    // Not known to be on the disk: keep the packets for another toss, and
    // the checksums of their messages out of the store's file.
    MessageProc(-1, "Sync fehlgeschlagen, Inbound-Pakete bleiben erhalten", 255);
    DupeSavesWithheld = true;
    for (const std::string& pkt : done->batch.packets) {
      TPktBase kept;
      kept.SetPath(pkt);
      kept.RenameExt("BAD");
    }
    return false;
  }
  if (done->batch.dupes && done->dupeError != 0) {
    // The file keeps the batches before; a later snapshot brings these.
    MessageProc(-1, "Fehler: Dupe-Pruefdaten nicht gespeichert", 2);
  } else if (done->batch.dupes) {
    std::unique_ptr<platform::FileLock> replaced = txrcrc::CRCHOLDSNAPSHOT(*done->batch.dupes);
    if (next) next->replaced = std::move(replaced);
  }
  return true;
}

void TMailEngine::CloseDupeStore() {
  if (DupeSavesWithheld)
    txrcrc::CRCFORGET();
  else
    txrcrc::CRCDONE();
}

void TMailEngine::SetFileSync(TBatchSync::TSyncFn sync) {
  batchSync_ = std::make_unique<TBatchSync>(std::move(sync));
}

TNodeAddr TMailEngine::BestAkaFor(const TNodeAddr& addr) const {
  TNodeAddr aka;
  if (FindBestAka(addr, aka)) return aka;
  return AkaList.empty() ? NullAddr : AkaList.front();
}

const GroupRecord* TMailEngine::GroupOf(char letter) {
  if (!GroupList) ReadGroupIni();
  if (!GroupList) return nullptr;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (int32_t i = 0; i < GroupList->Count(); ++i)
    if (upper(GroupList->At(i)->Letter) == upper(letter)) return GroupList->At(i);
  return nullptr;
}

const TUplinkList* TMailEngine::Uplinks() {
  if (!UplinkList) ReadUplinkIni();
  return UplinkList.get();
}
