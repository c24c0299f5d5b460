// The log "TAVRIX.LOG" in the log directory: one line per report, each
// starting with a 12-character tag column (the tag padded to 10, then "> ",
// cut to 12). Lines are converted from the system's CP437 to UTF-8 with
// control bytes shown as '?', and each call's lines go out in one append,
// so the lines of several processes sharing the log interleave whole.
#include <string>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "shared/config/program_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

std::string KindTag(uint16_t kind) {
  switch (kind) {
    case LogKind::Begin: return "BEGIN";
    case LogKind::Ende: return "ENDE";
    case LogKind::Statistik: return "STATISTIK";
    case LogKind::Befehl: return "BEFEHL";
    case LogKind::PktPwdError: return "PKTPWDERROR";
    case LogKind::Entpacke: return "ENTPACKE";
    case LogKind::PktDestErr: return "PKTDESTERR";
    case LogKind::PktOrigErr: return "PKTORIGERR";
    case LogKind::DosError: return "DOSERROR";
    case LogKind::Duper: return "DUPER";
    case LogKind::OldArcm: return "OLDARCM";
    case LogKind::SendRule: return "SENDRULE";
    case LogKind::AreaMgr: return "AREAMGR";
    case LogKind::Error: return "ERROR";
    default: return "COMMENT";
  }
}

zndate::TDateTime16 Now() {
  zndate::TDateTime16 now;
  zndate::GETACTDATETIME16(now);
  return now;
}

std::string AddrText(const TLink* link) {
  return link ? AddrText(link->Rec.Address) : std::string();
}

std::string Number(int64_t n) { return std::to_string(n); }

}  // namespace

std::string InitStatusName(InitState status) {
  switch (status) {
    case InitState::UnzipError: return "UnZip Error";
    case InitState::PathError: return "Path Error";
    case InitState::MailerError: return "No Mailer Error";
    case InitState::NoNetmailFolder: return "No Netmail Folder";
    case InitState::NoLanguageFile: return "No Langueage File";
    default: return "";
  }
}

void TProgramBase::OpenLog() {
  if (LogOpen) return;
  const std::string name = LogPath + "TAVRIX.LOG";
  platform::FileInfo info;
  const bool existed = platform::GetFileInfo(name, info);
  if (LogFile.Open(name, platform::OpenMode::kAppend) != 0) return;
  LogOpen = true;
  OpenFiles.Hold(1);
  if (existed) {
    platform::LocalTime written;
    if (platform::ToLocalTime(info.modifyTime, written) &&
        written.Day != platform::CurrentLocalTime().Day)
      SetJob(TaskBit::DailyStatistics);
  }
  WriteLog(LogKind::Begin, nullptr, nullptr, "");
}

std::string TProgramBase::LogTag(const std::string& tag) const {
  return (znstring::PAD(tag, 10) + "> ").substr(0, 12);
}

void TProgramBase::WriteLog(uint16_t kind, const TLink* link, const TArea* area,
                            const std::string& text) {
  if (!LogOpen) return;
  const std::string t = kind == LogKind::Debug ? LogTag(zndate::FORMATTEDDATE(Now(), "hh:ii:ss"))
                                               : LogTag(KindTag(kind));
  std::string lines;
  auto line = [&lines](const std::string& s) { lines += platform::Cp437ToUtf8(s) + "\n"; };

  switch (kind) {
    case LogKind::Begin:
      if (text.empty()) {
        line("> " + std::string(68, '-'));
        line(t + zndate::FORMATTEDDATE(Now(), "hh:ii:ss dd.mm.yy") + ", " + ProgName + " " +
             ProgVersion + " Linux");
      } else {
        line(t + "Subprogram: " + text);
      }
      break;
    case LogKind::Ende: {
      const std::string stamp = zndate::FORMATTEDDATE(Now(), "hh:ii:ss dd.mm.yy");
      if (InitStatus == InitState::Ok)
        line(t + stamp + ", " + (text.empty() ? ProgName : text) + " " + ProgVersion);
      else
        line(t + stamp + " Fehlerstatus " + Number(static_cast<int16_t>(InitStatus)) + " " + InitStatusName(InitStatus));
      break;
    }
    case LogKind::Statistik:
      line(t + "imported " + Number(Imported) + "  exported " + Number(Exported) + "  Netmail " +
           Number(Netmails) + "  Dupes " + Number(Dupes) + "  Bad " + Number(Bad));
      if (!text.empty()) line(t + " └> " + text);
      if (Loglevel < 5 && LinkList) {
        for (const auto& l : LinkList->Items)
          if (l->Msgs > 0)
            line(t + znstring::LEFTPAD(Number(l->Msgs), 11) + " Msgs to Node " + AddrText(l.get()));
      }
      break;
    case LogKind::PktPwdError:
      line(t + "Packet-Passwort-Fehler von " + AddrText(link) + " gesendet " + text);
      break;
    case LogKind::Entpacke:
      if (Loglevel < 5) line(t + " " + text);
      break;
    case LogKind::PktDestErr:
      line(t + "Pkt nicht an eigene Aka, " + text);
      break;
    case LogKind::PktOrigErr:
      line(t + "Pkt von unbekanntem Node " + AddrText(link));
      break;
    case LogKind::DosError:
      line(t + "zu viele Dateien offen (opened=" + Number(OpenFiles.Held()) + ")");
      break;
    case LogKind::Duper:
      if (link && link->Dupes > 0)
        line(t + AddrText(link) + znstring::LEFTPAD(Number(link->Dupes), 7) + " Msgs");
      break;
    case LogKind::OldArcm:
      if (link) line(t + "letzter Poll > HoldDays " + AddrText(link) + " auf HOLD");
      break;
    case LogKind::SendRule: {
      std::string s = t + "Msg " + text;
      if (area) s += " " + area->GetTag();
      if (link) s += " to " + AddrText(link);
      line(s);
      break;
    }
    case LogKind::AreaMgr:
      line(t + AddrText(link) + " " + text + " " + (area ? area->GetTag() : std::string()));
      break;
    default:  // BEFEHL, ERROR, debug and comment lines
      line(t + text);
      break;
  }
  if (lines.empty()) return;
  // The same lines again (a broken packet can give thousands) are counted,
  // and written once with the count when something else comes.
  if (lines == LastLogLines && kind != LogKind::Begin && kind != LogKind::Ende) {
    ++LogRepeats;
    return;
  }
  FlushLogRepeats();
  LogFile.Write(lines);
  LastLogLines = lines;
}

void TProgramBase::FlushLogRepeats() {
  if (LogRepeats == 0 || !LogOpen) return;
  LogFile.Write(LastLogLines.substr(0, LastLogLines.size() - 1) + " (noch " + Number(LogRepeats) +
                " mal)\n");
  LogRepeats = 0;
}
