// Inbound netmail into the netmail folder, receipts, alias copies of
// echomail, and bounces of undeliverable netmail.
#include <vector>

#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/exit_level.h"
#include "shared/engine/attach_names.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/task_bits.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

// This is the length a joined file-attach subject must stay below; a longer list is split over
// several netmails.
constexpr size_t kSubjectLength = 72;
// This is the buffer size of a return receipt.
constexpr int32_t kReceiptBuffer = 10000;

std::string Version() { return ProgName + " v" + ProgVersion; }

}  // namespace

std::string TMailEngine::InboundOfClass(PktClass pktClass) const {
  // Unsecure packets use UnSecInBound and local packets use LocalInbound; every other class uses
  // InBound.
  if (pktClass == PktClass::Insecure) return UnSecInBound;
  if (pktClass == PktClass::Local) return LocalInbound;
  return InBound;
}

bool TMailEngine::StoreNetmail(TMemMsg& msg) {
  // A write counts only if WriteMsg returns 0 and the base status stays Ok. Otherwise the failure
  // is reported and noted.
  if (NetmailBase->WriteMsg(&msg) == 0 && NetmailBase->Status == MsgBaseStatus::Ok) {
    NoteWrittenPath(NetmailBase->Path);
    return true;
  }
  MessageProc(-1, "Error: " + LangText(113), 255);
  NoteStoreFailure();
  return false;
}

// Every attached file is looked for in the inbound the packet came from,
// never anywhere else: a remote system names no file of ours.
void TMailEngine::RewriteAttachNames(TMemMsg& msg, PktClass pktClass) {
  const std::string dir = InboundOfClass(pktClass);
  std::vector<std::string> names = AttachNames(msg.GetSubject());
  std::string subject;
  // Names are taken from last to first. A name is dropped if SafeFilePart leaves nothing of it.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string part = SafeFilePart(*it);
    if (part.empty()) {
      MessageProc(-1, "File attach: Name verworfen", 2);
      continue;
    }
    const std::string name = dir + part;
    // For example, a 60-character subject plus a 15-character name gives 60+1+15=76, which is not
    // below 72. The netmail is stored with the 60 characters, and the name starts a new subject. A
    // single name longer than 72 is still taken whole.
    if (subject.size() + 1 + name.size() < kSubjectLength || subject.empty()) {
      subject += (subject.empty() ? "" : " ") + name;
    } else {
      msg.SetSubject(subject);
      StoreNetmail(msg);
      subject = name;
    }
  }
  // The last group is left in the subject for the caller's own StoreNetmail.
  msg.SetSubject(subject);
}

void TMailEngine::ProcessNetmail(TMemMsg* msg, TLink* link, PktClass pktClass) {
  if (!msg) return;
  // Without a netmail base, the message goes to the toss buffer instead.
  if (!NetmailBase) {
    MessageProc(-1, LangText(112), 255);
    WriteTossBuffer(msg);
    return;
  }
  TNodeAddr dest{}, orig{};
  msg->GetDest(dest);
  msg->GetOrig(orig);
  // An empty netmail to an own address with no file attach is dropped. So is an empty "ARCmail"
  // from a known link in a packet that is not insecure.
  if (TestFlag(ProcessorFlag::Kill0ByteNM) && msg->TextLength() == 0) {
    if (!msg->TestAttr(MsgAttr::FileAttach) && IsOwnAka(dest)) {
      if (DebugMode) MessageProc(0, "kill 0-Byte Netmail >" + msg->GetSubject(), 1);
      return;
    }
    if (msg->GetFrom() == "ARCmail" && link && pktClass != PktClass::Insecure) return;
  }
  msg->SetAttr(MsgAttr::Private, true);
  if (dest.Zone == 0) {
    // A missing zone is taken from DefaultZone if one is set, otherwise from the sender's zone.
    dest.Zone = DefaultZone > 0 ? DefaultZone : orig.Zone;
    msg->SetDest(dest);
  }
  if (!IsOwnAka(dest)) {
    msg->RemoveKludge("\x01" "FLAGS");
    msg->SetAttr(MsgAttr::InTransit, true);
    // Transit mail from an insecure packet is held unless a link exists for its destination.
    if (pktClass == PktClass::Insecure) msg->SetAttr(MsgAttr::Hold, FindLink(dest) == nullptr);
  } else {
    msg->SetAttr(MsgAttr::InTransit, false);
  }
  const bool killSent = TestFlag(ProcessorFlag::KillSentNM);
  if (msg->TestAttr(MsgAttr::FileAttach)) {
    if (DebugMode)
      MessageProc(0, "File attach Msg erkannt: " + AddrText(orig) + " " + msg->GetFrom() + " " +
                         msg->GetSubject(), 1);
    msg->SetAttr(MsgAttr::KillFile, killSent);
    // An attach from an unknown link, or from a link without FAttachOk, is held.
    if (!link) {
      msg->SetAttr(MsgAttr::Hold, true);
      if (DebugMode) MessageProc(0, "Fattach von unbekanntem Link, MSG auf HOLD gesetzt", 1);
    } else if (!link->TestFlag(LinkFlag::FAttachOk)) {
      msg->SetAttr(MsgAttr::Hold, true);
      if (DebugMode) MessageProc(0, "Link kein Fattach Flag, MSG auf HOLD gesetzt", 1);
    }
  }
  msg->SetAttr(MsgAttr::KillSent, killSent);
  msg->SetAttr(MsgAttr::Sent, false);
  // The attach names are rewritten after the attributes are set, because RewriteAttachNames may
  // already store copies of the message.
  if (msg->TestAttr(MsgAttr::FileAttach)) RewriteAttachNames(*msg, pktClass);
  if (StoreNetmail(*msg)) {
    ExitLevel |= ExitBit::Netmail;
    // A receipt is sent only after the netmail itself was stored.
    if (msg->TestAttr(MsgAttr::ReceiptReq)) ReturnReceipt(msg);
  }
}

void TMailEngine::ReturnReceipt(TMemMsg* msg) {
  if (!msg || !msg->TestAttr(MsgAttr::ReceiptReq)) return;
  TNodeAddr dest{}, orig{};
  msg->GetDest(dest);
  msg->GetOrig(orig);
  // Only netmail for an own address gets a receipt. If the RRQ flag is off, the request is only
  // reported.
  if (!IsOwnAka(dest)) return;
  if (!TestFlag(ProcessorFlag::ReturnReceipt)) {
    const std::string text = "ReturnReceiptRequest von " + AddrText(orig) +
                             " nicht beantwortet, da RRQ-Flag ausgeschaltet";
    MessageProc(0, text, 4);
    AddSysopReport(text);
    return;
  }
  if (!NetmailBase) return;
  TMemMsg receipt(kReceiptBuffer);
  if (!receipt.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  MessageProc(0, "ReturnReceiptMsg to " + AddrText(orig), 4);
  receipt.Clear(MsgType::Netmail);
  receipt.SetSubject(LangText(2880));
  // From/To and Orig/Dest are swapped, so the receipt goes back to the sender from the address it
  // was sent to.
  receipt.SetFrom(msg->GetTo());
  receipt.SetTo(msg->GetFrom());
  receipt.SetDest(orig);
  receipt.SetOrig(dest);
  receipt.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  receipt.SetAttr(MsgAttr::KillSent, TestFlag(ProcessorFlag::KillSentNM));
  receipt.SetMsgId(MsgIdSerials);
  receipt.SetIntl();
  receipt.SetKludge("\x01PID:", Version());
  receipt.AppendLine(LangText(2881));
  receipt.AppendLine(LangText(2882) + msg->GetSubject());
  receipt.AppendLine(LangText(2883) + msg->GetTo() + "    " + AddrText(dest));
  receipt.AppendLine(LangText(2884));
  receipt.AppendLine("");
  receipt.AppendLine("--- " + ProgName);
  if (NetmailBase->WriteMsg(&receipt) == 0) NoteWrittenPath(NetmailBase->Path);
}

void TMailEngine::AliasCopy(TMemMsg* msg, TArea* area) {
  if (!msg || !area) return;
  MessageProc(0, "copy Alias Msg", 2);
  TMemMsg copy(*msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  const std::string aliasTag = FindAlias(msg->GetTo());
  // The target is the area named by the alias of the To name. Without one, the copy goes into the
  // netmail base.
  TArea* target = aliasTag.empty() ? nullptr : FindArea(aliasTag);
  if (!target && !NetmailBase) {
    MessageProc(-1, "kein Area fuer AliasCopy (" + msg->GetFrom() + ") gefunden", 2);
    return;
  }
  copy.ParseKludges();
  TNodeAddr orig{};
  copy.GetOrig(orig);
  // The copy's destination is the area's main address if it has a zone, otherwise the own address
  // best suited to the sender.
  TNodeAddr dest = area->Rec.MainAka.Zone != 0 ? area->Rec.MainAka : BestAkaFor(orig);
  copy.SetDest(dest);
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  // These are cleared so that the copy reads as new local mail and not as mail in transit or
  // already handled.
  copy.SetAttr(MsgAttr::InTransit | MsgAttr::Read | MsgAttr::Sent | MsgAttr::Crash, false);
  copy.SetIntl();
  copy.RemoveKludge("AREA:");
  copy.GotoBody();
  // The line naming the source area goes at the start of the body.
  copy.InsertLine(LangText(210) + " " + area->Rec.Tag);
  copy.SetType(MsgType::Netmail);
  if (target) {
    if (target->WriteMsg(copy, Boards(), OpenFiles)) NoteWrittenPath(target->GetPath(Boards()));
    target->CloseBase();
  } else if (NetmailBase->WriteMsg(&copy) == 0) {
    NoteWrittenPath(NetmailBase->Path);
  }
}

void TMailEngine::Bounce(TMemMsg* msg, TLink* link) {
  if (!msg || !NetmailBase) return;
  TMemMsg copy(*msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  // The bounce carries the text without control lines, SEEN-BY or PATH lines.
  copy.StripControlLines();
  copy.RemoveAllKludges("SEEN-BY:");
  copy.RemoveAllKludges("\x01PATH:");
  TNodeAddr orig{}, dest{};
  msg->GetOrig(orig);
  msg->GetDest(dest);
  const std::string text = "bounce Netmail from " + AddrText(orig) + "  to " + AddrText(dest) +
                           "  zurueckan " + AddrText(orig);
  MessageProc(0, text, 4);
  AddSysopReport(text);
  std::vector<std::string> lines{LangText(124), LangText(125)};
  // The reason line naming the link is added only when a link is given and is not active.
  if (link && !link->TestFlag(LinkFlag::Active))
    lines.push_back(LangText(126) + " (" + AddrText(link->Rec.Address) + ")");
  lines.push_back(LangText(127));
  lines.push_back("> an:    " + msg->GetTo() + "    " + AddrText(dest));
  lines.push_back(">");
  lines.push_back(LangText(128));
  lines.push_back(LangText(129));
  copy.SetCursor(0);
  for (const std::string& line : lines) copy.InsertLine(line);
  copy.SetFrom(Version());
  copy.SetTo(msg->GetFrom());
  copy.SetDest(orig);
  // The bounce goes back to the sender from the own address best suited to it.
  copy.SetOrig(BestAkaFor(orig));
  copy.SetMsgId(MsgIdSerials);
  copy.SetKludge("\x01PID:", Version());
  copy.SetIntl();
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  copy.SetAttr(MsgAttr::KillSent, TestFlag(ProcessorFlag::KillSentNM));
  if (NetmailBase->WriteMsg(&copy) == 0) NoteWrittenPath(NetmailBase->Path);
  // Packing is scheduled so that the bounce is sent.
  SetJob(TaskBit::Pack);
}
