#include "shared/engine/scan_marks.h"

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

void TScanMarks::Add(int32_t number, const TMsgHeader& header) {
  pending_.emplace_back(number, header);
}

bool TScanMarks::Commit(TMailEngine& engine, TMsgBase& base) {
  if (pending_.empty()) return true;
  bool ok = CommitExports(engine);
  if (!ok) {
    MessageProc(-1, "Export nicht gesichert, " + std::to_string(pending_.size()) +
                        " Msgs bleiben ungescannt", 4);
  } else {
    std::size_t unmarked = 0;
    for (const auto& [number, header] : pending_) {
      base.MarkScanned(number, header);
      if (base.Status != MsgBaseStatus::Ok) ++unmarked;
    }
    // They are out, but the next scan sends them again.
    if (unmarked > 0) {
      MessageProc(-1, "Fehler: " + std::to_string(unmarked) + " Msgs in " + base.Path +
                          " nicht als gescannt markiert, sie werden erneut exportiert", 4);
      ok = false;
    }
  }
  pending_.clear();
  return ok;
}
