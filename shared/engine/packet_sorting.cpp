// Inbound packets one by one: who sent them, whether their header can be
// trusted, and what becomes of the file.
#include <vector>

#include "platform/abort_flag.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

void TMailEngine::TossPktList(std::vector<std::string>* list, PktClass pktClass) {
  if (!list || list->empty()) return;
  std::unique_ptr<TLink> localSender;
  if (pktClass >= PktClass::Local) localSender = MakeLocalSender();
  toss_.Commit().StartCounting();
  UpdateStatus(StatusRow::PacketTotal, static_cast<int32_t>(list->size()));
  for (size_t index = 0; index < list->size(); ++index) {
    const std::string name = (*list)[index];
    UpdateStatus(StatusRow::PacketIndex, static_cast<int32_t>(index));
    auto pkt = std::make_unique<TPktBase>();
    pkt->SetPath(name);
    const uint16_t opened = pkt->Open();
    if (opened == MsgBaseStatus::Ok && pkt->PacketKind() != PktKind::Unknown) {
      OpenFiles.Hold(1);
      if (DebugMode) MessageProc(0, "PKT open  " + name, 1);
    } else {
      // Too short, unreadable or of another type: set aside once, so that it
      // is not reported again on every run.
      const std::string why =
          opened != MsgBaseStatus::Ok
              ? (opened == MsgBaseStatus::TooShort ? "kuerzer als ein Packet-Header"
                                                   : "nicht zu oeffnen")
              : "Typ " + std::to_string(pkt->Header().PktType) + ", kein Typ-2-Packet";
      pkt->RenameExt("BAD");
      // A packet this user may not read waits for the sysop's rights; a
      // short or foreign one is damaged data from outside.
      if (opened != MsgBaseStatus::Ok && opened != MsgBaseStatus::TooShort) MarkMailLeftWaiting();
      MessageProc(-1, "Fehler: PKT " + name + " " + why + ", als .BAD beiseitegelegt", 4);
      AddSysopReport("PKT " + name + " " + why + ", beiseitegelegt");
      pkt.reset();
    }
    if (pkt) {
      TNodeAddr orig{}, dest{};
      pkt->GetOrig(orig);
      pkt->GetDest(dest);
      if (localSender) localSender->Rec.Address = orig;
      UpdateStatus(StatusRow::PacketFrom, orig);
      UpdateStatus(StatusRow::PacketTo, dest);
      UpdateStatus(StatusRow::PacketName, name);
      TLink* link = nullptr;
      PktClass cls = pktClass;
      PktCheck status = PktCheck::Accepted;
      if (pktClass >= PktClass::Local) {
        link = localSender.get();
        cls = PktClass::Local;
      } else if (pktClass == PktClass::Secure) {
        link = FindLink(orig);
        if (link || TestFlag(ProcessorFlag::StrictAkaCheck)) status = CheckPktHeader(pkt.get(), link);
        if (!link) {
          cls = PktClass::Insecure;
          status = PktCheck::Accepted;
        }
      } else {
        cls = PktClass::Insecure;
      }
      switch (status) {
        case PktCheck::Accepted:
          if (DebugMode)
            MessageProc(0, link ? "toss PKT from " + AddrText(link->Rec.Address)
                                : std::string("toss PKT from ? unknown ?"),
                        2);
          TossPktMessages(pkt, link, cls);
          break;
        case PktCheck::NotForUs:
          pkt->RenameExt("DST");
          MarkMailLeftWaiting();
          OpenFiles.Release(1);
          MessageProc(-1, LangText(104), 4);
          AddSysopReport(LangText(104));
          break;
        default:
          pkt->RenameExt("PWD");
          MarkMailLeftWaiting();
          OpenFiles.Release(1);
          MessageProc(-1, LangText(105), 4);
          AddSysopReport(LangText(105));
          break;
      }
    }
    if ((toss_.Commit().HasTossedPackets() || toss_.Pending().WaitingPackets() > 0) && BatchFull())
      CommitTossedPackets();
    if (TimeLimitReached()) {
      Aborted = true;
      MessageProc(0, LangText(34), 1);
    }
    if (platform::AbortRequested()) Aborted = true;
    if (Aborted) {
      MessageProc(1, "Abbruchbedingung erfuellt", 1);
      list->clear();
      break;
    }
  }
  // The areas were kept open from packet to packet; what the last packets
  // gave them is written first.
  SettleTosses();
  WriteToArea(nullptr, nullptr, false);
  WriteTossBuffer(nullptr);
  // The last batch is waited for, so no packet of the list waits for a sync
  // when it returns; forced, since packets set aside may have given some.
  CommitTossedPackets(true);
  // An area created for a local packet took the local sender as its link;
  // it goes with the list, so no area may keep it.
  if (localSender && AreaList)
    for (const auto& area : AreaList->Items) std::erase(area->Links, localSender.get());
}
