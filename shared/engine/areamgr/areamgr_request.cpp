// The area manager's request processing: the sender and password check, the
// command loop, the replies, connecting and disconnecting.
#include "shared/engine/areamgr/areamgr_request.h"

#include "shared/config/area_tag.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/areamgr/areamgr_parse.h"
#include "shared/fileio/exit_level.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/netmail/system_netmail.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kMaxReplyLines = 500;

std::string Version() { return ProgName + " v" + ProgVersion; }

}  // namespace

TAreaMgrRequest::TAreaMgrRequest(TMailEngine& engine, TMemMsg& request, const TNodeAddr& addr,
                                 bool passwordChecked)
    : e(engine), req(request), addr_(addr), passwordChecked_(passwordChecked) {}

void TAreaMgrRequest::StartReply(const std::string& subject) {
  replySubject_ = subject.empty() ? LangText(2900) : subject;
  SystemNetmail head;
  head.From = Version();
  head.To = req.GetFrom();
  head.Subject = replySubject_;
  head.Dest = addr_;
  if (link_) {
    head.Orig = link_->Rec.UseAka;
  } else if (!FindBestAka(e.AkaList, req.Header.DestAddr, head.Orig) && !e.AkaList.empty()) {
    head.Orig = e.AkaList.front();
  }
  reply_ = NewSystemNetmail(head, e.MsgIdSerials, e.MsgBufSize);
  replyLines_ = 0;
  if (!reply_->HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    reply_.reset();
    return;
  }
  std::string msgid;
  req.GetKludge("\x01MSGID:", msgid);
  if (!msgid.empty()) reply_->SetKludge("\x01REPLY:", msgid);
  if (e.TestMgrFlag(AreaMgrFlag::KillAreaMgrMsg)) reply_->SetAttr(MsgAttr::KillSent, true);
  if (link_) link_->NetmailStatus(reply_.get());
  reply_->SetCursor(reply_->TextEnd());
}

void TAreaMgrRequest::CloseAndWrite(bool continued) {
  if (!reply_) return;
  if (replyLines_ > 0) {
    reply_->AppendLine(" ");
    if (continued) {
      reply_->AppendLine(LangText(2901));
      reply_->AppendLine(" ");
    }
    reply_->AppendLine("");
    reply_->AppendLine("--- " + Version());
    TMsgBase* folder = e.NetmailFolder();
    if (folder) {
      folder->ClearStatus();
      if (folder->WriteMsg(reply_.get()) == MsgBaseStatus::Ok) ExitLevel |= ExitBit::Netmail;
    }
  }
  reply_.reset();
  replyLines_ = 0;
}

void TAreaMgrRequest::AddLine(const std::string& text) {
  if (!reply_) return;  // no reply could be had: the lines are dropped
  if (replyLines_ > kMaxReplyLines) {
    const std::string subject = replySubject_;
    CloseAndWrite(true);
    StartReply(subject);
    if (!reply_) return;
  }
  reply_->AppendLine(text);
  ++replyLines_;
}

void TAreaMgrRequest::NewReplyPart(const std::string& subject) {
  CloseAndWrite(false);
  StartReply(subject);
}

void TAreaMgrRequest::FinishReply() { CloseAndWrite(false); }

void TAreaMgrRequest::AddAreaLine(const std::string& tag, const std::string& text) {
  AddLine(znstring::PADCH(tag + " ", '.', 40) + " " + text);
}

void TAreaMgrRequest::Process() {
  link_ = e.FindLink(addr_);
  StartReply("");
  req.GotoBody();

  if (!link_) {
    // Anyone may write to the area manager; a stranger learns nothing and
    // changes nothing.
    if (!e.MgrReplies.Take(addr_, MgrReplyKind::Refusal)) return;  // answered once this run
    MessageProc(-1, "Areamgr: Anfrage von unbekanntem System " + znstring::ADDRTOADDRSTR(addr_), 2);
    AddLine(LangText(2895));
    AddLine("");
    FinishReply();
    return;
  }
  const std::string subject = req.GetSubject();
  const znstring::CharSet blank(" ");
  const std::string password = znstring::STUPCASE(znstring::TRIM(znstring::EXTRACTWORD(1, subject, blank)));
  // An empty configured password opens nothing.
  if (!passwordChecked_ && (link_->Rec.MgrPwd.empty() || password != link_->Rec.MgrPwd)) {
    // Who tried is logged; the word offered never is.
    if (!e.MgrReplies.Take(addr_, MgrReplyKind::Refusal)) return;  // answered once this run
    MessageProc(-1, "Areamgr: falsches Passwort von " + znstring::ADDRTOADDRSTR(addr_), 2);
    AddLine(LangText(2896));
    FinishReply();
    return;
  }

  const uint8_t words = znstring::WORDCOUNT(subject, blank);
  for (uint8_t n = 2; n <= words && !ended_; ++n) {
    const std::string word = znstring::STUPCASE(znstring::EXTRACTWORD(n, subject, blank));
    const std::string command = SubjectSwitchCommand(word);
    DoLine(command.empty() ? word : command);
  }
  while (!ended_ && !req.EndOfText()) {
    std::string line;
    req.ReadLine(line);
    DoLine(line);
  }
  FinishReply();
}

void TAreaMgrRequest::DoLine(const std::string& raw) {
  const TMgrLine line = ParseMgrLine(raw);
  // One request does a bounded amount of work; the rest is answered once.
  const int32_t limit = e.MaxMgrCommands > 0 ? e.MaxMgrCommands : TProgramBase::DefaultMaxMgrCommands;
  if (line.kind != TMgrLine::Kind::Skip && line.kind != TMgrLine::Kind::End && ++commands_ > limit) {
    const std::string text = "Mehr als " + std::to_string(limit) +
                             " Befehle in einer Anfrage, der Rest wurde ignoriert";
    AddLine(text);
    MessageProc(-1, "Areamgr: " + znstring::ADDRTOADDRSTR(addr_) + ": " + text, 2);
    ended_ = true;
    return;
  }
  switch (line.kind) {
    case TMgrLine::Kind::Skip: break;
    case TMgrLine::Kind::End: ended_ = true; break;
    case TMgrLine::Kind::Command: DoCommand(line.text); break;
    case TMgrLine::Kind::Connect: ConnectLine(line.text); break;
    case TMgrLine::Kind::Disconnect:
      if (line.text.find('*') != std::string::npos)
        DisconnectWildcard(line.text);
      else
        Disconnect(line.text, true);
      break;
  }
}

void TAreaMgrRequest::SetLinkFlag(uint32_t flag, bool on) {
  if (link_->TestFlag(flag) == on) return;
  link_->SetFlag(flag, on);
  link_->Modified = true;
}

void TAreaMgrRequest::DoCommand(const std::string& text) {
  const TMgrCommand c = ParseMgrCommand(text);
  switch (c.cmd) {
    case TMgrCmd::None: break;  // unknown commands are passed over in silence
    case TMgrCmd::List: CmdList(); break;
    case TMgrCmd::Query: CmdQuery(); break;
    case TMgrCmd::Unlinked: CmdUnlinked(); break;
    case TMgrCmd::Avail: CmdAvail(); break;
    case TMgrCmd::Status: CmdStatus(); break;
    case TMgrCmd::Help: CmdHelp(); break;
    case TMgrCmd::Pause:
      SetLinkFlag(LinkFlag::Active, false);
      CmdStatus();
      e.WriteLog(LogKind::AreaMgr, link_, nullptr, "%PAUSE");
      break;
    case TMgrCmd::Resume:
      SetLinkFlag(LinkFlag::Active, true);
      CmdStatus();
      CmdQuery();
      e.WriteLog(LogKind::AreaMgr, link_, nullptr, "%RESUME");
      break;
    case TMgrCmd::Compress: CmdCompress(c.arg); break;
    case TMgrCmd::Pwd: CmdPwd(c.arg); break;
    case TMgrCmd::PktPwd: CmdPktPwd(c.arg); break;
    case TMgrCmd::NewAreaInfoOff:
      SetLinkFlag(LinkFlag::NewAreaInfo, false);
      AddLine(LangText(2946));
      e.WriteLog(LogKind::AreaMgr, link_, nullptr, "%NEWAREAINFO OFF");
      break;
    case TMgrCmd::NewAreaInfoOn:
      SetLinkFlag(LinkFlag::NewAreaInfo, true);
      AddLine(LangText(2945));
      e.WriteLog(LogKind::AreaMgr, link_, nullptr, "%NEWAREAINFO ON");
      break;
    case TMgrCmd::ConnectAll: ConnectAll(); break;
    case TMgrCmd::DisconnectAll: DisconnectAll(); break;
    case TMgrCmd::Rescan: RescanCount = c.number; break;
    case TMgrCmd::Days: RescanDays = c.number; break;
  }
}

void TAreaMgrRequest::ConnectLine(const std::string& text) {
  const TConnectLine line = ParseConnectLine(text, RescanCount, RescanDays);
  if (line.tag.find('*') != std::string::npos)
    ConnectWildcard(line.tag);
  else
    Connect(line.tag);
  if (line.hasOptions) RescanCount = -1;
}

void TAreaMgrRequest::Connect(const std::string& tag) {
  if (tag.empty()) return;
  // A tag from a request names nothing until it passes the one check for
  // outside tags.
  TArea* area = IsAcceptableAreaTag(tag) ? e.FindArea(tag) : nullptr;
  e.WriteLog(LogKind::AreaMgr, link_, area, area ? "requested Area" : "requested Area " + LoggedTag(tag));
  if (!area && IsAcceptableAreaTag(tag) && link_->TestFlag(LinkFlag::ForwardMgr)) {
    AddAreaLine(tag, LangText(e.ForwardToUplink(link_, tag) ? 2910 : 2911));
    return;
  }
  if (!area) {
    AddAreaLine(tag, LangText(2909));
    return;
  }
  // The bad and dupe areas exist but take no links: the link learns that
  // it cannot order them, not that they are unknown.
  if (!area->TakesLinks()) {
    AddAreaLine(tag, LangText(2885));
    return;
  }
  const std::string group(1, area->Rec.Group);
  if (!link_->InGroup(group)) {
    AddLine(LangText(2892) + tag + LangText(2893) + group + LangText(2894));
    return;
  }
  if (link_->Rec.Level < area->Rec.ReadLevel) {
    AddLine(LangText(2913) + tag + LangText(2914));
    return;
  }
  if (area->IsConnected(link_)) {
    AddAreaLine(tag, LangText(2908));
  } else if (!area->Connect(link_, e.LinkList.get())) {
    // Only a link of the run's link list can be connected.
    AddAreaLine(tag, LangText(2909));
    return;
  } else if (area->TestFlag(AreaFlag::Passive)) {
    AddAreaLine(tag, LangText(2912));
  } else {
    const bool readOnly =
        link_->Rec.Level < area->Rec.WriteLevel || area->TestFlag(AreaFlag::ReadOnly);
    AddAreaLine(tag, LangText(readOnly ? 2907 : 2906));
    if (area->Rec.BaseTyp == MsgBaseType::Passthrough) AddLine(std::string(40, ' ') + " kein Rescan moeglich");
    SendRuleFile(*area);
  }
  if (RescanCount >= 0) Rescan(RescanDays, RescanCount, *area);
}

void TAreaMgrRequest::Disconnect(const std::string& tag, bool report) {
  if (tag.empty()) return;
  TArea* area = IsAcceptableAreaTag(tag) ? e.FindArea(tag) : nullptr;
  e.WriteLog(LogKind::AreaMgr, link_, area,
             area ? "disconnect request for area" : "disconnect request for area " + LoggedTag(tag));
  if (!area) {
    AddLine("Area " + tag + " " + LangText(2917));
  } else if (area->TestFlag(AreaFlag::Mandatory)) {
    AddLine("Area " + tag + " " + LangText(2918));
  } else if (area->IsConnected(link_) && area->Disconnect(link_)) {
    AddAreaLine(tag, LangText(2915));
  } else if (report) {
    AddLine("Area " + tag + " " + LangText(2916));
  }
}

bool TAreaMgrRequest::Offered(const TArea& area) const {
  return area.TakesLinks() && link_->InGroup(std::string(1, area.Rec.Group)) &&
         link_->Rec.Level >= area.Rec.ReadLevel;
}

std::string TAreaMgrRequest::LoggedTag(const std::string& tag) {
  // A name no area may have is not copied into the log as it came.
  return IsAcceptableAreaTag(tag) ? tag : "(ungueltiger Name)";
}

void TAreaMgrRequest::ConnectAll() {
  if (!e.AreaList) return;
  // Connect may order areas and so add to the list: walk by position.
  for (size_t i = 0; i < e.AreaList->Count(); ++i) {
    TArea* area = e.AreaList->At(i);
    if (Offered(*area)) Connect(area->Rec.Tag);
  }
}

void TAreaMgrRequest::DisconnectAll() {
  if (!e.AreaList) return;
  for (size_t i = 0; i < e.AreaList->Count(); ++i) Disconnect(e.AreaList->At(i)->Rec.Tag, false);
}

void TAreaMgrRequest::ConnectWildcard(const std::string& pattern) {
  if (WildcardMatchesAll(pattern)) {
    ConnectAll();
    return;
  }
  if (!e.AreaList) return;
  for (size_t i = 0; i < e.AreaList->Count(); ++i) {
    TArea* area = e.AreaList->At(i);
    if (Offered(*area) && ConnectWildcardMatch(pattern, area->Rec.Tag)) Connect(area->Rec.Tag);
  }
}

void TAreaMgrRequest::DisconnectWildcard(const std::string& pattern) {
  if (WildcardMatchesAll(pattern)) {
    DisconnectAll();
    return;
  }
  if (!e.AreaList) return;
  for (size_t i = 0; i < e.AreaList->Count(); ++i) {
    TArea* area = e.AreaList->At(i);
    if (DisconnectWildcardMatch(pattern, area->Rec.Tag)) Disconnect(area->Rec.Tag, false);
  }
}
