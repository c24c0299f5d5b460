// Whether an inbound echomail may enter its area and whether it was seen
// before; the refused ones go to the bad and the duplicate area, marked with
// their area so that the BAD task can toss them again.
#include <cctype>

#include "shared/config/area_tag.h"
#include "shared/fileio/base_globals.h"
#include "shared/config/language_table.h"
#include "shared/config/msg_dupe_check.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/sayerr_line.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

constexpr TMsgAttr kClearedOnFiling =
    MsgAttr::Local | MsgAttr::Read | MsgAttr::Sent | MsgAttr::Scanned;

const char* const kOrigArea = "\x01ORIGAREA:";

int32_t RoughDays(int32_t day, int32_t month, int32_t year) { return day + 30 * month + 365 * year; }

std::string AreaTagOf(TMemMsg& msg) {
  std::string tag;
  msg.GetAreaTag(tag);
  return tag;
}

}  // namespace

bool TMailEngine::BadMsgCheck(TMemMsg* msg, TArea*& area, TLink* link) {
  if (!msg) return true;
  const std::string tag = AreaTagOf(*msg);
  const zndate::TDateTime16& written = msg->Header.DateWritten;
  if (DupeDays != 0 && written.Day != 0 && written.Month != 0 && written.Year > 1900) {
    zndate::TDateTime16 now{};
    zndate::GETACTDATETIME16(now);
    const int32_t age = RoughDays(now.Day, now.Month, now.Year) -
                        RoughDays(written.Day, written.Month, written.Year);
    if (age > DupeDays) {
      if (DebugMode && area) MessageProc(0, "BadMsg: Msg fuer " + tag + " uralt", 2);
      WriteLog(LogKind::Comment, link, area, "Badmsg: Msgdatum zu alt");
      return true;
    }
  }
  if (!link) {
    if (DebugMode) MessageProc(-1, LangText(140), 2);
    WriteLog(LogKind::Comment, nullptr, area, "Badmsg: Pkt Absender unbekannt");
    return true;
  }
  if (!area && IsAcceptableAreaTag(tag)) area = AutoCreateArea(tag, link);
  if (!area) {
    AddSysopReport(LangText(110) + " (" + tag + ")");
    WriteLog(LogKind::Comment, link, nullptr, "Badmsg: Area unbekannt " + tag);
    return true;
  }
  if (area->Rec.Typ == AreaKind::Ordered) {
    area->SetFlag(AreaFlag::Passive, false);
    area->Rec.Typ = AreaKind::Echomail;
    area->Modified = true;
    if (DebugMode) AddSysopReport("BadMsgChk: " + tag + " setze Area aktiv und auf Typ=Echo");
    CreateAreaBase(area);
    ConnectAutoLinks(*area);
  }
  if (area->TestFlag(AreaFlag::Passive)) {
    if (DebugMode) {
      AddSysopReport("BadMsg: Area " + tag + " ist passiv");
      MessageProc(0, "BadMsg: Area " + tag + " ist passiv", 2);
    }
    WriteLog(LogKind::Comment, link, area, "Badmsg: Area passiv " + tag);
    return true;
  }
  if (!LinkMayWrite(link, area)) {
    // Only a link that is merely not connected is connected automatically;
    // a read-only area or link, or a level too low, stays refused.
    const bool notConnected = area->WriteRefusalReason(link) == MayWriteResult::NotLinked;
    const std::string group(1, area->Rec.Group);
    if (notConnected && link->Rec.Level >= area->Rec.WriteLevel && link->InGroup(group) &&
        area->Connect(link, LinkList.get())) {
      const std::string addr = znstring::ADDRTOADDRSTR(link->Rec.Address);
      MessageProc(0, "Area " + tag + " Autoconnect Link " + addr, 4);
      if (DebugMode) AddSysopReport("BadMsg: " + addr + " autoconnected " + tag);
      return false;
    }
    if (DebugMode) AddSysopReport("BadMsg: Level/bestellt nicht passend fuer Area " + tag);
    return true;
  }
  return false;
}

void TMailEngine::ConnectAutoLinks(TArea& area) {
  if (!LinkList) return;
  const std::string group(1, area.Rec.Group);
  for (const auto& link : LinkList->Items)
    if (link->TestFlag(LinkFlag::AutoConnect) && link->InGroup(group) &&
        link->Rec.Level >= area.Rec.ReadLevel)
      area.Connect(link.get(), LinkList.get());
}

bool TMailEngine::LinkMayWrite(TLink* link, TArea* area) {
  if (!link || !area) return false;
  const MayWriteResult result = area->MayWrite(link);
  if (result == MayWriteResult::Accept) return true;
  if (result != MayWriteResult::RefuseSilently)
    SayErr(link->Rec.Address, static_cast<int16_t>(result), area->Rec.Tag);
  return false;
}

bool TMailEngine::PathDupe(TMemMsg& msg, TLink* link) {
  bool ownPoint = false;
  if (link) {
    TNodeAddr boss = link->Rec.Address;
    boss.Point = 0;
    ownPoint = IsOwnAka(boss);
  }
  TNodeAddr dest{};
  msg.GetDest(dest);
  // From an own point, one own address in a PATH line is allowed; a second
  // one in the same line makes the loop.
  int matchLine = -1, matches = 0;
  const bool loop = msg.AnyPathAddr([&](const TNodeAddr& entry, int line) {
    TNodeAddr full = entry;
    if (full.Zone == 0) full.Zone = dest.Zone;
    if (!IsOwnAka(full)) return false;
    if (!ownPoint) return true;
    if (line != matchLine) matchLine = line, matches = 0;
    return ++matches >= 2;
  });
  if (loop) MessageProc(0, LangText(132), 2);
  return loop;
}

DupeKind TMailEngine::DupeCheck(TArea* area, TMemMsg* msg, TLink* link) {
  if (!msg) return DupeKind::New;
  DupeKind result = DupeKind::New;
  if (TestFlag(ProcessorFlag::PathDupeCheck) && PathDupe(*msg, link)) result = DupeKind::ByPath;
  SeenKey = TSeenKey{};
  if (result == DupeKind::New && area && TestFlag(ProcessorFlag::CRCDupeCheck)) {
    // Only looked up here: the key is recorded once the message is stored
    // and forwarded (SettleTosses), so one that fails comes again as new; one
    // still waiting for its batch counts already.
    TSeenKey key{area->Rec.Tag, "", ""};
    DupeKeyParts(*msg, key.part1, key.part2);
    if (IsDupeKey(key.tag, key.part1, key.part2, false) ||
        PendingTosses.HasKey(key.tag, key.part1, key.part2)) {
      result = DupeKind::ByChecksum;
      MessageProc(0, LangText(131), 2);
    } else {
      SeenKey = std::move(key);
    }
  }
  if (result != DupeKind::New && link) ++link->Dupes;
  return result;
}

bool TMailEngine::NetmailDupe(TMemMsg& msg, bool record) {
  if (!TestFlag(ProcessorFlag::CRCDupeCheck)) return false;
  std::string msgid;
  msg.GetKludge("\x01MSGID:", msgid);
  if (msgid.empty()) return false;
  // Under a name no area tag can have: a netmail kept after a fault and
  // tossed again is not stored twice.
  const bool dupe = IsDupeKey(" NETMAIL", msgid, msg.GetFrom(), record);
  if (dupe && !record) MessageProc(0, "Netmail-Dupe: " + msgid, 2);
  return dupe;
}

TArea* TMailEngine::BadArea() {
  if (!BadAreaCache && AreaList)
    for (const auto& area : AreaList->Items)
      if (area->Rec.Typ == AreaKind::Bad) {
        BadAreaCache = area.get();
        break;
      }
  return BadAreaCache;
}

TArea* TMailEngine::DupeArea() {
  if (!DupeAreaCache && AreaList)
    for (const auto& area : AreaList->Items)
      if (area->Rec.Typ == AreaKind::Dupes) {
        DupeAreaCache = area.get();
        break;
      }
  return DupeAreaCache;
}

void TMailEngine::MoveToDupe(TMemMsg* msg, int64_t packetAt) {
  if (!msg) return;
  ++Dupes;
  UpdateStatus(StatusRow::Dupes, static_cast<int32_t>(Dupes));
  if (++DupesOfPacket > DupesKeptPerPacket) return;
  if (TestFlag(ProcessorFlag::KillDupes)) {
    if (DebugMode) MessageProc(0, LangText(133), 1);
    return;
  }
  TArea* dupes = DupeArea();
  if (!dupes) {
    AddSysopReport(LangText(30));
    return;
  }
  msg->SetAttr(kClearedOnFiling, false);
  const std::string tag = AreaTagOf(*msg);
  if (!tag.empty()) msg->SetKludge(kOrigArea, tag);
  TPendingTosses::Entry waiting;
  const bool written = packetAt >= 0 ? dupes->GatherMsg(*msg, Boards(), OpenFiles, waiting.ticket)
                                     : dupes->WriteMsg(*msg, Boards(), OpenFiles);
  if (written)
    NoteWrittenPath(dupes->GetPath(Boards()));
  else
    NoteStoreFailure();
  // Gathered: stored only once its batch is written, which SettleTosses
  // checks; a lost batch keeps the packet from this message on.
  if (written && waiting.ticket >= 0) {
    waiting.area = dupes;
    waiting.packetAt = packetAt;
    waiting.stored.From(*msg);
    PendingTosses.Add(std::move(waiting));
    if (PendingTosses.Full()) SettleTosses();
  }
  // The area stays open for the next duplicate and closes with the others,
  // but an Ezycom board closes after each message as in any area.
  if (std::toupper(static_cast<unsigned char>(dupes->Rec.BaseTyp)) == 'E') dupes->CloseBase();
}

void TMailEngine::SetPacketAside(TPktBase& pkt) {
  if (!StoreFailureCause.empty())
    MessageProc(-1, StoreFailureCause + ": Packet " + pkt.Path + " beiseitegelegt (.BAD)", 4);
  pkt.RenameExt("BAD");
}

void TMailEngine::MoveToBad(TMemMsg* msg) {
  if (!msg) return;
  ++Bad;
  UpdateStatus(StatusRow::Bad, static_cast<int32_t>(Bad));
  if (TestFlag(ProcessorFlag::KillBadMails)) {
    if (DebugMode) MessageProc(0, "Badmsg gelöscht -> Kill Badmsg Flag", 1);
    return;
  }
  TArea* bad = BadArea();
  if (!bad) {
    // Dropped, it would be lost with its packet: the packet is kept instead.
    const std::string cause = AreaList && !AreaList->Items.empty()
                                  ? "kein Badarea angelegt"
                                  : "keine Areas (txrarea.ini fehlt oder ist nicht lesbar)";
    AddSysopReport(cause);
    NoteStoreFailure(cause);
    return;
  }
  TMemMsg copy(*msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    NoteStoreFailure();
    return;
  }
  copy.SetAttr(kClearedOnFiling, false);
  const std::string tag = AreaTagOf(copy);
  if (copy.Header.MsgType == MsgType::Echomail && !tag.empty()) copy.SetKludge(kOrigArea, tag);
  if (bad->WriteMsg(copy, Boards(), OpenFiles))
    NoteWrittenPath(bad->GetPath(Boards()));
  else
    NoteStoreFailure();
  bad->CloseBase();
}
