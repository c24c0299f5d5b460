// The messages of one open inbound packet: netmail to the netmail folder,
// echomail checked and stored in its area, the refused ones filed as bad or
// duplicate; then the packet is erased, or set aside when anything of it
// could not be read or stored.
#include "platform/file_system.h"
#include "shared/config/area_tag.h"
#include "shared/config/base_globals.h"
#include "shared/config/language_table.h"
#include "shared/config/message_proc.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/exit_level.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/sayerr_line.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Result codes of one message, OR-ed over the packet.
namespace TossResult {
constexpr int Accepted = 0;
constexpr int Netmail = 1;
constexpr int IsBad = 2;
constexpr int Dupe = 5;
constexpr int Stop = 8;
}  // namespace TossResult

// An untrusted packet may bring this many netmails; the next one stops it.
constexpr int kUntrustedNetmails = 25;

constexpr TMsgAttr kClearedOnToss =
    MsgAttr::Local | MsgAttr::InTransit | MsgAttr::Read | MsgAttr::Sent | MsgAttr::KillSent |
    MsgAttr::Hold | MsgAttr::Crash | MsgAttr::Immediate | MsgAttr::Direct | MsgAttr::TruncFile |
    MsgAttr::KillFile | MsgAttr::Orphan;

std::string DamageText(uint16_t status) {
  switch (status) {
    case MsgBaseStatus::ReadError: return "Dos Datei-Lesefehler";
    case MsgBaseStatus::WriteError: return "Dos Datei-Schreibfehler";
    case MsgBaseStatus::CreateFailed: return "Dos Datei-Erstellen-Fehler";
    case MsgBaseStatus::TrailingData: return "Daten nach logischem Ende des Packets";
    case MsgBaseStatus::BadFormat: return "Kein FTS Typ 2 Packet";
    case MsgBaseStatus::DamagedMsg: return "Namensfeld ohne Abschluss";
    default: return "";
  }
}

std::string FirstTextLine(TMemMsg& msg, size_t max) {
  msg.GotoBody();
  std::string line;
  msg.ReadBodyLine(line, max);
  return line;
}

}  // namespace

bool TMailEngine::DiskSpaceOk(const std::string& dir) {
  if (dir.empty() || MinDiskSpace <= 0) return true;
  const int64_t free = platform::FreeDiskSpace(dir);
  if (free < 0 || free / 1024 >= MinDiskSpace) return true;
  MessageProc(-1, LangText(9) + " " + dir, 255);
  return false;
}

void TMailEngine::TossPktMessages(std::unique_ptr<TPktBase>& pkt, TLink* link, int pktClass) {
  if (!pkt) return;
  if (!DiskSpaceOk(OutBound) || !DiskSpaceOk(TmpOutBound)) {
    pkt->Close();
    if (OpenFileCount > 0) --OpenFileCount;
    pkt.reset();
    return;
  }
  if (link && LinkList) {
    TNodeAddr orig{};
    pkt->GetOrig(orig);
    LinkList->UpdateCapability(pkt->PacketKind(), link->Rec.Address);
    LinkList->UpdateLastIn(zndate::TODAY(), link->Rec.Address);
  }
  ClearStoreFailure();
  bool stopped = false;
  TossMessagesOf(*pkt, link, pktClass, stopped);
  WriteToArea(nullptr, nullptr);
  CloseLinkPackets(nullptr, 0);

  if (OpenFileCount > 0) --OpenFileCount;
  const bool unreadable = pkt->IsCutShort() || pkt->Status == MsgBaseStatus::ReadError;
  if (stopped) {
    pkt->RenameExt("XXX");
    MessageProc(-1, LangText(108) + " " + LangText(109), 2);
    MessageProc(1, LangText(111), 2);
  } else if (StoreFailed || unreadable) {
    // Something of it is not stored anywhere: keep the packet.
    AddSysopReport("PKT " + pkt->Path + " nicht vollstaendig verarbeitet, beiseitegelegt");
    SetPacketAside(*pkt);
  } else {
    // The toss buffer is flushed with every packet; the packet itself goes
    // with the next commit, once everything it gave is on the disk.
    FlushTossBuffer();
    pkt->Close();
    PendingErase.push_back(pkt->Path);
  }
  pkt.reset();
}

void TMailEngine::TossMessagesOf(TPktBase& pkt, TLink* link, int pktClass, bool& stopped) {
  TMemMsg msg;
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    StoreFailed = true;
    return;
  }
  int netmailsOfPacket = 0;
  const bool untrusted = !link && pktClass < 0;
  while (!stopped && pkt.ReadMsgInto(msg) == 0) {
    int code = TossResult::Accepted;
    msg.SetAttr(kClearedOnToss, false);
    ++Imported;

    if (pkt.Status != MsgBaseStatus::Ok) {
      code = TossResult::IsBad;
      const std::string text = DamageText(pkt.Status);
      if (!text.empty()) {
        AddSysopReport(text + " in PKT " + pkt.Path);
        if (DebugMode) MessageProc(-1, text + " in PKT " + pkt.Path, 1);
      }
      if (pkt.Status == MsgBaseStatus::TrailingData) {
        TNodeAddr from{};
        if (link) from = link->Rec.Address; else pkt.GetOrig(from);
        SayErr(from, SayErrCode::TxtNachEom, FirstTextLine(msg, 40));
        pkt.ClearStatus();
        msg.ClearStatus();
      }
    }

    if (code == TossResult::Accepted && msg.Header.MsgType == MsgType::Netmail) {
      ProcessNetmail(&msg, link, pktClass);
      ++Netmails;
      UpdateStatus(12, std::to_string(Netmails));
      code = TossResult::Netmail;
      if (untrusted && ++netmailsOfPacket > kUntrustedNetmails) {
        AddSysopReport(LangText(107) + " " + pkt.Path + " " + LangText(109));
        stopped = true;
      }
    } else if (code == TossResult::Accepted && untrusted) {
      AddSysopReport(LangText(108) + " " + pkt.Path + " " + LangText(109));
      stopped = true;
    } else if (code == TossResult::Accepted) {
      code = TossEchomail(msg, link, pktClass);
    }

    if (code == TossResult::IsBad) MoveToBad(&msg);
    if (OpenFileCount >= MaxFilesOpen) CloseLinkPackets(nullptr, 0);
  }
}

// One echomail: area, admission, duplicates, forwarding, storing.
int TMailEngine::TossEchomail(TMemMsg& msg, TLink* link, int pktClass) {
  std::string tag;
  msg.GetAreaTag(tag);
  TArea* area = FindArea(tag);
  if (pktClass <= PktClass::Secure) {
    if (BadMsgCheck(&msg, area, link)) return TossResult::IsBad;
  } else if (!area) {
    area = IsAcceptableAreaTag(tag) ? AutoCreateArea(tag, link) : nullptr;
  }
  if (!area) {
    AddSysopReport(LangText(110) + " (" + tag + ")");
    return TossResult::IsBad;
  }
  if (pktClass <= PktClass::Secure) {
    if (DupeCheck(area, &msg, link) != DupeKind::New) {
      MoveToDupe(&msg);
      UpdateStatus(13, std::to_string(Dupes));
      return TossResult::Dupe;
    }
    TNodeAddr orig{};
    msg.GetOrig(orig);
    if (area->TestFlag(AreaFlag::CheckAka) && link && link->TestFlag(LinkFlag::SendErrMsg) &&
        orig.Zone != 0 && area->Rec.MainAka.Zone != 0 && orig.Zone != area->Rec.MainAka.Zone &&
        FindLink(orig))
      SayErr(orig, SayErrCode::EchoAkaErr, area->Rec.Tag + " benutze Aka " + znstring::ADDRTOADDRSTR(orig));
  }
  // Forward when anyone besides the sender is connected; an uplink may write
  // without being connected, so one connected link can be a receiver.
  bool otherReceiver = pktClass >= PktClass::Local;
  for (const TLink* connected : area->Links)
    if (connected != link) otherReceiver = true;
  if (otherReceiver) {
    TNodeAddr orig{};
    msg.GetOrig(orig);
    ExportToLinks(area, &msg, link);
    msg.SetOrig(orig);
  }
  ++area->Rec.Flow;
  ++area->Rec.TodayFlow;
  WriteToArea(area, &msg);
  if (TestFlag(ProcessorFlag::PickAliasMsg) && IsAlias(msg.GetTo())) {
    CloseLinkPackets(nullptr, 0);
    AliasCopy(&msg, area);
  }
  return TossResult::Accepted;
}
