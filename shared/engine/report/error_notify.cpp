/*
 * Records link errors in a sayerr file under the home directory and later turns them into error
 * netmails. NoteLinkError appends one line per error. SayErrTask reads the file and sends a
 * netmail for each line that parses. It then removes the file, or rewrites it with the unsent
 * lines when the run was aborted. SendErrorNetmail builds each netmail from language texts and
 * writes it into the netmail folder.
 */
#include "shared/engine/report/error_notify.h"

#include <vector>

#include "platform/atomic_file.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_permissions.h"
#include "platform/case_lookup.h"
#include "platform/file_system.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/text_lines.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/netmail/system_netmail.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

namespace {

// Language text kErrorTextBase is the subject, and kErrorTextBase + code is the body for that
// code: code 5 uses text 3005.
constexpr int kErrorTextBase = 3000;

std::string SayErrPath(const std::string& homeDir) {
  return platform::ResolvePath(homeDir + kSayErrFileName);
}

}  // namespace

bool NoteLinkError(const std::string& homeDir, const TLink* link, const TNodeAddr& addr, int16_t code,
                   const std::string& text) {
  // A null link is an address without configuration; its errors are still noted.
  if (link && !link->TestFlag(LinkFlag::SendErrMsg)) return false;
  if (addr.Zone == 0 || SayErrKeyword(code).empty()) return false;
  platform::File file;
  // Its lines can carry a password a link sent wrongly; a file left by an
  // older run with the umask's bits is closed as well.
  const std::string path = SayErrPath(homeDir);
  if (file.Open(path, platform::OpenMode::kAppend, platform::kPrivateFileMode) != 0) return false;
  platform::SetFilePermissions(path, platform::kPrivateFileMode);
  if (file.Write(SayErrLine(code, addr, text) + "\n") != 0) return false;
  file.Close();
  return true;
}

void SayErrTask(const std::string& homeDir, TMsgBase* folder, const TLinkCollection* links,
                const std::vector<TNodeAddr>& akas, const bool& aborted, TMsgIdSerials& serials,
                int32_t msgBufSize) {
  platform::ConsoleWriteLine("                   abbrechen mit ESC");
  platform::ConsoleWriteLine("");
  const std::string path = SayErrPath(homeDir);
  if (platform::PathExists(path)) {
    // Without a netmail folder, the file is left as it is for a later run.
    if (!folder) return;
    std::string content;
    if (platform::ReadWholeFile(path, content) != 0) return;
    MessageProc(0, "interpretiere Fehlerdatei znsayerr.txr", 4);
    const std::vector<std::string> lines = TextLines(content);
    std::size_t next = 0;
    // aborted is read by reference on each pass, so an abort stops the loop before the next line,
    // and next then points at the first line not handled. Lines that do not parse are not mailed
    // and are not kept.
    for (; next < lines.size() && !aborted; ++next) {
      SayErrEntry entry;
      if (!ParseSayErrLine(lines[next], entry)) continue;
      MessageProc(0, "Fehler-Netmail: " + lines[next], 2);
      SendErrorNetmail(entry.Detail, entry.Addr, entry.Code, *folder,
                       links ? links->FindLink(entry.Addr) : nullptr, akas, serials, msgBufSize);
    }
    if (next < lines.size()) {
      // The lines not yet mailed stay for the next run; the file is replaced
      // in one step, so a crash never loses them.
      MessageProc(0, "Abbruch durch Anwender", 1);
      std::string rest;
      for (std::size_t i = next; i < lines.size(); ++i) rest += lines[i] + "\n";
      platform::ReplaceFileAtomically(path, rest, platform::kPrivateFileMode);
    } else {
      platform::RemoveFile(path);
    }
  }
  MessageProc(0, "TXRSAYERR Ende", 4);
}

void SendErrorNetmail(const std::string& text, const TNodeAddr& addr, int16_t code, TMsgBase& folder,
                      TLink* link, const std::vector<TNodeAddr>& akas, TMsgIdSerials& serials,
                      int32_t msgBufSize) {
  // Codes of zero or less send nothing. AreaIsDown goes only to a configured link that asked for
  // error messages.
  if (code <= 0) return;
  if (code == SayErrCode::AreaIsDown && !(link && link->TestFlag(LinkFlag::SendErrMsg))) return;

  SystemNetmail head;
  head.Dest = addr;
  if (link) {
    head.Orig = link->Rec.UseAka;
    head.To = link->GetSysop();
  } else {
    // Without a link, the origin is the best AKA for the address; when none is found, nothing is
    // sent.
    if (!FindBestAka(akas, addr, head.Orig)) return;
    head.To = "Sysop";
  }
  head.From = "Tavrix Network-Watchdog";
  head.Subject = LangText(kErrorTextBase);
  std::unique_ptr<TMemMsg> msg = NewSystemNetmail(head, serials, msgBufSize);
  if (link) link->NetmailStatus(msg.get());

  std::string body = LangText(kErrorTextBase + code);
  const std::size_t mark = body.find("%%ERR%%");
  // Only the first %%ERR%% is replaced by the error's detail text; 7 is the length of that mark.
  if (mark != std::string::npos) body.replace(mark, 7, text);
  AppendTextLines(*msg, body);
  msg->AppendLine("");
  msg->AppendLine("<end of Msg>");
  msg->SetAttr(MsgAttr::KillSent, true);
  folder.ClearStatus();
  folder.WriteMsg(msg.get());
}
