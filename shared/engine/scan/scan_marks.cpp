#include "shared/engine/scan/scan_marks.h"

#include <algorithm>
#include <filesystem>
#include <map>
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

TScanMarks::TScanMarks(TLinkPackets& packets, bool& buffered, int64_t& forwardMark, TExportWatcher*& watcher,
                       const std::string& recordStem, std::size_t handleRoom, TSyncFn sync)
    : packets_(packets),
      buffered_(buffered),
      forwardMark_(forwardMark),
      sync_(std::move(sync)),
      watcher_(watcher),
      wasWatcher_(watcher),
      record_(recordStem),
      handleRoom_(handleRoom),
      wasBuffered_(buffered),
      wasMark_(forwardMark) {
  buffered_ = true;
  forwardMark_ = 0;
  watcher_ = &record_;
}

TScanMarks::~TScanMarks() {
  worker_.Wait();
  GiveBackSettings();
}

void TScanMarks::GiveBackSettings() {
  if (std::exchange(settingsGivenBack_, true)) return;
  buffered_ = wasBuffered_;
  forwardMark_ = wasMark_;
  watcher_ = wasWatcher_;
}

void TScanMarks::Add(TMsgBase& base, int32_t number, const TMsgHeader& header) {
  // Room for a whole batch at once: grown step by step, the batch would be
  // moved over and over into fresh memory.
  if (pending_.capacity() == 0) pending_.reserve(Batch);
  std::optional<TFileMark> file = base.ScannedFileMark(number, header);
  if (file && file->handle.IsOpen()) {
    if (HandlesHeld() < handleRoom_) ++pendingHandles_;
    else file->handle.Close();
  }
  // A file mark holds what it writes; the header is kept for a mark through
  // the base only.
  std::unique_ptr<BaseMark> throughBase;
  if (!file) {
    pendingThroughBase_ = true;
    throughBase = std::make_unique<BaseMark>(header, TBatchRecord::BaseMarkLine(base, number, header));
  }
  pending_.push_back({number, 0, std::move(file), std::move(throughBase)});
  // The next message to go out would be the next one here.
  forwardMark_ = static_cast<int64_t>(pending_.size());
}

void TScanMarks::ReleaseWhenMarked(std::function<void()> release) {
  // The batch whose sync runs is settled before the one in hand.
  if (!pending_.empty()) pendingReleases_.push_back(std::move(release));
  else if (!syncing_.messages.empty()) syncing_.releases.push_back(std::move(release));
  else release();
}

bool TScanMarks::Commit(TMsgBase& base) { return CommitMarkingOn(&base, MarkThreads); }

bool TScanMarks::Finish(TMsgBase& base) { return FinishWith(&base); }

bool TScanMarks::Finish() { return FinishWith(nullptr); }

bool TScanMarks::FinishWith(TMsgBase* base) {
  const bool ok = CommitMarkingOn(base, LastMarkThreads);
  return CommitMarkingOn(base, MarkThreads) && ok;
}

bool TScanMarks::EndWalk() {
  // Once it returns, the packets may be packed and erased: its sync, which
  // opens them, has ended, and so has the record of its marks, which the
  // next run finishes should this one be killed among them. Of a batch
  // committed already (it filled up with the walk's last message) only the
  // sync is waited for.
  const bool committed = pending_.empty() || CommitMarkingOn(nullptr, LastMarkThreads);
  syncEnded_.wait(false, std::memory_order_acquire);
  GiveBackSettings();
  // The thread making the marks reads and writes no more than the messages.
  return committed && (syncing_.messages.empty() || syncing_.synced);
}

bool TScanMarks::CommitMarkingOn(TMsgBase* base, std::size_t markThreads) {
  worker_.Wait();
  // The batch's marks, made or not, hold no file open any more.
  syncingHandles_ = 0;
  syncingThroughBase_ = false;
  InFlight done = std::exchange(syncing_, InFlight());
  // Its packets' entries are on the disk once its sync succeeded: the next
  // batch's sync, started now, need not flush their folder again.
  if (done.synced) packetsOnDisk_.insert(done.packets.begin(), done.packets.end());
  const bool ok = StartSync(markThreads);
  const bool settled = Settle(base, done);
  record_.Settled(done.recordBatch);
  // Its room takes the next batch (pending_ is empty now): fresh memory for
  // every batch would cost a page fault every few messages.
  done.messages.clear();
  pending_.swap(done.messages);
  return settled && ok;
}

bool TScanMarks::StartSync(std::size_t markThreads) {
  if (pending_.empty()) return true;
  // What a link's packet lost on the way (reported with the link) goes out
  // again with the next scan; what went out whole is marked, so a netmail
  // copy in the folder or a link's packet does not get it twice. A loss
  // without its message's number, or a packet not closed whole, keeps the
  // whole batch unmarked.
  const TLink::Loss lost = packets_.Flush();
  bool whole = true;
  TExports files = packets_.Close(whole);
  const std::size_t exported = pending_.size();
  if (!whole || (lost.msgs > 0 && lost.fromMark < 0)) {
    pending_.clear();
  } else if (lost.msgs > 0) {
    std::vector<bool> unsent(exported, false);
    for (const int64_t mark : lost.marks)
      if (static_cast<std::size_t>(mark) < exported) unsent[static_cast<std::size_t>(mark)] = true;
    std::size_t index = 0;
    std::erase_if(pending_, [&](const Waiting&) { return unsent[index++]; });
  }
  const bool ok = pending_.size() == exported;
  if (!ok) ReportUnsent(exported - pending_.size());
  // Packets an earlier sync put on the disk have their entries there: only
  // what they took since needs a flush.
  if (std::all_of(files.packets.begin(), files.packets.end(),
                  [this](const std::string& packet) { return packetsOnDisk_.contains(packet); }))
    files.directories.clear();
  syncing_.packets = files.packets;
  syncing_.recordBatch = record_.NextBatch();
  syncing_.messages = std::move(pending_);
  syncing_.releases = std::move(pendingReleases_);
  pending_.clear();
  pendingReleases_.clear();
  syncingThroughBase_ = std::exchange(pendingThroughBase_, false);
  syncingHandles_ = std::count_if(syncing_.messages.begin(), syncing_.messages.end(),
                                  [](const Waiting& m) { return m.file && m.file->handle.IsOpen(); });
  pendingHandles_ = 0;
  forwardMark_ = 0;
  if (syncing_.messages.empty()) return ok;
  // The job before has ended (CommitMarkingOn waited for it).
  syncEnded_.store(false, std::memory_order_relaxed);
  worker_.Start([this, files = std::move(files), markThreads] {
    const bool synced = SyncBatch(files);
    syncEnded_.store(true, std::memory_order_release);
    syncEnded_.notify_all();
    if (synced) MarkBatch(markThreads);
  });
  return ok;
}

bool TScanMarks::SyncBatch(const TExports& exports) {
  syncing_.synced = sync_(exports) && RecordMarks();
  if (!syncing_.synced) {
    // Unmarked, they go out again with the next scan.
    for (Waiting& message : syncing_.messages)
      if (message.file) message.file->handle.Close();
  }
  return syncing_.synced;
}

void TScanMarks::MarkBatch(std::size_t markThreads) {
  // A mark is a write and a close of its own file (and an open, unless its
  // handle was kept).
  platform::RunInParts(syncing_.messages.size(), markThreads, 64, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      Waiting& message = syncing_.messages[i];
      if (message.file) message.fileResult = message.file->Write();
    }
  });
}

bool TScanMarks::RecordMarks() {
  // Room for the batch's lines at once (a line names a message's path and
  // what it held, about a hundred bytes): grown line by line, the text
  // would be copied over and over.
  std::string lines;
  lines.reserve(syncing_.messages.size() * 128 + 4);
  for (const Waiting& message : syncing_.messages) {
    if (message.file) TBatchRecord::AppendFileMarkLine(*message.file, lines);
    else lines += message.throughBase->line;
  }
  return record_.Committed(syncing_.recordBatch, std::move(lines));
}

std::size_t TScanMarks::ReportFileMarks(const InFlight& batch) {
  // By folder: the messages of a batch may come from several.
  std::map<std::string, std::pair<std::size_t, std::size_t>> byFolder;  // changed, failed
  for (const Waiting& message : batch.messages) {
    if (!message.file || message.fileResult == platform::kOsOk) continue;
    auto& [changed, failed] = byFolder[std::filesystem::path(message.file->Path()).parent_path().string() + "/"];
    ++(message.fileResult == TFileMark::kChangedSinceRead ? changed : failed);
  }
  std::size_t unmarked = 0;
  for (const auto& [folder, counts] : byFolder) {
    if (counts.first > 0)
      MessageProc(0, std::to_string(counts.first) + " Msgs in " + folder +
                         " nach dem Lesen geaendert, sie werden mit dem naechsten Scan exportiert", 2);
    if (counts.second > 0)
      MessageProc(-1, "Fehler: " + std::to_string(counts.second) + " Msgs in " + folder +
                          " nicht als gescannt markiert, sie werden erneut exportiert", 4);
    unmarked += counts.second;
  }
  return unmarked;
}

bool TScanMarks::Settle(TMsgBase* base, InFlight& batch) {
  // Whatever became of the batch, what waited for it may go now.
  struct Releases {
    InFlight& batch;
    ~Releases() {
      for (const std::function<void()>& release : batch.releases) release();
      batch.releases.clear();
    }
  } releases{batch};
  if (batch.messages.empty()) return true;
  if (!batch.synced) {
    ReportUnsent(batch.messages.size());
    return false;
  }
  std::vector<std::pair<int32_t, TMsgHeader>> throughBase;
  for (const Waiting& message : batch.messages)
    if (!message.file) throughBase.emplace_back(message.number, message.throughBase->header);
  std::size_t unmarked = ReportFileMarks(batch);
  if (!throughBase.empty() && base) {
    // Marking moves through the base; a walk over it goes on where it was,
    // not behind the batch marked.
    const bool walking = base->Found();
    const int32_t here = base->CurrentMsgNum();
    const std::size_t failed = base->MarkScannedAll(throughBase);
    if (walking) base->SeekMsg(here);
    if (failed > 0)
      MessageProc(-1, "Fehler: " + std::to_string(failed) + " Msgs in " + base->Path +
                          " nicht als gescannt markiert, sie werden erneut exportiert", 4);
    unmarked += failed;
  }
  // Without its base none of these can be marked (Finish without one is
  // for file marks only): they go out again.
  if (!base) unmarked += throughBase.size();
  return unmarked == 0;
}
