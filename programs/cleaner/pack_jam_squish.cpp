// Packing of JAM and Squish areas: the kept messages are copied into a new
// base "txr_tmp" beside the area, which then replaces the area's files
// (base_replace.h), the lastread file moved to the new numbering. The
// area's write lock is held from the copy to the end of the replace
// (base_hold.h).
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "programs/cleaner/base_hold.h"
#include "programs/cleaner/base_replace.h"
#include "programs/cleaner/cleaner.h"
#include "programs/cleaner/lastread_update.h"
#include "shared/config/area.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

struct FormatFiles {
  std::vector<const char*> base;
  const char* lastread;
  const char* report;
};

const FormatFiles& FilesOf(MsgBaseType type) {
  static const FormatFiles jam{{".jhr", ".jdt", ".jdx"}, ".jlr", "  replace JAM-Areafiles"};
  static const FormatFiles squish{{".sqd", ".sqi"}, ".sql", "  replace Squish-Areafiles"};
  return type == MsgBaseType::Jam ? jam : squish;
}

int32_t DayOf(const zndate::TDateTime16& dt) {
  return zndate::DMYTODATE(static_cast<int16_t>(dt.Day), static_cast<int16_t>(dt.Month),
                           static_cast<int16_t>(dt.Year));
}

std::string TempBasePath(const std::string& areaPath) {
  return znstring::JUSTPATHNAME(areaPath) + "/txr_tmp";
}

}  // namespace

bool TCleaner::ReplaceJamSquish(MsgBaseType type, const std::string& temp, const std::string& area) {
  const FormatFiles& f = FilesOf(type);
  MessageProc(2, f.report, 3);
  std::vector<FileMove> moves;
  for (const char* ext : f.base) moves.push_back({temp + ext, area + ext, ""});
  std::string old;
  if (platform::ReadWholeFile(area + f.lastread, old) == 0) {
    MessageProc(3, " update Lastread", 4);
    const std::string mapped =
        type == MsgBaseType::Jam ? MapJamLastread(old, RenumberMap) : MapSquishLastread(old, RenumberMap);
    if (platform::WriteWholeFile(temp + f.lastread, mapped) != 0) return false;
    moves.push_back({temp + f.lastread, area + f.lastread, ""});
  } else {
    platform::RemoveFile(temp + f.lastread);
  }
  return ReplaceFiles(moves, ReplaceJournalFor(area));
}

void TCleaner::PackJamSquish(int32_t keepFrom, TArea* area) {
  const MsgBaseType type = area->Rec.BaseTyp.Type();
  if ((type != MsgBaseType::Jam && type != MsgBaseType::Squish) || !FormatWanted(type)) return;
  const bool linking = ReplyChains != nullptr && Args.Link;
  if (linking) ReplyChains->FreeAll();
  const int32_t cutoff = AgeCutoff(area->Rec.DaysOld, zndate::TODAY());
  RenumberMap.Clear();

  const std::string& path = area->Rec.Path;
  FinishPendingReplace(ReplaceJournalFor(path));
  auto base = NewMsgBase(type, path);
  if (!base) return;
  base->SetBoard(area->Rec.Nr);
  if (!OpenAndHold(*base)) {
    MessageProc(-1, "Fehler beim Packen " + path + ", Area unverändert", 4);
    return;
  }
  const std::string tempPath = TempBasePath(path);
  // Leftovers of a run killed before its replace are no base of anyone's.
  if (auto leftover = NewMsgBase(type, tempPath)) leftover->EraseBase();
  auto temp = CreateMsgBase(type, tempPath, 0);
  if (!temp) {
    CloseMsgBase(base);
    return;
  }
  temp->SetAreaName(path);

  const int32_t low = base->LowMsgNum();
  if (cutoff == 0)
    MessageProc(3, "  lösche " + std::to_string(keepFrom - low) + " Msgs in " + area->Rec.Tag, 2);
  else
    MessageProc(3, "  lösche per Datum " + area->Rec.Tag, 2);
  MessageProc(2, "  pack/renumber.. " + path, 4);

  bool ok = true;
  TMemMsg msg(MsgBufSize);
  for (base->SeekMsg(low); base->Found(); base->SeekNext()) {
    const int32_t oldNum = base->CurrentMsgNum();
    if (oldNum < keepFrom) continue;
    if (base->ReadMsg(&msg) != 0 || base->Status != MsgBaseStatus::Ok) {
      ok = false;
      break;
    }
    if (msg.TestAttr(MsgAttr::Deleted)) continue;
    if (!KeptByAge(DayOf(msg.Header.DateWritten), cutoff)) continue;
    msg.SetReplyTo(0);
    msg.SetFirstReply(0);
    if (temp->WriteMsg(&msg) != 0 || temp->Status != MsgBaseStatus::Ok) {
      ok = false;
      break;
    }
    const int32_t newNum = temp->HighMsgNum();
    RenumberMap.AddMapEntry(oldNum, newNum);
    if (linking) ReplyChains->AddByKludge(&msg, newNum);
  }
  if (ok && linking) {
    ReplyChains->LinkByReply();
    ReplyChains->WriteLinks(*temp);
  }
  ok = CloseMsgBase(temp) && ok;
  auto rebuilt = NewMsgBase(type, tempPath);
  ok = ok && rebuilt && OpenAndHold(*rebuilt);
  const bool replaced = ok && ReplaceJamSquish(type, tempPath, path);
  if (rebuilt) CloseMsgBase(rebuilt);
  CloseMsgBase(base);
  if (!replaced) {
    MessageProc(-1, "Fehler beim Packen " + path + ", Area unverändert", 4);
    if (auto rest = NewMsgBase(type, tempPath)) {
      // Only a replace that never started leaves the rebuilt files behind.
      if (!platform::PathExists(ReplaceJournalFor(path))) rest->EraseBase();
    }
  }
}
