// The tasks that work on the netmail folder: IMPORT moves netmail for this
// system into the mailbox's netmail area, MGR hands the requests to the area
// manager, NOTIFY makes up a request for a link from the command line.
#include <utility>
#include <vector>

#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/areamgr/areamgr_request.h"
#include "shared/engine/netmail/netmail_area_choice.h"
#include "shared/engine/netmail/netmail_processing.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/program_arguments.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

// At most this many percent-commands are taken from the command line for one NOTIFY request.
constexpr size_t kMaxNotifyCommands = 10;
// Each command is cut to this many characters.
constexpr size_t kMaxNotifyCommandLength = 40;

}  // namespace

// Walks the netmail folder from message 1. Each readable message that is neither Sent nor Local
// goes into the area BestNetmailArea picks for its destination, provided it is addressed to an own
// AKA and is not for the area manager or an alias. The folder copy is then deleted or marked Sent,
// depending on KillSentNM.
void TTaskDriver::Import() {
  TMsgBase* folder = NetmailFolder();
  if (!folder) return;
  WriteLog(LogKind::Befehl, nullptr, nullptr, "IMPORT");
  // Without a netmail area for NullAddr, the import stops before any message is read.
  if (!AreaList || !BestNetmailArea(*AreaList, NullAddr)) {
    MessageProc(-1, LangText(300), 255);
    return;
  }
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  TNetmailProcessing netmail(netmailContext_);
  for (folder->SeekMsg(1); folder->Found() && !Aborted; folder->SeekNext()) {
    const int32_t n = folder->CurrentMsgNum();
    if (folder->ReadMsg(&msg) != MsgBaseStatus::Ok) continue;
    if (msg.TestAttr(MsgAttr::Sent) || msg.TestAttr(MsgAttr::Local) || !IsOwnAka(msg.Header.DestAddr) ||
        IsAreaMgrName(msg.GetTo()) || netmail.IsAlias(msg.GetTo()))
      continue;
    TArea* area = BestNetmailArea(*AreaList, msg.Header.DestAddr);
    // However the area's path is spelt, the folder is never its own copy.
    if (IsNetmailFolderArea(*area)) {
      // A folder-area match ends the whole import, not only this message.
      MessageProc(-1, LangText(301), 255);
      return;
    }
    MessageProc(0, "import NM from " + msg.GetFrom() + " (" + znstring::ADDRTOADDRSTR(msg.Header.OrigAddr) +
                       ")  to " + msg.GetTo(), 2);
    msg.SetType(MsgType::Netmail);
    msg.SetAttr(MsgAttr::Local | MsgAttr::Read, false);
    msg.SetAttr(MsgAttr::Private | MsgAttr::Scanned, true);
    // The area's own write creates a base that is not there yet and reports
    // a failure; a failed write leaves the folder's message for the next run.
    const bool written = area->WriteMsg(msg, Boards(), OpenFiles);
    area->CloseBase();
    if (!written) continue;
    // The folder is set back on message n before that message is deleted or its header rewritten.
    folder->SeekMsg(n);
    if (TestFlag(ProcessorFlag::KillSentNM)) {
      folder->DeleteMsg(n);
    } else {
      msg.SetAttr(MsgAttr::Sent, true);
      folder->RewriteHeader(n, msg.Header);
    }
  }
}

// Hands each unread area-manager request in the folder to ProcessAreaMgrMsg. All replies are
// written in one step, and only after that are the handled requests deleted or marked Read,
// depending on KillAreaMgrReq.
void TTaskDriver::Mgr() {
  TMsgBase* folder = NetmailFolder();
  if (!folder) {
    if (DebugMode) MessageProc(-1, "ScanMgr: " + LangText(11), 255);
    return;
  }
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  MessageProc(0, "Areamgr: Scan Netmailfolder", 4);
  // The replies go into the same folder: they lie above this number.
  const int32_t high = folder->HighMsgNum();
  // Marked done only once their folded replies are written, so a run cut
  // short answers them anew.
  std::vector<std::pair<int32_t, TMsgHeader>> handled;
  int32_t next = 1;
  while (!Aborted) {
    folder->SeekMsg(next);
    if (!folder->Found()) break;
    const int32_t n = folder->CurrentMsgNum();
    if (n > high) break;
    // Continues from the actual number found, so gaps in the numbering are stepped over.
    next = n + 1;
    // Clears the status first, so the Status check below reflects this read only.
    folder->ClearStatus();
    folder->ReadMsg(&msg);
    if (folder->Status != MsgBaseStatus::Ok || msg.TestAttr(MsgAttr::Sent) || msg.TestAttr(MsgAttr::Read) ||
        msg.TestAttr(MsgAttr::InTransit) || !IsAreaMgrName(msg.GetTo()))
      continue;
    // A request without a zone gets the main zone before the AKA check; with main zone 2, 240/1 is
    // tested as 2:240/1.
    if (msg.Header.DestAddr.Zone == 0) {
      msg.Header.DestAddr.Zone = MainZone();
      if (DebugMode) MessageProc(0, "ScanMgr: Msg ohne Ziel-Zonenr, Default-Zone gesetzt", 1);
    }
    if (!IsOwnAka(msg.Header.DestAddr)) continue;
    if (msg.Header.OrigAddr.Zone == 0) {
      msg.Header.OrigAddr.Zone = MainZone();
      if (DebugMode) MessageProc(0, "ScanMgr: Msg ohne Abs.-Zonenr, Default-Zone gesetzt", 1);
    }
    MessageProc(0, LangText(2887) + " " + msg.GetFrom(), 4);
    if (DebugMode) MessageProc(0, "AreamgrMsg: von " + znstring::ADDRTOADDRSTR(msg.Header.OrigAddr), 4);
    ProcessAreaMgrMsg(&msg, msg.Header.OrigAddr);
    // Keeps the header with the zones filled in; that is the header later rewritten with Read.
    handled.emplace_back(n, msg.Header);
  }
  TAreaMgrRequest::WriteReplies(areaMgrContext_);
  for (auto& [n, header] : handled) {
    if (TestMgrFlag(AreaMgrFlag::KillAreaMgrReq)) {
      folder->DeleteMsg(n);
      if (DebugMode) MessageProc(0, LangText(2888), 1);
    } else {
      header.Attr |= MsgAttr::Read;
      folder->RewriteHeader(n, header);
    }
  }
}

// Builds one area-manager request for each target from "NOTIFY <target> %cmd ...". Without
// arguments the target is "*", meaning every link with the Notify flag. For "notify 2:240/10 %list
// %query" the commands are "%LIST" and "%query": only the first command is upcased. Reading stops
// at the first argument that does not start with '%'.
void TTaskDriver::Notify() {
  if (!NetmailFolder()) {
    MessageProc(-1, LangText(11), 255);
    return;
  }
  const std::vector<std::string>& args = ProgramArguments();
  std::string target = "*";
  size_t first = args.size();
  if (!args.empty()) {
    size_t at = 0;
    while (at < args.size() && znstring::STUPCASE(args[at]) != "NOTIFY") ++at;
    // Arguments without the word NOTIFY make no request at all.
    if (at == args.size()) return;
    target = at + 1 < args.size() ? args[at + 1] : "";
    first = at + 2;
  }
  std::vector<std::string> commands;
  for (size_t i = first; i < args.size() && commands.size() < kMaxNotifyCommands; ++i) {
    if (args[i].empty() || args[i][0] != '%') break;
    std::string command = args[i].substr(0, kMaxNotifyCommandLength);
    if (commands.empty()) command = znstring::STUPCASE(command);
    commands.push_back(command);
  }
  // With no commands, %STATUS is used and the correct call is shown.
  if (commands.empty()) {
    commands.push_back("%STATUS");
    MessageProc(-1, "%Status ergänzt, korrekter Aufruf: notify <aka> %befehl", 4);
  }

  std::vector<TNodeAddr> targets;
  if (target == "*") {
    if (LinkList)
      for (const auto& link : LinkList->Items)
        if (link->TestFlag(LinkFlag::Notify)) targets.push_back(link->Rec.Address);
  } else {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(target, addr);
    targets.push_back(addr);
  }
  for (const TNodeAddr& addr : targets) {
    // Targets with zone 0 are skipped without a message.
    if (addr.Zone == 0) continue;
    TLink* link = FindLink(addr);
    if (!link) {
      MessageProc(-1, "Nodenummer " + LangText(1001), 4);
      continue;
    }
    TMemMsg request(MsgBufSize);
    if (!request.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
      return;
    }
    request.Clear(MsgType::Netmail);
    // The request is made as if the link sent it: its sysop as sender, its area-manager password
    // as subject, from its address to its UseAka.
    request.SetFrom(link->Rec.Sysop);
    request.SetTo("Areamgr");
    request.SetSubject(link->Rec.MgrPwd);
    request.SetDest(link->Rec.UseAka);
    request.SetOrig(link->Rec.Address);
    request.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
    for (const std::string& command : commands) request.AppendLine(command);
    request.AppendLine("");
    request.AppendLine("---");
    MessageProc(0, LangText(212) + znstring::ADDRTOADDRSTR(addr), 4);
    // Made up here for the sysop: no password to check.
    TAreaMgrRequest(areaMgrContext_, request, addr, true).Process();
  }
  // The replies for all targets are written once, after the loop.
  TAreaMgrRequest::WriteReplies(areaMgrContext_);
}
