// Packing of the Hudson base: its boards share one set of files, so the
// purge marks messages deleted board by board and, when any went, the whole
// base is rebuilt under ".bb$" and replaces the ".bbs" files, the old ones
// kept as ".bak" (base_replace.h), under the base's write lock from the
// copy to the end of the replace (base_hold.h).
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "programs/cleaner/base_hold.h"
#include "programs/cleaner/base_replace.h"
#include "programs/cleaner/cleaner.h"
#include "programs/cleaner/lastread_update.h"
#include "shared/config/area.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/hudson_base.h"
#include "shared/msgbase/msg_header.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

constexpr const char* kHudsonFiles[] = {"msgtxt", "msghdr", "msgidx", "msginfo", "msgtoidx"};

// Purges one board by its area's limits; the number of messages deleted.
int32_t PurgeBoard(THudsonBase& board, const TArea& area) {
  int32_t deleted = 0;
  const int32_t count = board.MsgCount();
  if (area.Rec.MaxMsgs != 0 && count > area.Rec.MaxMsgs) {
    const int32_t limit = area.Rec.MinMsgs != 0 && area.Rec.MinMsgs < area.Rec.MaxMsgs
                              ? area.Rec.MinMsgs
                              : area.Rec.MaxMsgs;
    const int32_t drop = count - limit;
    MessageProc(3, area.Rec.Tag + "  lösche (" + std::to_string(drop) + ") Msgs", 4);
    std::vector<int32_t> oldest;
    for (board.SeekMsg(1); board.Found() && static_cast<int32_t>(oldest.size()) < drop;
         board.SeekNext())
      oldest.push_back(board.CurrentMsgNum());
    for (int32_t n : oldest)
      if (board.DeleteMsg(n)) ++deleted;
  }
  if (area.Rec.DaysOld != 0) {
    const int32_t cutoff = AgeCutoff(area.Rec.DaysOld, zndate::TODAY());
    std::vector<int32_t> old;
    TMsgHeader header;
    for (board.SeekMsg(1); board.Found(); board.SeekNext()) {
      board.LoadCurrentHeader();
      board.HeaderToMem(header);
      if (!(header.Attr & MsgAttr::Deleted) && !KeptByAge(WrittenDay(header.DateWritten), cutoff))
        old.push_back(board.CurrentMsgNum());
    }
    for (int32_t n : old)
      if (board.DeleteMsg(n)) ++deleted;
  }
  return deleted;
}

}  // namespace

bool TCleaner::ReplaceHudsonFiles(const std::string& dir) {
  MessageProc(2, "  replace HMB-Files", 3);
  std::vector<FileMove> moves;
  for (const char* name : kHudsonFiles) {
    const std::string stem = dir + name;
    moves.push_back({stem + ".bb$", stem + ".bbs", stem + ".bak"});
  }
  std::string old;
  if (platform::ReadWholeFile(dir + "lastread.bbs", old) == 0) {
    MessageProc(3, " update Lastread", 4);
    if (platform::WriteWholeFile(dir + "lastread.bb$", MapHudsonLastread(old, RenumberMap)) != 0)
      return false;
    moves.push_back({dir + "lastread.bb$", dir + "lastread.bbs", ""});
  }
  return ReplaceFiles(moves, ReplaceJournalFor(dir + "msginfo.bbs"));
}

void TCleaner::PackHudson() {
  if (!Args.Hmb || HMBPath.empty()) return;
  if (ReplyChains) ReplyChains->FreeAll();
  FinishPendingReplace(ReplaceJournalFor(HMBPath + "msginfo.bbs"));

  auto whole = OpenMsgBase(MsgBaseType::Hudson, HMBPath, 0);
  if (!whole) {
    MessageProc(-1, "Hudson-Messagebase fehlerhaft oder nicht vorhanden", 255);
    return;
  }
  MessageProc(3, "packe Hudson Messagebase", 4);
  // The boards are purged through objects of their own; the whole base is
  // read afresh for the rebuild.
  CloseMsgBase(whole);
  int32_t deleted = 0;
  for (const auto& area : AreaList->Items) {
    if (area->Rec.BaseTyp != MsgBaseType::Hudson || (area->Rec.MaxMsgs == 0 && area->Rec.DaysOld == 0)) continue;
    auto board = OpenMsgBase(MsgBaseType::Hudson, HMBPath, area->Rec.Nr);
    if (!board) continue;
    deleted += PurgeBoard(static_cast<THudsonBase&>(*board), *area);
    CloseMsgBase(board);
  }
  if (deleted == 0) {
    MessageProc(3, "Hudson: nichts zu tun, keine Msg gelöscht", 4);
    return;
  }

  // Leftovers of a run killed before its replace.
  for (const char* name : kHudsonFiles) platform::RemoveFile(HMBPath + name + ".bb$");
  platform::RemoveFile(HMBPath + "lastread.bb$");
  whole = NewMsgBase(MsgBaseType::Hudson, HMBPath);
  if (!whole || !OpenAndHold(*whole)) {
    ReportFailure("Hudson-Messagebase fehlerhaft oder nicht vorhanden", 255);
    return;
  }
  auto rebuilt = std::make_unique<THudsonBase>();
  rebuilt->AssignTempFiles(HMBPath);
  if (rebuilt->Create(0, 0) != MsgBaseStatus::Ok || rebuilt->Open() != MsgBaseStatus::Ok) {
    CloseMsgBase(whole);
    ReportFailure("temporäre Hudson-Messagebase konnte nicht erstellt werden");
    return;
  }
  MessageProc(3, "rewrite/kürze HMB", 4);
  // The new numbers are known before the copy: reply links point both ways.
  RenumberMap.Clear();
  bool ok = true;
  int32_t kept = 0;
  TMsgHeader header;
  for (whole->SeekMsg(1); whole->Found(); whole->SeekNext()) {
    whole->LoadCurrentHeader();
    whole->HeaderToMem(header);
    if (!(header.Attr & MsgAttr::Deleted)) RenumberMap.AddMapEntry(whole->CurrentMsgNum(), ++kept);
  }
  const TMsgNumberMap links = [this](int32_t n) { return RenumberMap.NewNumberOf(n); };
  for (whole->SeekMsg(1); ok && whole->Found(); whole->SeekNext()) {
    const int32_t oldNum = whole->CurrentMsgNum();
    const int32_t newNum = RenumberMap.NewNumberOf(oldNum);
    if (newNum == 0) continue;
    if (rebuilt->CopyStoredMsg(*whole, links) != MsgBaseStatus::Ok || rebuilt->CurrentMsgNum() != newNum) {
      ReportFailure("Msg " + std::to_string(oldNum) + " in " + HMBPath + " nicht vollständig kopiert");
      ok = false;
    }
  }
  std::unique_ptr<TMsgBase> closing = std::move(rebuilt);
  ok = CloseMsgBase(closing) && ok;
  auto held = std::make_unique<THudsonBase>();
  held->AssignTempFiles(HMBPath);
  ok = ok && OpenAndHold(*held);
  const bool replaced = ok && ReplaceHudsonFiles(HMBPath);
  held->Close();
  CloseMsgBase(whole);
  if (!replaced) {
    ReportFailure("Fehler beim Packen der Hudson-Messagebase, Base unverändert");
    if (!platform::PathExists(ReplaceJournalFor(HMBPath + "msginfo.bbs"))) {
      for (const char* name : kHudsonFiles) platform::RemoveFile(HMBPath + name + ".bb$");
      platform::RemoveFile(HMBPath + "lastread.bb$");
    }
  }
}
