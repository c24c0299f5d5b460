/*
 * Builds the text of one log report from its kind, optional link and area, free text and run
 * facts. The tag column comes from the kind, or from the current time for debug lines; each line
 * is converted from CP437 and ended with a newline. Kinds without a case of their own get the text
 * as a single line, and some kinds give no lines at all when their link, counts or log level leave
 * nothing to say.
 */
#include "shared/config/log_lines.h"

#include "platform/cp437.h"
#include "shared/config/area.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/base_globals.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Kinds without a tag of their own fall to COMMENT; debug lines never use this tag.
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

// A null link gives an empty address, so kinds that take a link still build their line without
// one.
std::string AddrText(const TLink* link) {
  return link ? AddrText(link->Rec.Address) : std::string();
}

std::string Number(int64_t n) { return std::to_string(n); }

// The substr keeps the column at 12 characters even if the padded tag is longer.
std::string LogTag(const std::string& tag) { return (znstring::PAD(tag, 10) + "> ").substr(0, 12); }

}  // namespace

std::string LogLines(uint16_t kind, const TLink* link, const TArea* area, const std::string& text,
                     const LogFacts& facts) {
  const std::string t = kind == LogKind::Debug ? LogTag(zndate::FORMATTEDDATE(Now(), "hh:ii:ss"))
                                               : LogTag(KindTag(kind));
  std::string lines;
  // The newline is added after conversion, so it is not shown as '?' with the other control bytes.
  auto line = [&lines](const std::string& s) { lines += platform::Cp437ToUtf8(s) + "\n"; };

  switch (kind) {
    case LogKind::Begin:
      if (text.empty()) {
        // An empty text marks the program's own start: a separator of "> " and 68 dashes, then the
        // start time, program name and version.
        line("> " + std::string(68, '-'));
        line(t + zndate::FORMATTEDDATE(Now(), "hh:ii:ss dd.mm.yy") + ", " + ProgName + " " +
             ProgVersion + " Linux");
      } else {
        line(t + "Subprogram: " + text);
      }
      break;
    case LogKind::Ende: {
      const std::string stamp = zndate::FORMATTEDDATE(Now(), "hh:ii:ss dd.mm.yy");
      // A run that is not Ok logs its status as a signed number with its name instead of the name
      // and version.
      if (facts.Status == InitState::Ok)
        line(t + stamp + ", " + (text.empty() ? ProgName : text) + " " + ProgVersion);
      else
        line(t + stamp + " Fehlerstatus " + Number(static_cast<int16_t>(facts.Status)) + " " + InitStatusName(facts.Status));
      break;
    }
    case LogKind::Statistik:
      line(t + "imported " + Number(facts.Imported) + "  exported " + Number(facts.Exported) + "  Netmail " +
           Number(facts.Netmails) + "  Dupes " + Number(facts.Dupes) + "  Bad " + Number(facts.Bad));
      if (!text.empty()) line(t + " └> " + text);
      // Per-link message counts are listed only below log level 5, and only for links that had
      // messages.
      if (facts.Loglevel < 5 && facts.Links) {
        for (const auto& l : facts.Links->Items)
          if (l->Msgs > 0)
            line(t + znstring::LEFTPAD(Number(l->Msgs), 11) + " Msgs to Node " + AddrText(l.get()));
      }
      break;
    case LogKind::PktPwdError:
      line(t + "Packet-Passwort-Fehler von " + AddrText(link) + " gesendet " + text);
      break;
    case LogKind::Entpacke:
      if (facts.Loglevel < 5) line(t + " " + text);
      break;
    case LogKind::PktDestErr:
      line(t + "Pkt nicht an eigene Aka, " + text);
      break;
    case LogKind::PktOrigErr:
      line(t + "Pkt von unbekanntem Node " + AddrText(link));
      break;
    case LogKind::DosError:
      line(t + "zu viele Dateien offen (opened=" + Number(facts.OpenFiles) + ")");
      break;
    case LogKind::Duper:
      // With no link or no dupes this kind yields an empty string.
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
  return lines;
}

// Debug is not among these because its tag is the time; each kind here builds its line from the
// kind tag and text only.
bool LinesFollowFromKindAndText(uint16_t kind) {
  return kind == LogKind::Comment || kind == LogKind::Error || kind == LogKind::Befehl ||
         kind == LogKind::PktDestErr;
}
