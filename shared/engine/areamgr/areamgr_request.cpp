// The area manager's request processing: the sender and password check, the
// command loop, the replies, connecting and disconnecting.
#include "shared/engine/areamgr/areamgr_request.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/log_lines.h"
#include "shared/config/main_config.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/areamgr/areamgr_parse.h"
#include "shared/engine/netmail/system_netmail.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/znstring.h"

namespace {

// A reply part longer than this is split into several netmails; 1200 lines go out as three of 500,
// 500 and 200 lines.
constexpr size_t kMaxReplyLines = 500;

std::string Version() { return ProgName + " v" + ProgVersion; }

// One netmail of a folded reply, cut into netmails of kMaxReplyLines lines
// at most; an empty part writes nothing.
void WritePart(const TAreaMgrContext& context, const TMgrFoldedReply::Head& head, const TMgrFoldedReply::Part& part) {
  // Without a netmail folder the part is not written at all.
  TMsgBase* folder = context.outlet.NetmailFolder();
  if (!folder) return;
  TLink* link = context.outlet.LinkOfAddr(head.dest);
  size_t next = 0;
  while (next < part.lines.size()) {
    SystemNetmail netmail;
    netmail.From = Version();
    netmail.To = head.to;
    netmail.Subject = part.subject.empty() ? LangText(2900) : part.subject;
    netmail.Dest = head.dest;
    netmail.Orig = head.orig;
    std::unique_ptr<TMemMsg> reply = NewSystemNetmail(netmail, context.msgIdSerials, context.settings.MsgBufSize);
    // When the new message has no buffer, the error is reported and the rest of this part is given
    // up; netmails already written stay written.
    if (!reply->HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
      return;
    }
    if (!head.replyTo.empty()) reply->SetKludge("\x01REPLY:", head.replyTo);
    if (context.outlet.TestMgrFlag(AreaMgrFlag::KillAreaMgrMsg)) reply->SetAttr(MsgAttr::KillSent, true);
    if (link) link->NetmailStatus(reply.get());
    reply->SetCursor(reply->TextEnd());
    const size_t end = std::min(part.lines.size(), next + kMaxReplyLines);
    for (; next < end; ++next) reply->AppendLine(part.lines[next]);
    reply->AppendLine(" ");
    // Only a netmail followed by another gets the LangText(2901) line; the last one of a part ends
    // after the blank line.
    if (next < part.lines.size()) {
      reply->AppendLine(LangText(2901));
      reply->AppendLine(" ");
    }
    reply->AppendLine("");
    reply->AppendLine("--- " + Version());
    // The status is cleared first so the check below sees this write alone; each successful write
    // sets the netmail bit of the exit level.
    folder->ClearStatus();
    if (folder->WriteMsg(reply.get()) == MsgBaseStatus::Ok) ExitLevel |= ExitBit::Netmail;
  }
}

}  // namespace

TAreaMgrRequest::TAreaMgrRequest(const TAreaMgrContext& context, TMemMsg& request, const TNodeAddr& addr,
                                 bool passwordChecked)
    : c_(context), req(request), addr_(addr), passwordChecked_(passwordChecked) {}

TMgrFoldedReply& TAreaMgrRequest::Reply() {
  // Replies are folded per sender address: every request from the same address in this run adds to
  // one reply, whose head comes from the first of them.
  const std::string sender = znstring::ADDRTOADDRSTR(addr_);
  auto found = c_.foldedReplies.find(sender);
  if (found != c_.foldedReplies.end()) return found->second;
  TMgrFoldedReply::Head head;
  head.to = req.GetFrom();
  head.dest = addr_;
  // Needs link_, which Process sets and checks before any line is added.
  head.orig = link_->Rec.UseAka;
  // When replyTo stays empty, WritePart writes no REPLY kludge.
  req.GetKludge("\x01MSGID:", head.replyTo);
  return c_.foldedReplies.emplace(sender, TMgrFoldedReply(std::move(head))).first->second;
}

void TAreaMgrRequest::WriteReplies(const TAreaMgrContext& context) {
  for (const auto& [sender, reply] : context.foldedReplies)
    for (const TMgrFoldedReply::Part& part : reply.Parts()) WritePart(context, reply.GetHead(), part);
  // Clearing after writing keeps a second call from sending the same replies again.
  context.foldedReplies.clear();
}

void TAreaMgrRequest::AddLine(const std::string& text) { Reply().AddLine(text); }

void TAreaMgrRequest::NewReplyPart(const std::string& subject) { Reply().OpenPart(subject); }

void TAreaMgrRequest::AddAreaLine(const std::string& tag, const std::string& text) {
  // Tag and text are set apart by a fill of '.'; the width 40 matches the line of 40 blanks
  // written under a passthrough area.
  AddLine(znstring::PADCH(tag + " ", '.', 40) + " " + text);
}

void TAreaMgrRequest::Process() {
  // Every later step relies on link_ being non-null, which the check below ensures before anything
  // else happens.
  link_ = c_.outlet.LinkOfAddr(addr_);
  req.GotoBody();

  // Anyone may write to the area manager; only a link it may answer learns
  // or changes anything, and a made-up sender is not even answered.
  if (!link_ || (!passwordChecked_ && link_->Rec.MgrPwd.empty())) {
    c_.replies.NoteUnanswered(addr_);
    return;
  }
  NewReplyPart("");
  const std::string subject = req.GetSubject();
  const znstring::CharSet blank(" ");
  // The first subject word is the password, upper-cased before the comparison; even with
  // passwordChecked_ set it is skipped and never read as a command.
  const std::string password = znstring::STUPCASE(znstring::TRIM(znstring::EXTRACTWORD(1, subject, blank)));
  if (!passwordChecked_ && password != link_->Rec.MgrPwd) {
    // Who tried is logged; the word offered never is.
    if (!c_.replies.Take(addr_, MgrReplyKind::Refusal)) return;  // answered once this run
    MessageProc(-1, "Areamgr: falsches Passwort von " + znstring::ADDRTOADDRSTR(addr_), 2);
    AddLine(LangText(2896));
    return;
  }

  const uint8_t words = znstring::WORDCOUNT(subject, blank);
  // Subject words from the second on go through DoLine like body lines, a switch such as "-L"
  // first becoming "%LIST", so a subject "PASS -L +ECHO" lists and connects ECHO.
  for (uint8_t n = 2; n <= words && !ended_; ++n) {
    const std::string word = znstring::STUPCASE(znstring::EXTRACTWORD(n, subject, blank));
    const std::string command = SubjectSwitchCommand(word);
    DoLine(command.empty() ? word : command);
  }
  // The body is read only until a "---" line or the command limit sets ended_.
  while (!ended_ && !req.EndOfText()) {
    std::string line;
    req.ReadLine(line);
    DoLine(line);
  }
}

void TAreaMgrRequest::DoLine(const std::string& raw) {
  const TMgrLine line = ParseMgrLine(raw);
  // One request does a bounded amount of work; the rest is answered once.
  const int32_t limit = c_.settings.MaxMgrCommands > 0 ? c_.settings.MaxMgrCommands : TMainConfig::DefaultMaxMgrCommands;
  // Only lines that do something count: with a limit of 100, the 101st command line, from subject
  // or body, adds the note, logs it and ends the request.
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
      // A '*' anywhere sends the line to the wildcard path, which stays silent about areas that
      // were not connected.
      if (line.text.find('*') != std::string::npos)
        DisconnectWildcard(line.text);
      else
        Disconnect(line.text, true);
      break;
  }
}

void TAreaMgrRequest::SetLinkFlag(uint32_t flag, bool on) {
  // The link is marked modified only when the flag really changes, so a repeated %PAUSE leaves it
  // untouched.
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
      c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%PAUSE");
      break;
    case TMgrCmd::Resume:
      SetLinkFlag(LinkFlag::Active, true);
      CmdStatus();
      CmdQuery();
      c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%RESUME");
      break;
    case TMgrCmd::Compress: CmdCompress(c.arg); break;
    case TMgrCmd::Pwd: CmdPwd(c.arg); break;
    case TMgrCmd::PktPwd: CmdPktPwd(c.arg); break;
    case TMgrCmd::NewAreaInfoOff:
      SetLinkFlag(LinkFlag::NewAreaInfo, false);
      AddLine(LangText(2946));
      c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%NEWAREAINFO OFF");
      break;
    case TMgrCmd::NewAreaInfoOn:
      SetLinkFlag(LinkFlag::NewAreaInfo, true);
      AddLine(LangText(2945));
      c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%NEWAREAINFO ON");
      break;
    case TMgrCmd::ConnectAll: ConnectAll(); break;
    case TMgrCmd::DisconnectAll: DisconnectAll(); break;
    // %RESCAN and %DAYS rescan nothing themselves; they set the values later connect lines use.
    case TMgrCmd::Rescan: RescanCount = c.number; break;
    case TMgrCmd::Days: RescanDays = c.number; break;
  }
}

void TAreaMgrRequest::ConnectLine(const std::string& text) {
  // Options are parsed before the connect so its rescan uses them; afterwards an R option resets
  // the count to -1, so "%RESCAN=10" then "ECHO,R=50" rescans ECHO with 50 and later lines with
  // none, while days from a D option stay set.
  const TConnectLine line = ParseConnectLine(text, RescanCount, RescanDays);
  if (line.tag.find('*') != std::string::npos)
    ConnectWildcard(line.tag);
  else
    Connect(line.tag);
  if (line.hasOptions) RescanCount = -1;
}

void TAreaMgrRequest::Connect(const std::string& tag) {
  if (tag.empty()) return;
  Reply().BeginArea(tag);
  ConnectArea(tag);
  Reply().EndArea();
}

void TAreaMgrRequest::Disconnect(const std::string& tag, bool report) {
  if (tag.empty()) return;
  Reply().BeginArea(tag);
  DisconnectArea(tag, report);
  Reply().EndArea();
}

void TAreaMgrRequest::ConnectArea(const std::string& tag) {
  // A tag from a request names nothing until it passes the one check for
  // outside tags.
  TArea* area = IsAcceptableAreaTag(tag) ? c_.outlet.AreaOfTag(tag) : nullptr;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, area, area ? "requested Area" : "requested Area " + LoggedTag(tag));
  // Only an unknown tag that passes the tag check is ordered from an uplink, and only for a link
  // with ForwardMgr; otherwise the link is told the area is unknown.
  if (!area && IsAcceptableAreaTag(tag) && link_->TestFlag(LinkFlag::ForwardMgr)) {
    AddAreaLine(tag, LangText(c_.outlet.OrderFromUplink(*link_, tag) ? 2910 : 2911));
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
  // An area has a one-character group, which the link must have among its groups.
  if (!link_->InGroup(group)) {
    AddLine(LangText(2892) + tag + LangText(2893) + group + LangText(2894));
    return;
  }
  if (link_->Rec.Level < area->Rec.ReadLevel) {
    AddLine(LangText(2913) + tag + LangText(2914));
    return;
  }
  // An area already connected is reported as such and still rescanned below; a failed connect
  // returns before any rescan.
  if (area->IsConnected(link_)) {
    AddAreaLine(tag, LangText(2908));
  } else if (!area->Connect(link_, c_.links.get())) {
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
  // A count of 0 still rescans; only a negative count means none.
  if (RescanCount >= 0) Rescan(RescanDays, RescanCount, *area);
}

void TAreaMgrRequest::DisconnectArea(const std::string& tag, bool report) {
  TArea* area = IsAcceptableAreaTag(tag) ? c_.outlet.AreaOfTag(tag) : nullptr;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, area,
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
  // The same three checks ConnectArea makes, so ConnectAll and wildcards never pick an area only
  // to refuse it.
  return area.TakesLinks() && link_->InGroup(std::string(1, area.Rec.Group)) &&
         link_->Rec.Level >= area.Rec.ReadLevel;
}

std::string TAreaMgrRequest::LoggedTag(const std::string& tag) {
  // A name no area may have is not copied into the log as it came.
  return IsAcceptableAreaTag(tag) ? tag : "(ungueltiger Name)";
}

void TAreaMgrRequest::ConnectAll() {
  if (!c_.areas) return;
  // Connect may order areas and so add to the list: walk by position.
  for (size_t i = 0; i < c_.areas->Count(); ++i) {
    TArea* area = c_.areas->At(i);
    if (Offered(*area)) Connect(area->Rec.Tag);
  }
}

void TAreaMgrRequest::DisconnectAll() {
  if (!c_.areas) return;
  // Every area is tried, not only offered ones, with report false, so only areas actually
  // disconnected get a line, besides each mandatory area.
  for (size_t i = 0; i < c_.areas->Count(); ++i) Disconnect(c_.areas->At(i)->Rec.Tag, false);
}

void TAreaMgrRequest::ConnectWildcard(const std::string& pattern) {
  if (WildcardMatchesAll(pattern)) {
    ConnectAll();
    return;
  }
  if (!c_.areas) return;
  for (size_t i = 0; i < c_.areas->Count(); ++i) {
    TArea* area = c_.areas->At(i);
    if (Offered(*area) && ConnectWildcardMatch(pattern, area->Rec.Tag)) Connect(area->Rec.Tag);
  }
}

void TAreaMgrRequest::DisconnectWildcard(const std::string& pattern) {
  if (WildcardMatchesAll(pattern)) {
    DisconnectAll();
    return;
  }
  if (!c_.areas) return;
  for (size_t i = 0; i < c_.areas->Count(); ++i) {
    TArea* area = c_.areas->At(i);
    // Unlike the connect side, a disconnect wildcard skips the Offered filter, so it also reaches
    // areas the link could not order now.
    if (DisconnectWildcardMatch(pattern, area->Rec.Tag)) Disconnect(area->Rec.Tag, false);
  }
}
