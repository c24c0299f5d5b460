// The PACK task: one pass through the netmail folder. Each netmail is put
// into its link's outbound packet, handed to the mailer (converted into a
// Binkley-style outbound, or left in the folder for a FrontDoor-style
// mailer), bounced, or left alone; routing loops are caught by the Via
// lines. A message is deleted or marked sent only after what was written
// from it is on the disk: a crash may send a netmail twice, never lose it.
#include "platform/atomic_file.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/netmail/netmail_convert.h"
#include "shared/engine/netmail/netmail_processing.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kLoopLimit = 3;

// What this pass decided for one message.
struct PackDecision {
  bool send = false;
  bool markSent = true;
  bool ownPoint = false;
  bool destOwn = false;
  // Netmail in transit without a route, taken up only to go back to its
  // sender (BounceBadDestNM); never handed to the mailer.
  bool bounceOnly = false;
  TLink* link = nullptr;
};

}  // namespace

void TTaskDriver::Pack() {
  WriteLog(LogKind::Befehl, nullptr, nullptr, "PACK");
  if (!OutboundWritable()) return;
  TMsgBase* folder = NetmailFolder();
  if (!folder) {
    MessageProc(-1, LangText(11), 4);
    return;
  }
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 4);
    return;
  }
  const bool binkley = MailerStyle() == BinkleyStyle;
  const bool frontDoor = MailerStyle() == FrontdoorStyle;
  TNetmailProcessing netmail(netmailContext_);

  MessageProc(0, LangText(203), 0);
  folder->SeekMsg(1);
  while (folder->Found() && !Aborted) {
    const int32_t n = folder->CurrentMsgNum();
    folder->ReadMsg(&msg);
    msg.SetType(MsgType::Netmail);
    TNodeAddr dest{}, orig{};
    msg.GetDest(dest);
    msg.GetOrig(orig);

    PackDecision d;
    d.destOwn = IsOwnAka(dest);
    d.send = folder->Status == MsgBaseStatus::Ok && !msg.TestAttr(MsgAttr::Sent) && !d.destOwn &&
             dest.Zone != 0;
    if (d.send) {
      bool routingFailed = false;
      d.link = FindRouteLink(dest, &routingFailed);
      // A slip in the routing file must not send the netmail straight to a
      // system the mailer never calls: it waits until the file is mended.
      if (routingFailed && msg.TestAttr(MsgAttr::Local) &&
          !msg.TestAttr(MsgAttr::Crash | MsgAttr::Direct | MsgAttr::FileAttach | MsgAttr::FileRequest)) {
        MessageProc(-1, "Netmail an " + AddrText(dest) + " bleibt im Netmailordner: " + HomeDir + RouteFileName +
                            " nennt wegen eines Fehlers keinen Link dafuer", 4);
        MarkMailLeftWaiting();
        d.send = false;
        d.markSent = false;
      }
      if (!d.link && dest.Point != 0 && IsOwnAka(TNodeAddr{dest.Zone, dest.Net, dest.Node, 0})) {
        d.destOwn = true;
        d.ownPoint = true;
      }
      if (!d.link) {
        d.markSent = false;
        if (!msg.TestAttr(MsgAttr::Local)) {
          d.bounceOnly = msg.TestAttr(MsgAttr::InTransit) && TestFlag(ProcessorFlag::BounceBadDestNM);
          d.send = d.bounceOnly;
        }
      }
      if (d.link && (msg.TestAttr(MsgAttr::Read) ||
                     !msg.TestAttr(MsgAttr::Local | MsgAttr::InTransit))) {
        d.link = nullptr;
        d.ownPoint = true;
        d.markSent = false;
        d.send = false;
      }
      if (msg.TestAttr(MsgAttr::FileRequest)) {
        d.markSent = false;
        d.ownPoint = true;
        d.link = nullptr;
        d.send = false;
      }
      const bool exactLink = d.link && d.link->Rec.Address == dest;
      if (msg.TestAttr(MsgAttr::Crash) || msg.TestAttr(MsgAttr::Direct)) {
        d.markSent = false;
        if (!exactLink) d.link = nullptr;
      }
      if (msg.TestAttr(MsgAttr::FileAttach)) {
        d.markSent = false;
        d.ownPoint = true;
        if (frontDoor) d.send = false;
        if (binkley && !TestFlag(ProcessorFlag::HandleFAttachNM)) d.send = false;
        if (!exactLink) d.link = nullptr;
      }
      if (d.link) {
        const uint32_t needed =
            msg.TestAttr(MsgAttr::Hold) ? LinkFlag::PackHoldNet : LinkFlag::PackNetmail;
        if (!d.link->TestFlag(needed)) d.markSent = false;
      }
    }

    if (d.send) {
      std::string line = "pack Netmail from " + AddrText(orig) + "  to " + AddrText(dest);
      if (d.link) {
        line += "  via " + AddrText(d.link->Rec.Address);
        TNodeAddr via = d.link->Rec.UseAka;
        if (via.Zone == 0) FindBestAka(d.link->Rec.Address, via);
        msg.AddVia(via, ProgName + " " + ProgVersion);
      }
      // A netmail in transit that no route takes on goes back to its sender
      // when a link carries mail for the sender, rather than to the mailer.
      TLink* back = nullptr;
      if (!d.link && !d.destOwn && !d.ownPoint && msg.TestAttr(MsgAttr::InTransit) &&
          TestFlag(ProcessorFlag::BounceBadDestNM)) {
        back = FindLink(orig);
        if (!back) back = FindRouteLink(orig);
      }
      if (back) {
        netmail.Bounce(msg, nullptr);
        msg.SetAttr(MsgAttr::Read | MsgAttr::Sent, true);
      } else if (d.bounceOnly) {
        // No way back either: it stays for the sysop.
      } else if (!d.markSent) {
        if (binkley && ConvertNetmail(netmailContext_, msg, d.link)) folder->RewriteHeader(n, msg.Header);
      } else {
        MessageProc(0, line, 4);
        if (d.link) {
          if (DebugMode) {
            MessageProc(0, "      check PingPong-Route ", 1);
            MessageProc(0, "check VIA Lines of Netmail", 1);
          }
          const std::string viaLine = "\x01Via " + AddrText(d.link->Rec.UseAka);
          int count = -1;
          for (bool found = msg.FindText(viaLine); found; found = msg.FindNext(viaLine)) ++count;
          if (count > kLoopLimit) {
            SayErr(d.link->Rec.Address, SayErrCode::MsgRouting,
                   "von: " + msg.GetFrom() + " (" + AddrText(orig) + ")  an: " + msg.GetTo() +
                       " (" + AddrText(dest) + ")");
            MessageProc(1, "... " + std::to_string(count) + "x hier gewesen", 1);
            if (DebugMode) MessageProc(0, "eigene Aka mehr als 3x in VIA gefunden", 1);
            netmail.Bounce(msg, d.link);
            msg.GotoBody();
            msg.InsertLine(LangText(121));
            toss_.MoveToBad(msg);
            msg.SetAttr(MsgAttr::Sent, true);
          } else {
            // The packet must hold the message on the disk before the folder
            // lets go of it; a message that did not get there stays unsent.
            if (AppendToLinkPacket(*d.link, msg)) msg.SetAttr(MsgAttr::Sent, true);
          }
        }
      }
    }

    const bool killSent = TestFlag(ProcessorFlag::KillSentNM) || msg.TestAttr(MsgAttr::KillSent);
    if (killSent) {
      if (msg.TestAttr(MsgAttr::Sent)) {
        // Without its copy the message stays, marked sent, and the copy is
        // tried again on the next run.
        if (CopySentNetmail(msg))
          folder->DeleteMsg(n);
        else
          folder->RewriteHeader(n, msg.Header);
      }
    } else {
      folder->RewriteHeader(n, msg.Header);
    }
    folder->SeekNext();
  }
  CloseLinkPackets(nullptr, 0);
  MessageProc(0, LangText(204), 0);
}

bool TTaskDriver::AppendToLinkPacket(TLink& link, TMemMsg& msg) {
  if (!link.WritePacketMsg(&msg, NullAddr, PacketOut())) return false;
  if (!link.Packet) return true;  // closed at its size limit
  const bool closed = link.Packet->Close() == MsgBaseStatus::Ok;
  link.ClosePacket(!BatchedLinkPackets);
  return closed;
}

// A sent local netmail is kept in the sent area before it leaves the folder.
bool TTaskDriver::CopySentNetmail(TMemMsg& msg) {
  if (!TestFlag(ProcessorFlag::CopySentNetmail) || !msg.TestAttr(MsgAttr::Local) ||
      SentArea.empty())
    return true;
  TArea* area = FindArea(SentArea);
  if (!area) {
    MessageProc(-1, LangText(211) + SentArea, 4);
    return true;
  }
  // The area's own write creates a base that is not there yet.
  msg.SetType(MsgType::Netmail);
  bool copied = area->WriteMsg(msg, Boards(), OpenFiles);
  area->CloseBase();
  if (AreaList->TakeCloseFailures()) copied = false;
  if (!copied)
    MessageProc(-1, "Kopie in " + SentArea + " nicht geschrieben (" + area->WriteFailure +
                        "), gesendete Netmail bleibt im Ordner", 4);
  return copied;
}
