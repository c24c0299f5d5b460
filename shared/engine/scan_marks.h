#pragma once
// Exported local messages of one base wait here for their Scanned mark. The
// mark goes into the base only once what was written from them (the links'
// outbound packets, the netmail folder) is on the disk, so a crash in
// between sends a message twice but never loses it. While marks wait, the
// links' packets gather what the scan sends in their buffers (numbered by
// the engine's ForwardMark), and a commit hands those to the files first.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/worker_thread.h"
#include "shared/msgbase/msg_header.h"

class TMailEngine;
class TMsgBase;

class TScanMarks {
 public:
  // Messages kept waiting before they are committed in between: each commit
  // costs syncs, and a crash sends at most twice this many (a batch and the
  // one whose sync runs) twice, 2,000.
  static constexpr std::size_t Batch = 1000;

  // Buffers the engine's link packets until the object goes, which gives
  // the engine back its earlier setting. Messages of a batch still syncing
  // then stay unmarked: only Finish marks the last batch.
  explicit TScanMarks(TMailEngine& engine);
  ~TScanMarks();
  TScanMarks(const TScanMarks&) = delete;
  TScanMarks& operator=(const TScanMarks&) = delete;

  // header is the message's header as it was read from the base: only the
  // attributes change in the base, not what exporting did to the copy.
  void Add(int32_t number, const TMsgHeader& header);
  bool Empty() const { return pending_.empty(); }
  bool Full() const { return pending_.size() >= Batch; }
  std::size_t Count() const { return pending_.size(); }

  // Hands what the waiting messages' exports wrote to the files (the links'
  // buffers flushed, their packets closed) and has it synced on a thread of
  // its own while the scan goes on; then marks the batch committed before,
  // whose sync has ended, Scanned and Sent in base. Messages stay unmarked,
  // to go out again with the next scan, when their exports could not be
  // made durable, from the first one a link's packet lost on, and when
  // their mark cannot be written; each of these is reported, and the result
  // is false. A walk over base goes on at the message it was at.
  bool Commit(TMsgBase& base);
  // Commits, then waits for that sync too and marks its batch: nothing is
  // left waiting.
  bool Finish(TMsgBase& base);

 private:
  using Messages = std::vector<std::pair<int32_t, TMsgHeader>>;
  // Starts the sync of the waiting messages' exports; false when some of
  // them cannot go out whole (reported).
  bool StartSync();
  // Marks a batch whose sync ended with `synced`.
  bool Mark(TMsgBase& base, const Messages& batch, bool synced);

  TMailEngine& engine_;
  bool wasBuffered_;
  int64_t wasMark_;
  Messages pending_;
  Messages syncing_;     // the batch whose exports are being synced
  bool synced_ = false;  // how that sync ended; read only once it was waited for
  platform::WorkerThread worker_;
};
