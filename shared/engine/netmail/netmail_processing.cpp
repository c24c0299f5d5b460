#include "shared/engine/netmail/netmail_processing.h"

#include <vector>

#include "shared/config/area.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/own_addresses.h"
#include "shared/engine/netmail/attach_names.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kSubjectLength = 72;
constexpr int32_t kReceiptBuffer = 10000;

std::string Version() { return ProgName + " v" + ProgVersion; }

}  // namespace

bool IsAliasName(const std::vector<std::string>& aliases, const std::string& name) {
  const std::string wanted = znstring::STUPCASE(znstring::TRIM(name));
  for (const std::string& alias : aliases) {
    if (alias.empty()) break;
    if (alias == wanted) return true;
  }
  return false;
}

bool TNetmailProcessing::IsOwn(const TNodeAddr& addr) const { return IsOwnAka(akas_, addr); }

bool TNetmailProcessing::Store(TMemMsg& msg) {
  if (folder_->WriteMsg(&msg) == 0 && folder_->Status == MsgBaseStatus::Ok) {
    run_.NoteWritten(folder_->Path);
    return true;
  }
  MessageProc(-1, "Error: " + LangText(113), 255);
  run_.NoteStoreFailure();
  return false;
}

// Every attached file is looked for in the inbound the packet came from,
// never anywhere else: a remote system names no file of ours.
void TNetmailProcessing::RewriteAttachNames(TMemMsg& msg, const std::string& inbound) {
  std::vector<std::string> names = AttachNames(msg.GetSubject());
  std::string subject;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string part = SafeFilePart(*it);
    if (part.empty()) {
      MessageProc(-1, "File attach: Name verworfen", 2);
      continue;
    }
    const std::string name = inbound + part;
    if (subject.size() + 1 + name.size() < kSubjectLength || subject.empty()) {
      subject += (subject.empty() ? "" : " ") + name;
    } else {
      msg.SetSubject(subject);
      Store(msg);
      subject = name;
    }
  }
  msg.SetSubject(subject);
}

void TNetmailProcessing::Process(TMemMsg& msg, TLink* link, bool insecure, const std::string& inbound) {
  if (!folder_) {
    MessageProc(-1, LangText(112), 255);
    run_.KeepForLater(msg);
    return;
  }
  TNodeAddr dest{}, orig{};
  msg.GetDest(dest);
  msg.GetOrig(orig);
  if (settings_.kill0ByteNM && msg.TextLength() == 0) {
    if (!msg.TestAttr(MsgAttr::FileAttach) && IsOwn(dest)) {
      if (DebugMode) MessageProc(0, "kill 0-Byte Netmail >" + msg.GetSubject(), 1);
      return;
    }
    if (msg.GetFrom() == "ARCmail" && link && !insecure) return;
  }
  msg.SetAttr(MsgAttr::Private, true);
  if (dest.Zone == 0) {
    dest.Zone = settings_.defaultZone > 0 ? settings_.defaultZone : orig.Zone;
    msg.SetDest(dest);
  }
  if (!IsOwn(dest)) {
    msg.RemoveKludge("\x01" "FLAGS");
    msg.SetAttr(MsgAttr::InTransit, true);
    if (insecure) msg.SetAttr(MsgAttr::Hold, !links_ || links_->FindLink(dest) == nullptr);
  } else {
    msg.SetAttr(MsgAttr::InTransit, false);
  }
  const bool killSent = settings_.killSentNM;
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
  msg.SetAttr(MsgAttr::KillSent, killSent);
  msg.SetAttr(MsgAttr::Sent, false);
  if (msg.TestAttr(MsgAttr::FileAttach)) RewriteAttachNames(msg, inbound);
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
  if (!IsOwn(dest)) return;
  if (!settings_.returnReceipt) {
    const std::string text = "ReturnReceiptRequest von " + AddrText(orig) +
                             " nicht beantwortet, da RRQ-Flag ausgeschaltet";
    MessageProc(0, text, 4);
    run_.Report(text);
    return;
  }
  if (!folder_) return;
  TMemMsg receipt(kReceiptBuffer);
  if (!receipt.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  MessageProc(0, "ReturnReceiptMsg to " + AddrText(orig), 4);
  receipt.Clear(MsgType::Netmail);
  receipt.SetSubject(LangText(2880));
  receipt.SetFrom(msg.GetTo());
  receipt.SetTo(msg.GetFrom());
  receipt.SetDest(orig);
  receipt.SetOrig(dest);
  receipt.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  receipt.SetAttr(MsgAttr::KillSent, settings_.killSentNM);
  receipt.SetMsgId(serials_);
  receipt.SetIntl();
  receipt.SetKludge("\x01PID:", Version());
  receipt.AppendLine(LangText(2881));
  receipt.AppendLine(LangText(2882) + msg.GetSubject());
  receipt.AppendLine(LangText(2883) + msg.GetTo() + "    " + AddrText(dest));
  receipt.AppendLine(LangText(2884));
  receipt.AppendLine("");
  receipt.AppendLine("--- " + ProgName);
  if (folder_->WriteMsg(&receipt) == 0) run_.NoteWritten(folder_->Path);
}

void TNetmailProcessing::AliasCopy(TMemMsg& msg, TArea& area) {
  MessageProc(0, "copy Alias Msg", 2);
  TMemMsg copy(msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  TArea* target = run_.AliasArea(msg.GetTo());
  if (!target && !folder_) {
    MessageProc(-1, "kein Area fuer AliasCopy (" + msg.GetFrom() + ") gefunden", 2);
    return;
  }
  copy.ParseKludges();
  TNodeAddr orig{};
  copy.GetOrig(orig);
  TNodeAddr dest = area.Rec.MainAka.Zone != 0 ? area.Rec.MainAka : BestAkaOrMain(akas_, orig);
  copy.SetDest(dest);
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  copy.SetAttr(MsgAttr::InTransit | MsgAttr::Read | MsgAttr::Sent | MsgAttr::Crash, false);
  copy.SetIntl();
  copy.RemoveKludge("AREA:");
  copy.GotoBody();
  copy.InsertLine(LangText(210) + " " + area.Rec.Tag);
  copy.SetType(MsgType::Netmail);
  if (target) {
    if (target->WriteMsg(copy, settings_.boards, openFiles_)) run_.NoteWritten(target->GetPath(settings_.boards));
    target->CloseBase();
  } else if (folder_->WriteMsg(&copy) == 0) {
    run_.NoteWritten(folder_->Path);
  }
}

void TNetmailProcessing::Bounce(TMemMsg& msg, TLink* link) {
  if (!folder_) return;
  TMemMsg copy(msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  copy.StripControlLines();
  copy.RemoveAllKludges("SEEN-BY:");
  copy.RemoveAllKludges("\x01PATH:");
  TNodeAddr orig{}, dest{};
  msg.GetOrig(orig);
  msg.GetDest(dest);
  const std::string text = "bounce Netmail from " + AddrText(orig) + "  to " + AddrText(dest) +
                           "  zurueckan " + AddrText(orig);
  MessageProc(0, text, 4);
  run_.Report(text);
  std::vector<std::string> lines{LangText(124), LangText(125)};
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
  copy.SetOrig(BestAkaOrMain(akas_, orig));
  copy.SetMsgId(serials_);
  copy.SetKludge("\x01PID:", Version());
  copy.SetIntl();
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  copy.SetAttr(MsgAttr::KillSent, settings_.killSentNM);
  if (folder_->WriteMsg(&copy) == 0) run_.NoteWritten(folder_->Path);
  run_.QueuePack();
}
