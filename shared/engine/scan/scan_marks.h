#pragma once
// Exported local messages wait here for their Scanned mark. The mark goes
// into the base only once what was written from them (the links' outbound
// packets, the netmail folder) is on the disk, so a crash in between never
// loses a message; the record of each batch (TBatchRecord) has the next run
// take back or finish what a kill left, so the message goes out once. While
// marks wait, the links' packets gather what the scan sends in their
// buffers (numbered by the engine's ForwardMark), and a commit hands those
// to the files first.
// Marks that are writes into a message's own file (TFileMark) are made on
// the thread of the sync, right after it, and on one more, while the scan
// goes on (those of the last batch on LastMarkThreads, while the scan ends
// or, after EndWalk, the run goes on); the others through the base, by the
// scan itself. Such a mark keeps the handle the message was read through
// open until it is made, up to a number of handles the scan allows; beyond
// that, its file is opened again for the mark. Messages of several bases
// may share a batch as long as their marks are file marks: the scan of
// many small areas then puts their exports on the disk with one sync.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/worker_thread.h"
#include "shared/config/link.h"
#include "shared/engine/batch_record.h"
#include "shared/msgbase/file_mark.h"
#include "shared/msgbase/msg_header.h"

class TLinkCollection;
class TMsgBase;

class TScanMarks {
 public:
  // Messages kept waiting before they are committed: each commit costs a
  // flush of every link's packet, so a scan of 10,000 messages makes one.
  // A commit waits for the sync of the batch before, which has run while
  // this one gathered. What a crash leaves the record has the next run take
  // back or finish; a batch held in memory costs about 2 MB.
  static constexpr std::size_t Batch = 10000;
  // How many threads at most write a batch's file marks, and the last
  // batch's. Two keep up with the scan; more would end a batch sooner, but
  // threads that write and close files at once cost processor time waiting
  // for each other in the kernel, which pays only at the end.
  static constexpr std::size_t MarkThreads = 2;
  static constexpr std::size_t LastMarkThreads = 4;

  // What a batch's exports wrote, to be put on the disk: the link packets,
  // the outbound directories (a new packet is durable only with its entry),
  // each synced by itself, and the file systems of the netmail written,
  // synced whole since a folder's message files are not named here.
  struct TExports {
    std::vector<std::string> packets;
    std::vector<std::string> directories;
    std::vector<std::string> fileSystems;
  };
  // Puts them on the disk; false when that is not known to have happened.
  // Runs on a thread of its own.
  using TSyncFn = std::function<bool(const TExports&)>;
  static bool SyncExports(const TExports& exports);
  // The same through the given syncs of one path and of the file systems
  // holding paths (each 0 or an OS error code).
  static bool SyncExportsWith(const TExports& exports, const std::function<int(const std::string&)>& syncPath,
                              const std::function<int(const std::vector<std::string>&)>& syncFileSystems);

  // The links' packets the exports go into.
  class TLinkPackets {
   public:
    // Hands what the packets' buffers hold to their files; what a packet
    // lost on the way (reported with its link) and was not held for it.
    virtual TLink::Loss Flush() = 0;
    // Closes the open packets with their ends written but not synced, and
    // names what is to go to the disk; whole turns false when a packet
    // could not be closed whole.
    virtual TExports Close(bool& whole) = 0;

   protected:
    ~TLinkPackets() = default;
  };

  // Has the link packets buffer what they are sent (buffered, the run's
  // setting, with the number of the message going out in forwardMark), and
  // tell the record at recordStem (TBatchRecord; empty: none is kept) where
  // each batch's messages go (watcher, the run's setting), until the object
  // goes, which gives back the earlier settings. The batch
  // still syncing then is waited for; its file marks are made when its
  // sync succeeded, the others stay unmarked: only Finish marks the last
  // batch whole. At most handleRoom file marks keep their files open.
  TScanMarks(TLinkPackets& packets, bool& buffered, int64_t& forwardMark, TExportWatcher*& watcher,
             const std::string& recordStem, std::size_t handleRoom, TSyncFn sync = SyncExports);
  ~TScanMarks();
  TScanMarks(const TScanMarks&) = delete;
  TScanMarks& operator=(const TScanMarks&) = delete;

  // Message `number` of base went out; header is its header as it was read
  // from the base: only the attributes change in the base, not what
  // exporting did to the copy.
  void Add(TMsgBase& base, int32_t number, const TMsgHeader& header);
  bool Empty() const { return pending_.empty(); }
  // Whether to commit now: a batch waits.
  bool Due() const { return pending_.size() >= Batch; }
  std::size_t Count() const { return pending_.size(); }
  // Files held open now for marks still to be made.
  std::size_t HandlesHeld() const { return pendingHandles_ + syncingHandles_; }

  // Hands what the waiting messages' exports wrote to the files (the links'
  // buffers flushed, their packets closed) and has it synced on a thread of
  // its own while the scan goes on; then marks the batch committed before,
  // whose sync has ended, Scanned and Sent in base (its file marks were
  // made on the thread, right after its sync). Messages stay unmarked,
  // to go out again with the next scan, when their exports could not be
  // made durable, when a link's packet lost them (TLinkPackets::Flush),
  // and when their mark cannot be written; each of these is reported, and the result
  // is false. A message whose file changed since it was read (an editor
  // rewrote it) is not marked either: what went out is not what it holds
  // now, which goes out with the next scan; that is no failure. A walk over
  // base goes on at the message it was at.
  bool Commit(TMsgBase& base);
  // Commits, then waits for that sync too and marks its batch: nothing is
  // left waiting, and every mark is made or reported.
  bool Finish(TMsgBase& base);
  // The same when no message waits for a mark through its base (NeedsBase
  // is false): the bases the messages came from may be closed.
  bool Finish();
  // Ends the walk when no message waits for a mark through its base: what
  // waits is committed and synced here, its marks recorded, and the run's
  // settings given back; its file marks are then made on their threads
  // while the run goes on to tasks that read and write no message base
  // (packing the packets), until Finish, which must follow, waits for them
  // and reports what stayed unmarked. Nothing may be added after it. False
  // when a message of an earlier batch stayed unmarked (reported) or the
  // exports could not all be made durable (reported by Finish).
  bool EndWalk();
  // Whether a message waits for a mark through its base rather than in its
  // own file: then its base must stay open until the batch is finished.
  bool NeedsBase() const { return pendingThroughBase_ || syncingThroughBase_; }
  // Calls release once every message waiting now is marked or reported
  // (at once when none waits): a base's hold on its folder, which keeps
  // other programs from renumbering the files still to be marked, ends
  // there.
  void ReleaseWhenMarked(std::function<void()> release);

 private:
  // A mark through the base: the header as read, and the record's line.
  struct BaseMark {
    TMsgHeader header;
    std::string line;
  };
  // A batch holds thousands of these, twice (the one in hand and the one
  // syncing): what only a mark through the base needs is kept apart, so the
  // common file mark does not carry it.
  struct Waiting {
    int32_t number;
    int fileResult = 0;  // what writing the file mark gave (TFileMark::Write)
    std::optional<TFileMark> file;  // made on the thread, when there is one
    std::unique_ptr<BaseMark> throughBase;  // else this
  };
  struct InFlight {
    std::vector<Waiting> messages;
    bool synced = false;  // how its sync ended
    // The packets it synced: their entries in the outbound are on the disk
    // once it succeeded.
    std::vector<std::string> packets;
    // Called once it is settled.
    std::vector<std::function<void()>> releases;
    int64_t recordBatch = -1;  // its number in the record
  };
  // Starts the sync of the waiting messages' exports; false when some of
  // them cannot go out whole (reported).
  bool StartSync(std::size_t markThreads);
  // The sync of the batch in syncing_, then the record of its marks
  // (RecordMarks); whether both succeeded, which syncing_ keeps too. When
  // not, the batch's files are let go: it stays unmarked.
  bool SyncBatch(const TExports& exports);
  // On the thread: the file marks of the batch whose sync succeeded.
  void MarkBatch(std::size_t markThreads);
  // Records the marks of the batch whose sync succeeded before any is made,
  // so that a kill among them leaves them to the next run; false when it
  // could not and its packets would be cut after a kill: then none is made.
  bool RecordMarks();
  // Commit or Finish with the base of the messages marked through it, if
  // any.
  bool CommitMarkingOn(TMsgBase* base, std::size_t markThreads);
  // Gives the run back the settings it had before; once.
  void GiveBackSettings();
  bool FinishWith(TMsgBase* base);
  // Marks through base what batch, whose sync has ended, leaves unmarked,
  // and reports what is still unmarked; then lets go of what waited for it.
  bool Settle(TMsgBase* base, InFlight& batch);
  // Reports the file marks of the batch left unmade, by folder; their count.
  static std::size_t ReportFileMarks(const InFlight& batch);

  TLinkPackets& packets_;
  bool& buffered_;
  int64_t& forwardMark_;
  TSyncFn sync_;
  TExportWatcher*& watcher_;
  TExportWatcher* wasWatcher_;
  TBatchRecord record_;
  const std::size_t handleRoom_;
  std::size_t pendingHandles_ = 0;  // open in pending_
  std::size_t syncingHandles_ = 0;  // open in syncing_, until it is settled
  bool wasBuffered_;
  int64_t wasMark_;
  bool settingsGivenBack_ = false;
  std::vector<Waiting> pending_;
  std::vector<std::function<void()>> pendingReleases_;
  bool pendingThroughBase_ = false;  // a message in pending_ is marked through its base
  bool syncingThroughBase_ = false;  // one in syncing_ is
  // Packets whose entries in the outbound a sync has put on the disk: a
  // batch whose packets are all among them needs no sync of the folders.
  std::set<std::string> packetsOnDisk_;
  InFlight syncing_;  // its messages read only once the thread was waited for
  // False from the start of a batch's sync until it and the record of its
  // marks have ended (SyncBatch), while its marks may still be made.
  std::atomic<bool> syncEnded_{true};
  // Last, so it is joined before anything the job uses goes.
  platform::WorkerThread worker_;
};

// Closes every open packet of links with its end written but not synced
// (TScanMarks::TLinkPackets::Close): the packets, the outbound directories
// and the file systems of what else was written go to the disk.
TScanMarks::TExports CloseLinkPacketsUnsynced(TLinkCollection* links, const std::string& outBound,
                                              const std::string& tmpOutBound,
                                              std::vector<std::string> writtenPaths, bool& whole);
