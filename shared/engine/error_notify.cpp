/*
 * SayErr appends one line per problem a link caused to a private file in the home directory,
 * unless the link is known and does not want error mails, and with SayErrDirect it also schedules
 * the SAYERR task. SayErrTask later reads that file, parses each line and hands it to
 * SendErrorNetmail, then removes the file or, after an abort, rewrites it with only the lines not
 * yet handled. SendErrorNetmail takes the sender address from the link, or else from the best own
 * address, and builds the body from a language text.
 */
#include "shared/engine/error_notify.h"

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
#include "shared/config/processor_flags.h"
#include "shared/config/text_lines.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/sayerr_line.h"
#include "shared/engine/system_netmail.h"
#include "shared/engine/task_bits.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

namespace {

// The subject is language text 3000 and the body is text 3000 plus the error code, so code 5 reads
// text 3005.
constexpr int kErrorTextBase = 3000;

std::string SayErrPath(const TMailEngine& engine) {
  return platform::ResolvePath(engine.HomeDir + kSayErrFileName);
}

}  // namespace

// An address with no configured link is still noted; only a known link without SendErrMsg is
// skipped.
void TMailEngine::SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) {
  const TLink* link = FindLink(addr);
  if (link && !link->TestFlag(LinkFlag::SendErrMsg)) return;
  if (addr.Zone == 0 || SayErrKeyword(code).empty()) return;
  platform::File file;
  // Its lines can carry a password a link sent wrongly; a file left by an
  // older run with the umask's bits is closed as well.
  const std::string path = SayErrPath(*this);
  // If the open fails, the function returns without noting the line and without setting the job.
  if (file.Open(path, platform::OpenMode::kAppend, platform::kPrivateFileMode) != 0) return;
  platform::SetFilePermissions(path, platform::kPrivateFileMode);
  if (file.Write(SayErrLine(code, addr, text) + "\n") != 0) return;
  file.Close();
  // The job is set only after the line has been written and the file closed.
  if (TestFlag(ProcessorFlag::SayErrDirect)) SetJob(TaskBit::SayErr);
}

void SayErrTask(TMailEngine* engine) {
  if (!engine) return;
  platform::ConsoleWriteLine("                   abbrechen mit ESC");
  platform::ConsoleWriteLine("");
  const std::string path = SayErrPath(*engine);
  if (platform::PathExists(path)) {
    // Without a netmail folder the file stays untouched for a later run, and the end message is
    // not shown.
    if (!engine->NetmailFolder()) return;
    std::string content;
    if (platform::ReadWholeFile(path, content) != 0) return;
    MessageProc(0, "interpretiere Fehlerdatei znsayerr.txr", 4);
    const std::vector<std::string> lines = TextLines(content);
    std::size_t next = 0;
    // The abort is checked before each line, so next ends at the first line not handled. Lines
    // that do not parse are skipped and count as handled.
    for (; next < lines.size() && !engine->Aborted; ++next) {
      SayErrEntry entry;
      if (!ParseSayErrLine(lines[next], entry)) continue;
      MessageProc(0, "Fehler-Netmail: " + lines[next], 2);
      SendErrorNetmail(entry.Detail, entry.Addr, entry.Code, engine);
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

void SendErrorNetmail(const std::string& text, const TNodeAddr& addr, int16_t code,
                      TMailEngine* engine) {
  // A code of zero or below never produces a mail.
  if (!engine || code <= 0) return;
  TMsgBase* folder = engine->NetmailFolder();
  if (!folder) return;
  TLink* link = engine->FindLink(addr);
  // An area-down notice goes only to configured links that have SendErrMsg, so unknown addresses
  // never get one.
  if (code == SayErrCode::AreaIsDown && !(link && link->TestFlag(LinkFlag::SendErrMsg))) return;

  SystemNetmail head;
  head.Dest = addr;
  if (link) {
    head.Orig = link->Rec.UseAka;
    head.To = link->GetSysop();
  } else {
    // With no link and no own address that fits, no mail is written.
    if (!FindBestAka(engine->AkaList, addr, head.Orig)) return;
    head.To = "Sysop";
  }
  head.From = "Tavrix Network-Watchdog";
  head.Subject = LangText(kErrorTextBase);
  std::unique_ptr<TMemMsg> msg = NewSystemNetmail(head, engine->MsgIdSerials, engine->MsgBufSize);
  if (link) link->NetmailStatus(msg.get());

  std::string body = LangText(kErrorTextBase + code);
  // Only the first placeholder is replaced; 7 is its length.
  const std::size_t mark = body.find("%%ERR%%");
  if (mark != std::string::npos) body.replace(mark, 7, text);
  AppendTextLines(*msg, body);
  msg->AppendLine("");
  msg->AppendLine("<end of Msg>");
  msg->SetAttr(MsgAttr::KillSent, true);
  folder->ClearStatus();
  folder->WriteMsg(msg.get());
}
