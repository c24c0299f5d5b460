// Packing of JAM and Squish areas: the kept messages are copied as they are
// stored (TMsgBase::CopyStoredMsg: only numbers and reply links change) into
// a new base "txr_tmp" beside the area, which then replaces the area's files
// (base_replace.h), the lastread file moved to the new numbering. A message
// that cannot be copied whole leaves the area as it was. The area's write
// lock is held from the copy to the end of the replace (base_hold.h).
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
    ReportFailure("Fehler beim Packen " + path + ", Area unverändert");
    return;
  }
  const std::string tempPath = TempBasePath(path);
  // Leftovers of a run killed before its replace are no base of anyone's.
  if (auto leftover = NewMsgBase(type, tempPath)) leftover->EraseBase();
  auto temp = CreateMsgBase(type, tempPath, 0);
  if (!temp) {
    CloseMsgBase(base);
    ReportFailure("Fehler beim Packen " + path + ", Area unverändert");
    return;
  }

  const int32_t low = base->LowMsgNum();
  if (cutoff == 0)
    MessageProc(3, "  lösche " + std::to_string(keepFrom - low) + " Msgs in " + area->Rec.Tag, 2);
  else
    MessageProc(3, "  lösche per Datum " + area->Rec.Tag, 2);
  MessageProc(2, "  pack/renumber.. " + path, 4);

  // The new numbers are known before the copy: reply links point both ways.
  bool ok = true;
  int32_t kept = 0;
  TMsgHeader header;
  for (base->SeekMsg(low); base->Found(); base->SeekNext()) {
    const int32_t oldNum = base->CurrentMsgNum();
    if (oldNum < keepFrom) continue;
    base->LoadCurrentHeader();
    if (base->Status != MsgBaseStatus::Ok) {
      ok = false;
      break;
    }
    base->HeaderToMem(header);
    if ((header.Attr & MsgAttr::Deleted) || !KeptByAge(WrittenDay(header.DateWritten), cutoff)) continue;
    RenumberMap.AddMapEntry(oldNum, ++kept);
  }
  const TMsgNumberMap links = [this](int32_t n) { return RenumberMap.NewNumberOf(n); };
  TMemMsg msg(MsgBufSize);
  for (base->SeekMsg(low); ok && base->Found(); base->SeekNext()) {
    const int32_t oldNum = base->CurrentMsgNum();
    const int32_t newNum = RenumberMap.NewNumberOf(oldNum);
    if (newNum == 0) continue;
    if (temp->CopyStoredMsg(*base, links) != MsgBaseStatus::Ok || temp->HighMsgNum() != newNum) {
      ReportFailure("Msg " + std::to_string(oldNum) + " in " + path + " nicht vollständig kopiert");
      ok = false;
      break;
    }
    if (linking && base->ReadMsg(&msg) == MsgBaseStatus::Ok) ReplyChains->AddByKludge(&msg, newNum);
  }
  ok = ok && temp->CopyStoredBaseHeader(*base, [this](int32_t n) { return RenumberMap.MapNumber(n); });
  if (ok && linking) {
    ReplyChains->LinkByReply();
    ok = ReplyChains->WriteLinks(*temp);
  }
  ok = CloseMsgBase(temp) && ok;
  auto rebuilt = NewMsgBase(type, tempPath);
  ok = ok && rebuilt && OpenAndHold(*rebuilt);
  const bool replaced = ok && ReplaceJamSquish(type, tempPath, path);
  if (rebuilt) CloseMsgBase(rebuilt);
  CloseMsgBase(base);
  if (!replaced) {
    ReportFailure("Fehler beim Packen " + path + ", Area unverändert");
    if (auto rest = NewMsgBase(type, tempPath)) {
      // Only a replace that never started leaves the rebuilt files behind.
      if (!platform::PathExists(ReplaceJournalFor(path))) rest->EraseBase();
    }
  }
}
