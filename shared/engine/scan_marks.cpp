#include "shared/engine/scan_marks.h"

#include <algorithm>
#include <string>

#include "platform/atomic_file.h"
#include "platform/os_error.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"

namespace {

// Closing a packet writes its end and syncs it; a failure there means the
// packet may not hold what was appended.
bool ClosePacketsChecked(TMailEngine& engine) {
  if (!engine.LinkList) return true;
  bool ok = true;
  for (const auto& link : engine.LinkList->Items) {
    if (!link->Packet) continue;
    if (link->Packet->Close() != MsgBaseStatus::Ok) ok = false;
    link->ClosePacket(!engine.BatchedLinkPackets);
  }
  return ok;
}

bool SyncDirectory(const std::string& dir) {
  return dir.empty() || platform::SyncPath(dir) == platform::kOsOk;
}

}  // namespace

bool CommitExports(TMailEngine& engine) {
  bool ok = ClosePacketsChecked(engine);
  // New packets and netmail files are durable only with their directory entries.
  ok = SyncDirectory(engine.OutBound) && ok;
  if (engine.TmpOutBound != engine.OutBound) ok = SyncDirectory(engine.TmpOutBound) && ok;
  // Netmails written are not synced one by one: one sync of their file
  // system, and none when the scan wrote no netmail.
  return engine.SyncWrittenPaths() && ok;
}

TScanMarks::TScanMarks(TMailEngine& engine)
    : engine_(engine), wasBuffered_(engine.BufferedLinkPackets), wasMark_(engine.ForwardMark) {
  engine_.BufferedLinkPackets = true;
  engine_.ForwardMark = 0;
}

TScanMarks::~TScanMarks() {
  engine_.BufferedLinkPackets = wasBuffered_;
  engine_.ForwardMark = wasMark_;
}

void TScanMarks::Add(int32_t number, const TMsgHeader& header) {
  pending_.emplace_back(number, header);
  // The next message to go out would be the next one here.
  engine_.ForwardMark = static_cast<int64_t>(pending_.size());
}

bool TScanMarks::Commit(TMsgBase& base) {
  if (pending_.empty()) return true;
  // What a link's packet lost on the way (reported with the link) and all
  // that came after it go out again with the next scan.
  const TLink::Loss lost = engine_.FlushLinkPackets();
  std::size_t kept = pending_.size();
  if (lost.msgs > 0)
    kept = lost.fromMark < 0 ? 0 : std::min(kept, static_cast<std::size_t>(lost.fromMark));
  if (!CommitExports(engine_)) kept = 0;
  if (kept < pending_.size())
    MessageProc(-1, "Export nicht gesichert, " + std::to_string(pending_.size() - kept) +
                        " Msgs bleiben ungescannt", 4);
  std::size_t unmarked = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    base.MarkScanned(pending_[i].first, pending_[i].second);
    if (base.Status != MsgBaseStatus::Ok) ++unmarked;
  }
  // They are out, but the next scan sends them again.
  if (unmarked > 0)
    MessageProc(-1, "Fehler: " + std::to_string(unmarked) + " Msgs in " + base.Path +
                        " nicht als gescannt markiert, sie werden erneut exportiert", 4);
  const bool ok = kept == pending_.size() && unmarked == 0;
  pending_.clear();
  engine_.ForwardMark = 0;
  return ok;
}
