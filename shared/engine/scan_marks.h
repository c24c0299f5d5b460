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

#include "shared/msgbase/msg_header.h"

class TMailEngine;
class TMsgBase;

class TScanMarks {
 public:
  // Messages kept waiting before they are committed in between: each commit
  // costs syncs, and a crash sends at most this many twice.
  static constexpr std::size_t Batch = 2000;

  // Buffers the engine's link packets until the object goes, which gives
  // the engine back its earlier setting.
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

  // Puts what was exported on the disk (CommitExports), then marks the
  // waiting messages Scanned and Sent in base. When the exports cannot be
  // made durable nothing is marked, and the messages go out again with the
  // next scan; so do the messages from the first one a link's packet lost
  // on, and messages whose mark cannot be written. Each of these is
  // reported. The list is empty afterwards either way.
  bool Commit(TMsgBase& base);

 private:
  TMailEngine& engine_;
  bool wasBuffered_;
  int64_t wasMark_;
  std::vector<std::pair<int32_t, TMsgHeader>> pending_;
};

// Closes every open link packet and flushes the outbound directories and what
// netmail the scan wrote to the disk; false when any of it failed.
bool CommitExports(TMailEngine& engine);
