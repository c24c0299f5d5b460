/*
 * Takes one inbound netmail at a time into the context's folder through Store, which tells the
 * outlet each written path or a failure. Process sets the message's attributes first, rewrites its
 * file attach names, stores it, and only after a successful store sets the exit bit and may answer
 * a receipt. AliasCopy and Bounce build a changed copy of a message and write it themselves, and
 * Bounce also queues the PACK task. The alias list is filled through the outlet whenever IsAlias
 * finds it empty.
 */
#include "shared/engine/netmail/netmail_processing.h"

#include <vector>

#include "shared/config/alias_list.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/best_aka.h"
#include "shared/config/board_dirs.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/netmail/attach_names.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

// This is the subject length, in characters, that RewriteAttachNames stays under before it splits
// the names over further stored messages.
constexpr size_t kSubjectLength = 72;
// This is the buffer size given to the receipt message.
constexpr int32_t kReceiptBuffer = 10000;

std::string Version() { return ProgName + " v" + ProgVersion; }

}  // namespace

// Example: with aliases "THE BOSS", "", "SYSOP", the name "  the Boss " becomes "THE BOSS" and
// matches, but "Sysop" finds nothing because the search stops at the empty entry. Entries are
// compared as stored, so one in lower case never matches.
bool IsAliasName(const std::vector<std::string>& aliases, const std::string& name) {
  const std::string wanted = znstring::STUPCASE(znstring::TRIM(name));
  for (const std::string& alias : aliases) {
    if (alias.empty()) break;
    if (alias == wanted) return true;
  }
  return false;
}

bool TNetmailProcessing::IsOwn(const TNodeAddr& addr) const { return IsOwnAka(c_.settings.AkaList, addr); }
bool TNetmailProcessing::Flag(uint32_t flag) const { return (c_.settings.ProcessorFlags & flag) != 0; }

bool TNetmailProcessing::Store(TMemMsg& msg) {
  TMsgBase& folder = *c_.folder;
  // Success needs both a zero from WriteMsg and an Ok status. A failure is reported at level 255
  // and counted by the outlet.
  if (folder.WriteMsg(&msg) == 0 && folder.Status == MsgBaseStatus::Ok) {
    c_.outlet.NoteWritten(folder.Path);
    return true;
  }
  MessageProc(-1, "Error: " + LangText(113), 255);
  c_.outlet.NoteStoreFailure();
  return false;
}

// Every attached file is looked for in the inbound the packet came from,
// never anywhere else: a remote system names no file of ours.
void TNetmailProcessing::RewriteAttachNames(TMemMsg& msg, const std::string& inbound) {
  std::vector<std::string> names = AttachNames(msg.GetSubject());
  std::string subject;
  // Names are taken last to first, so the rebuilt subject lists them in reverse order.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string part = SafeFilePart(*it);
    // A name that SafeFilePart reduces to nothing is dropped with a notice.
    if (part.empty()) {
      MessageProc(-1, "File attach: Name verworfen", 2);
      continue;
    }
    const std::string name = inbound + part;
    // A name joins the subject while the subject, a space and the name stay under 72 characters,
    // and an empty subject takes a name of any length. Example: a 60-character subject plus the
    // 12-character "/in/file.zip" gives 73, so the subject so far is stored as its own message and
    // the name starts the next one.
    if (subject.size() + 1 + name.size() < kSubjectLength || subject.empty()) {
      subject += (subject.empty() ? "" : " ") + name;
    } else {
      // Each split-off part is stored as msg with that subject; the last part stays in msg for
      // Process to store.
      msg.SetSubject(subject);
      Store(msg);
      subject = name;
    }
  }
  msg.SetSubject(subject);
}

void TNetmailProcessing::Process(TMemMsg& msg, TLink* link, PktClass pktClass) {
  // Without a folder the message is left unchanged, and the outlet keeps it for a later toss.
  if (!c_.folder) {
    MessageProc(-1, LangText(112), 255);
    c_.outlet.KeepForLater(msg);
    return;
  }
  const bool insecure = pktClass == PktClass::Insecure;
  // Attach names are looked for in the inbound of the packet's class: insecure, local, or
  // otherwise the normal inbound.
  const std::string& inbound = insecure                        ? c_.settings.UnSecInBound
                               : pktClass == PktClass::Local ? c_.settings.LocalInbound
                                                             : c_.settings.InBound;
  TNodeAddr dest{}, orig{};
  msg.GetDest(dest);
  msg.GetOrig(orig);
  // Kill0ByteNM drops an empty netmail to an own address unless it carries a file attach. Failing
  // that, it drops an empty one from "ARCmail" that comes from a known link in a packet that is
  // not insecure. In both cases nothing is stored or reported.
  if (Flag(ProcessorFlag::Kill0ByteNM) && msg.TextLength() == 0) {
    if (!msg.TestAttr(MsgAttr::FileAttach) && IsOwn(dest)) {
      if (DebugMode) MessageProc(0, "kill 0-Byte Netmail >" + msg.GetSubject(), 1);
      return;
    }
    if (msg.GetFrom() == "ARCmail" && link && !insecure) return;
  }
  msg.SetAttr(MsgAttr::Private, true);
  // A zone of 0 takes DefaultZone when that is above 0, and otherwise the sender's zone. Example:
  // from 2:250/7 with DefaultZone 0, a dest of zone 0 becomes zone 2 before IsOwn is asked.
  if (dest.Zone == 0) {
    dest.Zone = c_.settings.DefaultZone > 0 ? c_.settings.DefaultZone : orig.Zone;
    msg.SetDest(dest);
  }
  // A netmail not for us loses its FLAGS kludge and is marked in transit, and from an insecure
  // packet it is held unless a link exists for its destination. One for us has InTransit cleared.
  if (!IsOwn(dest)) {
    msg.RemoveKludge("\x01" "FLAGS");
    msg.SetAttr(MsgAttr::InTransit, true);
    if (insecure) msg.SetAttr(MsgAttr::Hold, !c_.links || c_.links->FindLink(dest) == nullptr);
  } else {
    msg.SetAttr(MsgAttr::InTransit, false);
  }
  const bool killSent = Flag(ProcessorFlag::KillSentNM);
  // A file attach is held when it comes from an unknown link or from a link without FAttachOk, and
  // KillFile follows KillSentNM.
  if (msg.TestAttr(MsgAttr::FileAttach)) {
    if (DebugMode)
      MessageProc(0, "File attach Msg erkannt: " + AddrText(orig) + " " + msg.GetFrom() + " " +
                         msg.GetSubject(), 1);
    msg.SetAttr(MsgAttr::KillFile, killSent);
    if (!link) {
      msg.SetAttr(MsgAttr::Hold, true);
      if (DebugMode) MessageProc(0, "Fattach von unbekanntem Link, MSG auf HOLD gesetzt", 1);
    } else if (!link->TestFlag(LinkFlag::FAttachOk)) {
      msg.SetAttr(MsgAttr::Hold, true);
      if (DebugMode) MessageProc(0, "Link kein Fattach Flag, MSG auf HOLD gesetzt", 1);
    }
  }
  // Sent is cleared whatever the sender set, since Decide passes over a message marked Sent.
  msg.SetAttr(MsgAttr::KillSent, killSent);
  msg.SetAttr(MsgAttr::Sent, false);
  if (msg.TestAttr(MsgAttr::FileAttach)) RewriteAttachNames(msg, inbound);
  // The exit bit and the receipt follow only a successful store.
  if (Store(msg)) {
    ExitLevel |= ExitBit::Netmail;
    if (msg.TestAttr(MsgAttr::ReceiptReq)) ReturnReceipt(msg);
  }
}

void TNetmailProcessing::ReturnReceipt(TMemMsg& msg) {
  if (!msg.TestAttr(MsgAttr::ReceiptReq)) return;
  TNodeAddr dest{}, orig{};
  msg.GetDest(dest);
  msg.GetOrig(orig);
  // Only netmail to an own address is answered. With the ReturnReceipt flag off, the refusal goes
  // to the log and to the sysop report.
  if (!IsOwn(dest)) return;
  if (!Flag(ProcessorFlag::ReturnReceipt)) {
    const std::string text = "ReturnReceiptRequest von " + AddrText(orig) +
                             " nicht beantwortet, da RRQ-Flag ausgeschaltet";
    MessageProc(0, text, 4);
    c_.outlet.Report(text);
    return;
  }
  if (!c_.folder) return;
  TMemMsg receipt(kReceiptBuffer);
  if (!receipt.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  MessageProc(0, "ReturnReceiptMsg to " + AddrText(orig), 4);
  receipt.Clear(MsgType::Netmail);
  receipt.SetSubject(LangText(2880));
  // Names and addresses are swapped, so the receipt goes from the addressee back to the sender.
  receipt.SetFrom(msg.GetTo());
  receipt.SetTo(msg.GetFrom());
  receipt.SetDest(orig);
  receipt.SetOrig(dest);
  receipt.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  receipt.SetAttr(MsgAttr::KillSent, Flag(ProcessorFlag::KillSentNM));
  receipt.SetMsgId(c_.msgIdSerials);
  receipt.SetIntl();
  receipt.SetKludge("\x01PID:", Version());
  receipt.AppendLine(LangText(2881));
  receipt.AppendLine(LangText(2882) + msg.GetSubject());
  receipt.AppendLine(LangText(2883) + msg.GetTo() + "    " + AddrText(dest));
  receipt.AppendLine(LangText(2884));
  receipt.AppendLine("");
  receipt.AppendLine("--- " + ProgName);
  // Only a successful write is noted for the outlet; a failed one is not reported.
  if (c_.folder->WriteMsg(&receipt) == 0) c_.outlet.NoteWritten(c_.folder->Path);
}

bool TNetmailProcessing::IsAlias(const std::string& name) {
  // The alias file is read whenever the list is empty, so an empty alias file is read again on
  // every call.
  if (c_.aliases.Count() == 0) c_.outlet.ReadAliases();
  return IsAliasName(c_.aliases.Names(), name);
}

void TNetmailProcessing::AliasCopy(TMemMsg& msg, TArea& area) {
  MessageProc(0, "copy Alias Msg", 2);
  TMemMsg copy(msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  // An empty area name, no area collection, or an unknown tag leave target null, and the copy then
  // goes to the folder.
  const std::string aliasArea = c_.aliases.Find(msg.GetTo());
  TArea* target = aliasArea.empty() || !c_.areas ? nullptr : c_.areas->Find(aliasArea);
  if (!target && !c_.folder) {
    MessageProc(-1, "kein Area fuer AliasCopy (" + msg.GetFrom() + ") gefunden", 2);
    return;
  }
  copy.ParseKludges();
  TNodeAddr orig{};
  copy.GetOrig(orig);
  // The copy is addressed to the echo area's main aka, or, when that has zone 0, to the own aka
  // best suited to the sender.
  TNodeAddr dest = area.Rec.MainAka.Zone != 0 ? area.Rec.MainAka : BestAkaOrMain(c_.settings.AkaList, orig);
  copy.SetDest(dest);
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  // The copy becomes a local private netmail: transit, read, sent and crash are cleared, the AREA:
  // kludge is removed, and a line naming the echo tag is inserted at the body.
  copy.SetAttr(MsgAttr::InTransit | MsgAttr::Read | MsgAttr::Sent | MsgAttr::Crash, false);
  copy.SetIntl();
  copy.RemoveKludge("AREA:");
  copy.GotoBody();
  copy.InsertLine(LangText(210) + " " + area.Rec.Tag);
  copy.SetType(MsgType::Netmail);
  if (target) {
    const BoardDirs boards{c_.settings.HMBPath, c_.settings.EzyMsgBase};
    // The area's WriteMsg reports success as true, while the folder's reports it as 0. The path
    // noted is the area's base.
    if (target->WriteMsg(copy, boards, c_.openFiles)) c_.outlet.NoteWritten(target->GetPath(boards));
    target->CloseBase();
  } else if (c_.folder->WriteMsg(&copy) == 0) {
    c_.outlet.NoteWritten(c_.folder->Path);
  }
}

void TNetmailProcessing::Bounce(TMemMsg& msg, TLink* link) {
  if (!c_.folder) return;
  TMemMsg copy(msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  // Control lines, SEEN-BY and PATH lines are taken out of the copy before the note goes in at the
  // start of its text.
  copy.StripControlLines();
  copy.RemoveAllKludges("SEEN-BY:");
  copy.RemoveAllKludges("\x01PATH:");
  TNodeAddr orig{}, dest{};
  // Addresses for the report and the note come from the original, not from the stripped copy.
  msg.GetOrig(orig);
  msg.GetDest(dest);
  const std::string text = "bounce Netmail from " + AddrText(orig) + "  to " + AddrText(dest) +
                           "  zurueckan " + AddrText(orig);
  MessageProc(0, text, 4);
  c_.outlet.Report(text);
  std::vector<std::string> lines{LangText(124), LangText(125)};
  // The line naming the link is added only when a link was given and it is not active.
  if (link && !link->TestFlag(LinkFlag::Active))
    lines.push_back(LangText(126) + " (" + AddrText(link->Rec.Address) + ")");
  lines.push_back(LangText(127));
  lines.push_back("> an:    " + msg.GetTo() + "    " + AddrText(dest));
  lines.push_back(">");
  lines.push_back(LangText(128));
  lines.push_back(LangText(129));
  copy.SetCursor(0);
  for (const std::string& line : lines) copy.InsertLine(line);
  copy.SetFrom(Version());
  copy.SetTo(msg.GetFrom());
  copy.SetDest(orig);
  // The bounce comes from the own aka best suited to the sender and takes KillSent as KillSentNM
  // asks.
  copy.SetOrig(BestAkaOrMain(c_.settings.AkaList, orig));
  copy.SetMsgId(c_.msgIdSerials);
  copy.SetKludge("\x01PID:", Version());
  copy.SetIntl();
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  copy.SetAttr(MsgAttr::KillSent, Flag(ProcessorFlag::KillSentNM));
  if (c_.folder->WriteMsg(&copy) == 0) c_.outlet.NoteWritten(c_.folder->Path);
  // The PACK task is queued even when the bounce could not be written.
  c_.outlet.QueuePack();
}
