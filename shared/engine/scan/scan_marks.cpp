#include "shared/engine/scan/scan_marks.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "platform/os_error.h"
#include "platform/parts_on_threads.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"

namespace {

void ReportUnsent(std::size_t count) {
  MessageProc(-1, "Export nicht gesichert, " + std::to_string(count) + " Msgs bleiben ungescannt", 4);
}

}  // namespace

TScanMarks::TExports CloseLinkPacketsUnsynced(TLinkCollection* links, const std::string& outBound,
                                              const std::string& tmpOutBound,
                                              std::vector<std::string> writtenPaths, bool& whole) {
  TScanMarks::TExports files;
  whole = true;
  if (links) {
    for (const auto& link : links->Items) {
      if (!link->Packet) continue;
      files.packets.push_back(link->PacketName);
      link->Packet->SetSyncOnClose(false);
      if (link->Packet->Close() != MsgBaseStatus::Ok) whole = false;
      link->ClosePacket(false);
    }
  }
  files.directories.push_back(outBound);
  if (tmpOutBound != outBound) files.directories.push_back(tmpOutBound);
  std::erase(files.directories, std::string());
  files.fileSystems = std::move(writtenPaths);
  return files;
}

bool TScanMarks::SyncExports(const TExports& exports) {
  return SyncExportsWith(exports, platform::SyncPath, platform::SyncFileSystems);
}

bool TScanMarks::SyncExportsWith(const TExports& exports, const std::function<int(const std::string&)>& syncPath,
                                 const std::function<int(const std::vector<std::string>&)>& syncFileSystems) {
  // The packets and directories the batch wrote, each by itself: a sync of
  // their whole file system would wait for whatever else is written there,
  // by this run (the marks) or by other programs. A packet or directory
  // that is not there is not on the disk either.
  for (const std::vector<std::string>* files : {&exports.packets, &exports.directories})
    for (const std::string& file : *files)
      if (syncPath(file) != 0) return false;
  return exports.fileSystems.empty() || syncFileSystems(exports.fileSystems) == 0;
}

TScanMarks::TScanMarks(TLinkPackets& packets, bool& buffered, int64_t& forwardMark, std::size_t handleRoom,
                       TSyncFn sync)
    : packets_(packets),
      buffered_(buffered),
      forwardMark_(forwardMark),
      sync_(std::move(sync)),
      handleRoom_(handleRoom),
      wasBuffered_(buffered),
      wasMark_(forwardMark) {
  buffered_ = true;
  forwardMark_ = 0;
}

TScanMarks::~TScanMarks() {
  worker_.Wait();
  buffered_ = wasBuffered_;
  forwardMark_ = wasMark_;
}

void TScanMarks::Add(TMsgBase& base, int32_t number, const TMsgHeader& header) {
  std::optional<TFileMark> file = base.ScannedFileMark(number, header);
  if (file && file->handle.IsOpen()) {
    if (HandlesHeld() < handleRoom_) ++pendingHandles_;
    else file->handle.Close();
  }
  // A file mark holds what it writes; the header is kept for a mark through
  // the base only.
  pending_.push_back({number, file ? TMsgHeader() : header, std::move(file)});
  // The next message to go out would be the next one here.
  forwardMark_ = static_cast<int64_t>(pending_.size());
}

bool TScanMarks::Commit(TMsgBase& base) { return CommitMarkingOn(base, MarkThreads); }

bool TScanMarks::Finish(TMsgBase& base) {
  const bool ok = CommitMarkingOn(base, LastMarkThreads);
  return Commit(base) && ok;
}

bool TScanMarks::CommitMarkingOn(TMsgBase& base, std::size_t markThreads) {
  worker_.Wait();
  // The batch's marks, made or not, hold no file open any more.
  syncingHandles_ = 0;
  InFlight done = std::exchange(syncing_, InFlight());
  const bool ok = StartSync(markThreads);
  const bool settled = Settle(base, done);
  // Its room takes the next batch (pending_ is empty now): fresh memory for
  // every batch would cost a page fault every few messages.
  done.messages.clear();
  pending_.swap(done.messages);
  return settled && ok;
}

bool TScanMarks::StartSync(std::size_t markThreads) {
  if (pending_.empty()) return true;
  // What a link's packet lost on the way (reported with the link) and all
  // that came after it go out again with the next scan.
  const TLink::Loss lost = packets_.Flush();
  std::size_t kept = pending_.size();
  if (lost.msgs > 0)
    kept = lost.fromMark < 0 ? 0 : std::min(kept, static_cast<std::size_t>(lost.fromMark));
  bool whole = true;
  TExports files = packets_.Close(whole);
  if (!whole) kept = 0;
  const bool ok = kept == pending_.size();
  if (!ok) ReportUnsent(pending_.size() - kept);
  pending_.resize(kept);
  syncing_.messages = std::move(pending_);
  pending_.clear();
  syncingHandles_ = std::count_if(syncing_.messages.begin(), syncing_.messages.end(),
                                  [](const Waiting& m) { return m.file && m.file->handle.IsOpen(); });
  pendingHandles_ = 0;
  forwardMark_ = 0;
  if (!syncing_.messages.empty())
    worker_.Start([this, files = std::move(files), markThreads] { SyncAndMark(files, markThreads); });
  return ok;
}

void TScanMarks::SyncAndMark(const TExports& exports, std::size_t markThreads) {
  syncing_.synced = sync_(exports);
  if (!syncing_.synced) {
    // Unmarked, they go out again with the next scan.
    for (Waiting& message : syncing_.messages)
      if (message.file) message.file->handle.Close();
    return;
  }
  // A mark is a write and a close of its own file (and an open, unless its
  // handle was kept).
  std::atomic<std::size_t> failures{0};
  std::atomic<std::size_t> changes{0};
  platform::RunInParts(syncing_.messages.size(), markThreads, 64, [&](std::size_t begin, std::size_t end) {
    std::size_t failed = 0;
    std::size_t changed = 0;
    for (std::size_t i = begin; i < end; ++i) {
      Waiting& message = syncing_.messages[i];
      if (!message.file) continue;
      const int rc = message.file->Write();
      if (rc == TFileMark::kChangedSinceRead) ++changed;
      else if (rc != platform::kOsOk) ++failed;
    }
    failures += failed;
    changes += changed;
  });
  syncing_.fileFailures = failures;
  syncing_.changed = changes;
}

bool TScanMarks::Settle(TMsgBase& base, const InFlight& batch) {
  if (batch.messages.empty()) return true;
  if (!batch.synced) {
    ReportUnsent(batch.messages.size());
    return false;
  }
  // Marking moves through the base; a walk over it goes on where it was,
  // not behind the batch marked.
  const bool walking = base.Found();
  const int32_t here = base.CurrentMsgNum();
  std::vector<std::pair<int32_t, TMsgHeader>> throughBase;
  for (const Waiting& message : batch.messages)
    if (!message.file) throughBase.emplace_back(message.number, message.header);
  const std::size_t unmarked = batch.fileFailures + base.MarkScannedAll(throughBase);
  if (walking && !throughBase.empty()) base.SeekMsg(here);
  if (batch.changed > 0)
    MessageProc(0, std::to_string(batch.changed) + " Msgs in " + base.Path +
                       " nach dem Lesen geaendert, sie werden mit dem naechsten Scan exportiert", 2);
  // They are out, but the next scan sends them again.
  if (unmarked > 0)
    MessageProc(-1, "Fehler: " + std::to_string(unmarked) + " Msgs in " + base.Path +
                        " nicht als gescannt markiert, sie werden erneut exportiert", 4);
  return unmarked == 0;
}
