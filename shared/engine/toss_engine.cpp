// What the toss operations share: the commit that erases tossed inbound
// packets once what they gave is on the disk, and the lookups of own
// addresses, groups and uplinks.
#include "shared/engine/mail_engine.h"

#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"

void TMailEngine::NoteWrittenPath(const std::string& path) {
  if (!path.empty()) WrittenPaths.insert(path);
}

bool TMailEngine::SyncWrittenPaths() {
  if (WrittenPaths.empty()) return true;
  const std::vector<std::string> paths(WrittenPaths.begin(), WrittenPaths.end());
  WrittenPaths.clear();
  return platform::SyncFileSystems(paths) == 0;
}

bool TMailEngine::CommitTossedPackets(bool force) {
  // What packets set aside gave stays listed for the next sync.
  if (PendingErase.empty() && !force) return true;
  // Whatever the tossed packets gave must be on the disk before they go;
  // closing a link packet puts what it holds there.
  FlushTossBuffer();
  CloseLinkPackets(nullptr, 0);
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
    // The checksums of what is now on the disk outlive a kill of the run,
    // so a later toss of a kept packet finds those messages as duplicates.
    if (TestFlag(ProcessorFlag::CRCDupeCheck) && !txrcrc::CRCSAVEDATA())
      MessageProc(-1, "Fehler: Dupe-Pruefdaten nicht gespeichert", 2);
    for (const std::string& pkt : PendingErase) platform::RemoveFile(pkt);
  }
  PendingErase.clear();
  return error == 0;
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
