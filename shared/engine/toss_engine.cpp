#include "shared/engine/toss_engine.h"

#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "shared/config/base_globals.h"
#include "shared/config/best_aka.h"
#include "shared/config/message_proc.h"
#include "shared/config/msg_dupe_check.h"
#include "shared/engine/netmail_route.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

TTossEngine::TTossEngine() { RunStart = zndate::SECOFDAY(); }

TTossEngine::~TTossEngine() {
  WriteTossBuffer(nullptr);
  CloseAreaBases(nullptr, 0);
  CommitTossedPackets();
}

bool TTossEngine::IsOwnAka(const TNodeAddr& addr) const { return ::IsOwnAka(AkaList, addr); }

TNodeAddr TTossEngine::FindBestAka(const TNodeAddr& addr) const {
  TNodeAddr aka;
  if (::FindBestAka(AkaList, addr, aka)) return aka;
  return AkaList.empty() ? NullAddr : AkaList.front();
}

TArea* TTossEngine::FindArea(const std::string& tag) const {
  if (!AreaList || tag.empty()) return nullptr;
  const std::string upper = znstring::STUPCASE(tag);
  for (const auto& area : AreaList->Items)
    if (area->Rec.Tag.size() == upper.size() && znstring::STUPCASE(area->Rec.Tag) == upper)
      return area.get();
  return nullptr;
}

TLink* TTossEngine::FindLink(const TNodeAddr& addr) const {
  return LinkList ? LinkList->FindLink(addr) : nullptr;
}

int TTossEngine::CloseAreaBases(const TArea* except, int max) {
  return AreaList ? AreaList->CloseBases(except, max) : 0;
}

void TTossEngine::NoteWrittenPath(const std::string& path) {
  if (!path.empty()) WrittenPaths.insert(path);
}

void TTossEngine::CommitTossedPackets() {
  if (PendingErase.empty()) {
    WrittenPaths.clear();
    return;
  }
  // Whatever the tossed packets gave must be on the disk before they go.
  FlushTossBuffer();
  SyncLinkPackets();
  std::vector<std::string> paths(WrittenPaths.begin(), WrittenPaths.end());
  for (const std::string& pkt : PendingErase) paths.push_back(pkt);
  // Link packets closed during the toss may not have been synced one by one.
  for (const std::string* dir : {&OutBound, &TmpOutBound})
    if (!dir->empty()) paths.push_back(*dir);
  const int error = platform::SyncFileSystems(paths);
  WrittenPaths.clear();
  if (error != 0) {
    // Not known to be on the disk: keep the packets for another toss.
    MessageProc(-1, "Sync fehlgeschlagen, Inbound-Pakete bleiben erhalten", 255);
    for (const std::string& pkt : PendingErase) {
      TPktBase kept;
      kept.SetPath(pkt);
      kept.RenameExt("BAD");
    }
  } else {
    for (const std::string& pkt : PendingErase) platform::RemoveFile(pkt);
  }
  PendingErase.clear();
}

// Hooks: what a run needs when no other part of the engine takes them over.

void TTossEngine::SayErr(const TNodeAddr&, int, const std::string&) {}

void TTossEngine::AddSysopReport(const std::string& text) {
  if (!text.empty()) SysopReport.push_back(text);
}

void TTossEngine::UpdateStatus(int, const std::string&) {}

void TTossEngine::WriteLog(uint16_t, const TLink*, const TArea*, const std::string& text) {
  if (!text.empty()) MessageProc(0, text, 2);
}

void TTossEngine::ExportToLinks(TArea*, TMemMsg*, TLink*) {}

int TTossEngine::CloseLinkPackets(const TLink*, int) { return 0; }

void TTossEngine::SyncLinkPackets() {}

bool TTossEngine::MailboxUserOnline() { return false; }

std::vector<TossGroup> TTossEngine::ReadGroups() { return {}; }

std::vector<TossUplink> TTossEngine::ReadUplinks() { return {}; }

bool TTossEngine::FindAlias(const std::string&, std::string&) { return false; }

bool TTossEngine::IsDupe(const std::string& areaTag, TMemMsg* msg) { return ::IsDupe(areaTag, msg); }
