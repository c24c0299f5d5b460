/*
 * Walks the netmail folder once for the PACK task, one message at a time. PackOne reads each
 * message into the caller's buffer, Decide and ApplyAttributes fill a Decision used for that
 * message alone, Send acts on it, and Dispose writes the header back or deletes the message.
 * Packets go through the outlet, and Run closes them only after the whole pass. Bounces go through
 * TNetmailProcessing on the same context, so they are written into the context's folder and queue
 * a further pack.
 */
#include "shared/engine/netmail/netmail_pack.h"

#include <string>

#include "shared/config/area_collection.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/engine/netmail/netmail_convert.h"
#include "shared/engine/netmail/netmail_processing.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

namespace {

// A netmail that passed this system more often went round in a loop.
constexpr int kLoopLimit = 3;

}  // namespace

bool TNetmailPack::Flag(uint32_t flag) const { return c_.settings.TestFlag(flag); }

bool TNetmailPack::IsOwn(const TNodeAddr& addr) const { return IsOwnAka(c_.settings.AkaList, addr); }

void TNetmailPack::Run(TMsgBase& folder, TMemMsg& msg, const bool& aborted) {
  MessageProc(0, LangText(203), 0);
  // The pass starts at the first message whatever the folder stood on, and an abort is checked
  // only between messages.
  folder.SeekMsg(1);
  while (folder.Found() && !aborted) {
    PackOne(folder, msg);
    folder.SeekNext();
  }
  // Packets are closed even after an abort, so what was appended reaches the disk.
  c_.outlet.CloseLinkPackets();
  MessageProc(0, LangText(204), 0);
}

void TNetmailPack::PackOne(TMsgBase& folder, TMemMsg& msg) {
  // The number is taken before the read, and Send and Dispose rewrite or delete by this number.
  const int32_t n = folder.CurrentMsgNum();
  folder.ReadMsg(&msg);
  msg.SetType(MsgType::Netmail);
  TNodeAddr dest{};
  msg.GetDest(dest);
  // A read that did not leave the folder status Ok is never sent, but Dispose still runs on it.
  const Decision d = Decide(folder.Status == MsgBaseStatus::Ok, msg, dest);
  if (d.send) Send(folder, n, msg, d);
  // Dispose runs whether or not the message was sent; it alone writes the header back or deletes
  // the message.
  Dispose(folder, n, msg);
}

TNetmailPack::Decision TNetmailPack::Decide(bool readOk, TMemMsg& msg, const TNodeAddr& dest) const {
  Decision d;
  d.destOwn = IsOwn(dest);
  // Example: an unsent netmail to the link 2:240/5 goes on. One to an own aka, one already Sent,
  // or one with zone 0 stops here with markSent still true, which Send never sees.
  d.send = readOk && !msg.TestAttr(MsgAttr::Sent) && !d.destOwn && dest.Zone != 0;
  if (!d.send) return d;
  bool routingFailed = false;
  d.link = FindRouteLink(c_, dest, &routingFailed);
  // A slip in the routing file must not send the netmail straight to a
  // system the mailer never calls: it waits until the file is mended.
  if (routingFailed && msg.TestAttr(MsgAttr::Local) &&
      !msg.TestAttr(MsgAttr::Crash | MsgAttr::Direct | MsgAttr::FileAttach | MsgAttr::FileRequest)) {
    MessageProc(-1, "Netmail an " + AddrText(dest) + " bleibt im Netmailordner: " + c_.homeDir + RouteFileName +
                        " nennt wegen eines Fehlers keinen Link dafuer", 4);
    MarkMailLeftWaiting();
    d.send = false;
    d.markSent = false;
  }
  // Without a route, a point of an own node counts as own. Dest 2:240/100.3 with own aka 2:240/100
  // sets destOwn and ownPoint, which keeps Send from looking for a way back.
  if (!d.link && dest.Point != 0 && IsOwn(TNodeAddr{dest.Zone, dest.Net, dest.Node, 0})) {
    d.destOwn = true;
    d.ownPoint = true;
  }
  // A message with no link is never marked sent. A local one keeps send as it stands, while a
  // remote one is taken up only to be bounced, when it is in transit and BounceBadDestNM is on.
  if (!d.link) {
    d.markSent = false;
    if (!msg.TestAttr(MsgAttr::Local)) {
      d.bounceOnly = msg.TestAttr(MsgAttr::InTransit) && Flag(ProcessorFlag::BounceBadDestNM);
      d.send = d.bounceOnly;
    }
  }
  ApplyAttributes(msg, dest, d);
  return d;
}

void TNetmailPack::ApplyAttributes(const TMemMsg& msg, const TNodeAddr& dest, Decision& d) const {
  // A routed message that was Read, or that fails the test on the Local|InTransit mask, is taken
  // off its route and not sent.
  if (d.link && (msg.TestAttr(MsgAttr::Read) || !msg.TestAttr(MsgAttr::Local | MsgAttr::InTransit))) {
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
  // Crash, Direct and FileAttach keep a link only when it is the destination itself; a routed hop
  // is dropped.
  const bool exactLink = d.link && d.link->Rec.Address == dest;
  if (msg.TestAttr(MsgAttr::Crash) || msg.TestAttr(MsgAttr::Direct)) {
    d.markSent = false;
    if (!exactLink) d.link = nullptr;
  }
  const uint16_t mailer = c_.settings.MailerStyle();
  if (msg.TestAttr(MsgAttr::FileAttach)) {
    d.markSent = false;
    d.ownPoint = true;
    // File attaches stay in the folder for a FrontDoor-style mailer, and for a Binkley-style one
    // unless HandleFAttachNM is on.
    if (mailer == FrontdoorStyle) d.send = false;
    if (mailer == BinkleyStyle && !Flag(ProcessorFlag::HandleFAttachNM)) d.send = false;
    if (!exactLink) d.link = nullptr;
  }
  // A link that does not take this kind of netmail (hold or normal) still gets the Via line in
  // Send, but with markSent false the message takes the mailer branch instead of the packet.
  if (d.link) {
    const uint32_t needed = msg.TestAttr(MsgAttr::Hold) ? LinkFlag::PackHoldNet : LinkFlag::PackNetmail;
    if (!d.link->TestFlag(needed)) d.markSent = false;
  }
}

void TNetmailPack::Send(TMsgBase& folder, int32_t n, TMemMsg& msg, const Decision& d) {
  TNodeAddr dest{}, orig{};
  msg.GetDest(dest);
  msg.GetOrig(orig);
  std::string line = "pack Netmail from " + AddrText(orig) + "  to " + AddrText(dest);
  if (d.link) {
    line += "  via " + AddrText(d.link->Rec.Address);
    TNodeAddr via = d.link->Rec.UseAka;
    // A UseAka with zone 0 is replaced by the best own aka for the link's address. SendToLink
    // counts this same Via line.
    if (via.Zone == 0) FindBestAka(c_.settings.AkaList, d.link->Rec.Address, via);
    msg.AddVia(via, ProgName + " " + ProgVersion);
  }
  // A netmail in transit that no route takes on goes back to its sender
  // when a link carries mail for the sender, rather than to the mailer.
  TLink* back = nullptr;
  // Only a message without a link, with neither destOwn nor ownPoint set, in transit, and with
  // BounceBadDestNM on, looks for a way back. It tries a configured link for the sender first,
  // then a route to it.
  if (!d.link && !d.destOwn && !d.ownPoint && msg.TestAttr(MsgAttr::InTransit) &&
      Flag(ProcessorFlag::BounceBadDestNM)) {
    back = c_.links ? c_.links->FindLink(orig) : nullptr;
    if (!back) back = FindRouteLink(c_, orig);
  }
  if (back) {
    TNetmailProcessing(c_).Bounce(msg, nullptr);
    // Read and Sent let Dispose treat the original as done, and the bounce written to the folder
    // carries it back.
    msg.SetAttr(MsgAttr::Read | MsgAttr::Sent, true);
  } else if (d.bounceOnly) {
    // No way back either: it stays for the sysop.
  } else if (!d.markSent) {
    // For a Binkley-style mailer the message is converted into its outbound, and the header is
    // rewritten only when the conversion succeeded. For other mailer styles the message waits in
    // the folder.
    if (c_.settings.MailerStyle() == BinkleyStyle && ConvertNetmail(c_, msg, d.link))
      folder.RewriteHeader(n, msg.Header);
  } else {
    MessageProc(0, line, 4);
    if (d.link) SendToLink(msg, *d.link);
  }
}

void TNetmailPack::SendToLink(TMemMsg& msg, TLink& link) {
  if (DebugMode) {
    MessageProc(0, "      check PingPong-Route ", 1);
    MessageProc(0, "check VIA Lines of Netmail", 1);
  }
  const std::string viaLine = "\x01Via " + AddrText(link.Rec.UseAka);
  // Count starts at -1 because Send has already added a Via line for this link. Example from the
  // test: three earlier Via lines plus the new one give 4 finds, count 3, and the message is still
  // packed; five earlier lines give count 5, a loop.
  int count = -1;
  for (bool found = msg.FindText(viaLine); found; found = msg.FindNext(viaLine)) ++count;
  if (count <= kLoopLimit) {
    // The packet must hold the message on the disk before the folder lets
    // go of it; a message that did not get there stays unsent.
    if (c_.outlet.AppendToLinkPacket(link, msg)) msg.SetAttr(MsgAttr::Sent, true);
    return;
  }
  TNodeAddr dest{}, orig{};
  msg.GetDest(dest);
  msg.GetOrig(orig);
  // The link's sysop gets a MsgRouting notice naming the sender and the addressee with their
  // addresses.
  c_.outlet.SayErr(link.Rec.Address, SayErrCode::MsgRouting,
                   "von: " + msg.GetFrom() + " (" + AddrText(orig) + ")  an: " + msg.GetTo() + " (" +
                       AddrText(dest) + ")");
  MessageProc(1, "... " + std::to_string(count) + "x hier gewesen", 1);
  if (DebugMode) MessageProc(0, "eigene Aka mehr als 3x in VIA gefunden", 1);
  // The bounce is given the link, so it can add that the link is inactive. The original then goes
  // to the bad area with a line inserted at its body.
  TNetmailProcessing(c_).Bounce(msg, &link);
  msg.GotoBody();
  msg.InsertLine(LangText(121));
  c_.outlet.MoveToBad(msg);
  // Marking it sent keeps it from going round again, and Dispose may then delete it.
  msg.SetAttr(MsgAttr::Sent, true);
}

void TNetmailPack::Dispose(TMsgBase& folder, int32_t n, TMemMsg& msg) {
  // Either the global KillSentNM flag or the message's own KillSent attribute asks for deletion
  // after sending.
  const bool killSent = Flag(ProcessorFlag::KillSentNM) || msg.TestAttr(MsgAttr::KillSent);
  if (!killSent) {
    // Without kill-sent, the header goes back with whatever Send set, such as Sent or Read.
    folder.RewriteHeader(n, msg.Header);
    return;
  }
  // Under kill-sent, an unsent message is left as the folder has it, and its header is not
  // rewritten here.
  if (!msg.TestAttr(MsgAttr::Sent)) return;
  // Without its copy the message stays, marked sent, and the copy is tried
  // again on the next run.
  if (CopySentNetmail(msg))
    folder.DeleteMsg(n);
  else
    folder.RewriteHeader(n, msg.Header);
}

bool TNetmailPack::CopySentNetmail(TMemMsg& msg) {
  const std::string& sentArea = c_.settings.SentArea;
  // Nothing to copy counts as copied, so Dispose may delete. That is the case when the flag is
  // off, the message is not local, or no sent area is named.
  if (!Flag(ProcessorFlag::CopySentNetmail) || !msg.TestAttr(MsgAttr::Local) || sentArea.empty()) return true;
  TArea* area = c_.areas ? c_.areas->Find(sentArea) : nullptr;
  // An unknown sent area is reported but does not hold the message back.
  if (!area) {
    MessageProc(-1, LangText(211) + sentArea, 4);
    return true;
  }
  // The area's own write creates a base that is not there yet.
  msg.SetType(MsgType::Netmail);
  bool copied = area->WriteMsg(msg, {c_.settings.HMBPath, c_.settings.EzyMsgBase}, c_.openFiles);
  area->CloseBase();
  // A failure reported when the base is closed also counts as a failed copy, so the message stays
  // in the folder.
  if (c_.areas->TakeCloseFailures()) copied = false;
  if (!copied)
    MessageProc(-1, "Kopie in " + sentArea + " nicht geschrieben (" + area->WriteFailure +
                        "), gesendete Netmail bleibt im Ordner", 4);
  return copied;
}
