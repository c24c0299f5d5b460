/*
 * Builds the area lists that message readers and Squish read. Each list is assembled in memory as
 * one string: a header, a preamble from AreaListPlaces, then one line per area from a
 * format-specific builder. The whole string is then handed to platform::ReplaceFileAtomically.
 * Each line builder switches on the area's base type and kind, and depending on the format an
 * unhandled type either yields a line without a location or an empty string that drops the area.
 * Progress and write failures go through MessageProc. AutoExportAreaLists decides from processor
 * flags and configured file names which writers run.
 */
#include "shared/config/area_exports.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "shared/config/language_table.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/main_config.h"
#include "shared/config/processor_flags.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// The description between double quotes, the tag when there is none.
std::string QuotedDesc(const AreaRecord& rec) {
  // ListText runs first, so control bytes are already blanks: the test description "Neu\r\nAREA X
  // \"y\"\x7f" comes out as "Neu  AREA X 'y' ". An empty description falls back to the tag, e.g.
  // "HUD.ECHO".
  std::string text = ListText(rec.Desc.empty() ? rec.Tag : rec.Desc);
  // A double quote inside the text would end the quoted field early in the reader, so each one
  // becomes an apostrophe before the outer quotes are added.
  for (char& c : text)
    if (c == '"') c = '\'';
  return "\"" + text + "\"";
}

// Shared by the AREAS.BBS, TimEd and both GoldEd lists; the Squish list gets no header.
std::string HeaderLines() {
  return "; created by " + ProgName + " " + ProgVersion + "   " +
         zndate::DATETOSTRING(zndate::TODAY()) + "\n;\n";
}

// *.MSG folders are named as directories without their closing delimiter.
std::string WithoutTrailingSlash(const std::string& path) {
  // The size check keeps a bare "/" intact; "/msg/lokal/" becomes "/msg/lokal".
  if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
    return path.substr(0, path.size() - 1);
  return path;
}

// Right-aligns the board number in three columns: 7 gives "  7" and 12 gives " 12", hence "HE  12"
// in the GoldEd list.
std::string Number3(uint16_t nr) { return znstring::LEFTPAD(znstring::LONG2STR(nr), 3); }

// A zero zone means the area has no main aka, so the formats either omit the aka or, in GoldEd
// 2.5, write a dot.
bool HasZone(const TNodeAddr& addr) { return addr.Zone != 0; }

// The links of an AREAS.BBS line, each shortened against the one before it.
std::string ShortenedLinks(const TArea& area) {
  std::string out;
  // Zeroed, so the first link with a nonzero zone is always written in full.
  TNodeAddr previous{};
  for (const TLink* link : area.Links) {
    const TNodeAddr& addr = link->Rec.Address;
    std::string text = znstring::ADDRTOADDRSTR(addr);
    // The net is left out only within the same zone: a reader takes a
    // bare node number for the zone and net before it.
    if (addr.Zone == previous.Zone) {
      // Traced with the test links 2:240/1, 2:240/5, 2:241/7, 1:240/5: the output is "2:240/1 5
      // 241/7 1:240/5" in that order, since 2:241/7 loses only its zone and the other-zone link
      // stays whole.
      text.erase(0, text.find(':') + 1);
      if (addr.Net == previous.Net) text.erase(0, text.find('/') + 1);
    }
    out += text + " ";
    // The comparison is against the previous address itself, not against its shortened text.
    previous = addr;
  }
  return out;
}

std::string AreasBbsLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  const std::string tag = ListText(rec.Tag);
  std::string part;
  // *.MSG and any other unlisted base type return an empty line, so such areas, e.g. LOKAL and BAD
  // in the test, are left out of AREAS.BBS.
  switch (rec.BaseTyp.Type()) {
    case MsgBaseType::Passthrough: part = "P " + tag; break;
    case MsgBaseType::Jam: part = "!" + area.Rec.Path + " " + tag; break;
    case MsgBaseType::Ezycom:
    case MsgBaseType::Hudson: part = znstring::LONG2STR(rec.Nr) + " " + tag; break;
    case MsgBaseType::Squish: part = "$" + area.Rec.Path + " " + tag; break;
    default: return "";
  }
  // An area without links still gets the padded part and two blanks; each link text ends in a
  // blank.
  return znstring::PAD(part, 40) + "  " + ShortenedLinks(area) + "\n";
}

std::string TimEdLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  std::string line;
  // Bad, dupe and any other kind are written as EchoArea. All three keywords are nine characters
  // wide, so the description column lines up.
  switch (rec.Typ) {
    case AreaKind::Local: line = "LocalArea"; break;
    case AreaKind::Netmail: line = "NetArea  "; break;
    default: line = "EchoArea "; break;
  }
  line += " " + QuotedDesc(rec) + " " + ListText(rec.Tag);
  // Passthrough and Ezycom areas get no location, only the tag.
  switch (rec.BaseTyp.Type()) {
    case MsgBaseType::Jam: line += " " + area.Rec.Path + " -J"; break;
    case MsgBaseType::Hudson: line += " " + znstring::LONG2STR(rec.Nr) + " -H"; break;
    case MsgBaseType::FidoMsg: line += " " + WithoutTrailingSlash(area.Rec.Path); break;
    case MsgBaseType::Squish: line += " " + area.Rec.Path + " -$"; break;
    default: break;
  }
  // The aka follows -P with no blank between, e.g. "-P2:240/5000".
  if (HasZone(rec.MainAka)) line += " -P" + znstring::ADDRTOADDRSTR(rec.MainAka);
  return line + "\n";
}

std::string GoldEdLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  // Only netmail areas get 'N'; local and bad areas are written with 'E' too, e.g. "FE
  // /msg/lokal".
  const char kind = rec.Typ == AreaKind::Netmail ? 'N' : 'E';
  std::string line = "AREA " + ListText(rec.Tag) + " " + QuotedDesc(rec);
  switch (rec.BaseTyp.Type()) {
    // The two-letter code is the base letter followed by the kind letter; passthrough areas get no
    // code and no location.
    case MsgBaseType::Jam: line += std::string(" J") + kind + " " + area.Rec.Path; break;
    case MsgBaseType::Hudson: line += std::string(" H") + kind + " " + Number3(rec.Nr); break;
    case MsgBaseType::FidoMsg: line += std::string(" F") + kind + " " + WithoutTrailingSlash(area.Rec.Path); break;
    case MsgBaseType::Squish: line += std::string(" M") + kind + " " + area.Rec.Path; break;
    case MsgBaseType::Ezycom: line += std::string(" E") + kind + " " + Number3(rec.Nr); break;
    default: break;
  }
  if (HasZone(rec.MainAka)) line += " " + znstring::ADDRTOADDRSTR(rec.MainAka);
  return line + "\n";
}

std::string GoldEd25Line(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  std::string kind;
  switch (rec.Typ) {
    case AreaKind::Netmail: kind = "Net"; break;
    case AreaKind::Local: kind = "Local"; break;
    default: kind = "Echo"; break;
  }
  // An unset group is written as '0', as for SQ.ECHO in the test.
  const char group = rec.Group == '\0' ? '0' : rec.Group;
  std::string line = "AREADEF " + ListText(rec.Tag) + " " + QuotedDesc(rec) + " " +
                     ListText(std::string(1, group)) + " " + kind;
  switch (rec.BaseTyp.Type()) {
    case MsgBaseType::Jam: line += " Jam " + area.Rec.Path; break;
    case MsgBaseType::Hudson: line += " Hudson " + Number3(rec.Nr); break;
    case MsgBaseType::FidoMsg: line += " Fido " + WithoutTrailingSlash(area.Rec.Path); break;
    case MsgBaseType::Squish: line += " Squish " + area.Rec.Path; break;
    // The Ezycom form repeats the kind word before the board, giving "Ezycom Echo   7".
    case MsgBaseType::Ezycom: line += " Ezycom " + kind + " " + Number3(rec.Nr); break;
    default: break;
  }
  // The aka column is always present: an area without a zone gets a dot there.
  if (HasZone(rec.MainAka))
    line += " " + znstring::ADDRTOADDRSTR(rec.MainAka) + " (Loc)";
  else
    line += " . (Loc)";
  return line + "\n";
}

std::string SquishLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  std::string kind;
  // Local and other kinds return an empty line and are left out of the Squish list.
  switch (rec.Typ) {
    case AreaKind::Netmail: kind = "NetArea"; break;
    case AreaKind::Echomail: kind = "EchoArea"; break;
    case AreaKind::Bad: kind = "BadArea"; break;
    case AreaKind::Dupes: kind = "DupeArea"; break;
    default: return "";
  }
  // The kind is padded to 15 and the tag to 20, which keeps the columns aligned.
  std::string line = znstring::PAD(kind, 15) + " " + znstring::PAD(ListText(rec.Tag), 20) + " ";
  switch (rec.BaseTyp.Type()) {
    // Only *.MSG, Squish and passthrough areas are listed: Jam, Hudson and Ezycom areas return an
    // empty line and are dropped.
    case MsgBaseType::FidoMsg: line += znstring::PAD(WithoutTrailingSlash(area.Rec.Path), 15) + " "; break;
    case MsgBaseType::Squish: line += znstring::PAD(WithoutTrailingSlash(area.Rec.Path), 15) + " -$ "; break;
    case MsgBaseType::Passthrough: line += "-0 "; break;
    default: return "";
  }
  // -p comes right before the first address. The addresses are written in full, each followed by a
  // blank, with no shortening as in AREAS.BBS.
  if (!area.Links.empty()) {
    line += "-p";
    for (const TLink* link : area.Links) line += znstring::ADDRTOADDRSTR(link->Rec.Address) + " ";
  }
  return line + "\n";
}

// Replaces the list; false when it could not be written, the old one staying.
bool WriteList(const std::string& fileName, const std::string& content) {
  // Any nonzero result counts as a failure.
  return platform::ReplaceFileAtomically(fileName, content) == 0;
}

void ReportNotWritten(const std::string& what, const std::string& fileName) {
  // The common failure text of the reader and Squish lists; AREAS.BBS builds its own text inline.
  MessageProc(-1, "kann " + what + " <" + fileName + "> nicht erstellen", 4);
}

}  // namespace

void WriteAreasBbs(const std::string& FileName, const AreaRefs& Areas) {
  // Unlike the other lists, AREAS.BBS is not written at all when there are no areas; the no-areas
  // case gives no progress report either.
  if (FileName.empty() || Areas.empty()) return;
  // Reported before writing, so a failed write adds a second report after this one.
  MessageProc(0, LangText(1002) + " (" + FileName + ")", 0);
  std::string content = HeaderLines() + "=\n";
  for (const TArea* area : Areas) content += AreasBbsLine(*area);
  if (!WriteList(FileName, content))
    MessageProc(-1, "kann AREAS.BBS <" + FileName + "> nicht erstellen", 0);
}

void WriteTimEdAreas(const std::string& FileName, const AreaRefs& Areas, const AreaListPlaces& places) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " TimEd Config (" + FileName + ")", 4);
  std::string netmail = "NetArea \"NetFolder\" NetFolder " + std::string(places.NetmailPath);
  // The netmail folder line is written even without areas. A Hudson folder adds its board, which
  // is 0 when no folder is open. *.MSG and Ezycom add no suffix. An unknown type is reported, and
  // the line is still written without a suffix.
  switch (places.NetmailBaseTyp) {
    case MsgBaseType::Jam: netmail += " -J"; break;
    case MsgBaseType::Hudson:
      netmail += " " + znstring::LONG2STR(places.NetmailBoard) + " -H";
      break;
    case MsgBaseType::FidoMsg:
    case MsgBaseType::Ezycom: break;
    case MsgBaseType::Squish: netmail += " -$"; break;
    default: MessageProc(-1, "unbekanntes Netmailfolder Format fuer Timed", 4); break;
  }
  std::string content = HeaderLines() + netmail + " -Apk\n;\n";
  for (const TArea* area : Areas) content += TimEdLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("TimEd Config", FileName);
}

void WriteGoldEdAreas(const std::string& FileName, const AreaRefs& Areas, const AreaListPlaces& places) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " GoldEd Config", 4);
  std::string content = HeaderLines();
  // Empty places add no line, so with none set and a non-*.MSG netmail folder the file is the
  // header alone.
  if (!places.HudsonPath.empty()) content += "HUDSONPATH " + std::string(places.HudsonPath) + "\n";
  if (!places.EzycomPath.empty()) content += "EZYCOMMSGBASE " + std::string(places.EzycomPath) + "\n";
  // Only a *.MSG netmail folder is named to the reader; other netmail types get no NETMAIL line.
  if (!places.NetmailPath.empty() && places.NetmailBaseTyp == MsgBaseType::FidoMsg)
    content += "AREA NETMAIL \"Netmail\" FN " + std::string(places.NetmailPath) + " PVT\n";
  for (const TArea* area : Areas) content += GoldEdLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("GoldEd Config", FileName);
}

void WriteGoldEd25Areas(const std::string& FileName, const AreaRefs& Areas, const AreaListPlaces& places) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " GoldEd 2.5 Config (" + FileName + ")", 4);
  std::string content = HeaderLines();
  const std::string hudson(places.HudsonPath);
  if (!hudson.empty()) {
    // The 2.5 form writes two blanks after HUDSONPATH and names the same directory again as
    // HUDSONSYSPATH.
    content += "HUDSONPATH  " + hudson + "\n";
    content += "HUDSONSYSPATH " + hudson + "\n";
  }
  if (!places.JamPath.empty()) content += "JAMPATH " + std::string(places.JamPath) + "\n";
  if (!places.EzycomPath.empty()) content += "EZYCOMMSGBASE " + std::string(places.EzycomPath) + "\n";
  if (!places.NetmailPath.empty() && places.NetmailBaseTyp == MsgBaseType::FidoMsg)
    content += "AREADEF NETMAIL \"Netmail\" 0 Net Fido " + std::string(places.NetmailPath) + " (Loc Pvt)\n";
  for (const TArea* area : Areas) content += GoldEd25Line(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("GoldEd 2.5 Config", FileName);
}

void WriteSquishAreas(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " Squish Config (" + FileName + ")", 4);
  std::string content;
  // No header here, so an empty area list gives an empty file.
  for (const TArea* area : Areas) content += SquishLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("Squish Config", FileName);
}

AreaListPlaces ListPlacesOf(const TMainConfig& settings, TMsgBase* netmailFolder) {
  // The braced values must follow the field order of AreaListPlaces; note that the JamLog setting
  // fills JamPath.
  return {settings.HMBPath,
          settings.EzyMsgBase,
          settings.JamLog,
          settings.NetmailPath,
          settings.NetmailBaseTyp.Type(),
          static_cast<uint16_t>(netmailFolder ? netmailFolder->GetBoard() : 0)};
}

void AutoExportAreaLists(const TMainConfig& settings, const AreaRefs& areas,
                         const AreaListPlaces& places) {
  // A list is written only when its switch is set and its file is named.
  const auto on = [&settings](uint32_t flag, const std::string& fileName) {
    return settings.TestFlag(flag) && !fileName.empty();
  };
  if (on(ProcessorFlag::AutoExportAreasBBS, settings.AreasBbs)) WriteAreasBbs(settings.AreasBbs, areas);
  if (on(ProcessorFlag::AutoExportTimEdCfg, settings.TimEdCfg))
    WriteTimEdAreas(settings.TimEdCfg, areas, places);
  // The GoldEd switch writes the 2.5 form; the older form is never produced here.
  if (on(ProcessorFlag::AutoExportGoldEdCfg, settings.GoldEdCfg))
    WriteGoldEd25Areas(settings.GoldEdCfg, areas, places);
  if (on(ProcessorFlag::AutoExportSquishCfg, settings.SquishCfg))
    WriteSquishAreas(settings.SquishCfg, areas);
}
