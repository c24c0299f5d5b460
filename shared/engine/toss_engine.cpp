// What the toss operations share: the commit that erases tossed inbound
// packets once what they gave is on the disk, its sync running beside the
// toss of the next batch, and the lookups of own addresses, groups and
// uplinks.
#include "shared/engine/mail_engine.h"

#include <optional>
#include <utility>

#include "shared/config/processor_flags.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"

namespace {

// Inbound packets whose erasure waits for one sync of everything they gave,
// and the messages after which a batch is committed, in the middle of a
// packet too. The sync of a batch runs while the next one is tossed, so a
// killed run tosses again at most the batch in hand and the one being
// synced: two of these, a thousand messages.
constexpr size_t kCommitPackets = 64;
constexpr uint32_t kCommitMessages = 500;

}  // namespace

void TMailEngine::NoteWrittenPath(const std::string& path) {
  if (!path.empty()) WrittenPaths.insert(path);
}

std::vector<std::string> TMailEngine::TakeWrittenPaths() {
  std::vector<std::string> paths(WrittenPaths.begin(), WrittenPaths.end());
  WrittenPaths.clear();
  return paths;
}

bool TMailEngine::BatchFull() const {
  return PendingErase.size() >= kCommitPackets || Imported - ImportedAtCommit >= kCommitMessages;
}

bool TMailEngine::CommitTossedPackets(bool force, const std::optional<TTossProgress::TMark>& inHand) {
  // What packets set aside gave stays listed for the next sync.
  if (PendingErase.empty() && !force && !inHand) return true;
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
  ImportedAtCommit = Imported;
  // One batch at a time: the store is taken only once the one before is
  // settled, so a failed sync there keeps this batch's store from the file.
  SettleCommittedBatch(&batch);
  // The checksums of this batch outlive a kill of the run once it is on the
  // disk, so a later toss of a kept packet finds those messages as duplicates.
  if (TestFlag(ProcessorFlag::CRCDupeCheck)) batch.dupes = txrcrc::CRCSNAPSHOT();
  batch.progressFile = TossProgress.File();
  batch.progress = TossProgress.DoneWhole();
  if (inHand && inHand->packet != SyncFailedInHand) batch.progress.push_back(*inHand);
  batchSync_->Start(std::move(batch));
  return !force || SettleCommittedBatch();
}

bool TMailEngine::SettleCommittedBatch(TBatchSync::TBatch* next) {
  std::optional<TBatchSync::TOutcome> done = batchSync_->Finish();
  if (!done) return true;
  for (const std::string& pkt : done->unerased) {
    // Tossed and on the disk: recorded as done, so no later run tosses it again.
    MessageProc(-1, "Fehler: getosstes Packet " + pkt + " nicht zu loeschen, bitte von Hand entfernen", 4);
    TossProgress.NoteDoneWhole(pkt);
    ExitLevel |= ExitBit::Failed;
  }
  if (done->progressError != 0) MessageProc(-1, "Fehler: Toss-Stand nicht gespeichert: " + TossProgress.File(), 2);
  if (done->syncError != 0) {
    // Not known to be on the disk: keep the packets for another toss. The
    // store keeps their checksums, so that toss files them as duplicates
    // should they be there after all.
    MessageProc(-1, "Sync fehlgeschlagen, Inbound-Pakete bleiben erhalten", 255);
    for (const std::string& pkt : done->batch.packets) KeepUnsyncedPacket(pkt);
    for (const TTossProgress::TMark& mark : done->batch.progress)
      if (mark.doneUpTo < mark.size) SyncFailedInHand = mark.packet;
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

void TMailEngine::KeepUnsyncedPacket(const std::string& path) {
  TPktBase kept;
  kept.SetPath(path);
  kept.RenameExt("BAD");
  TossProgress.Forget(path);
  const std::string text = "Packet " + path +
                           " beiseitegelegt (.BAD): seine Nachrichten sind gespeichert und weitergeleitet, "
                           "aber nach dem fehlgeschlagenen Sync nicht sicher auf der Platte; erneut getosst "
                           "gelten sie als Dupes";
  MessageProc(-1, "Fehler: " + text, 4);
  AddSysopReport(text);
}

void TMailEngine::CloseDupeStore() { txrcrc::CRCDONE(); }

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
