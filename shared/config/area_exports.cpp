// The area lists other programs of the node read: the classic AREAS.BBS with
// the links of each area, the area definitions of the TimEd and GoldEd
// message readers (older and 2.5 form) and of the Squish mail processor.
// Each export rewrites its whole file through a temporary file, so a reader
// never sees half a list and a failed write keeps the old one.
//
// Header of AREAS.BBS, TimEd and GoldEd files (Squish has none):
//   "; created by <ProgName> <ProgVersion>   dd.mm.yy"
//   ";"
//
// AREAS.BBS: the header, "=", then one line per area of base type E, H, J,
// P or S: the area part ("P tag", "!path tag", "nr tag", "$path tag")
// padded to 40, two blanks, then every connected link and a blank, shortened
// against the link before it (zone and net left out when equal).
//   !/msg/fido                   FIDO         2:240/1 5 241/7
//
// TimEd: the header, the netmail folder, ";", then per area
//   EchoArea  "desc" TAG -J path / nr -H / path / path -$   [-P aka]
//
// GoldEd: the header, HUDSONPATH, EZYCOMMSGBASE, the *.MSG netmail folder,
// then per area
//   AREA TAG "desc" JE path / HE nr / FE path / ME path / EE nr   [aka]
//
// GoldEd 2.5: the header, HUDSONPATH, HUDSONSYSPATH, JAMPATH,
// EZYCOMMSGBASE, the *.MSG netmail folder, then per area
//   AREADEF TAG "desc" group Echo Jam path ... aka (Loc)
//
// Squish: per area of kind N, E, B or D and base type N, S or P
//   EchoArea        TAG                  path            -$ -p2:240/1 2:240/5
//
// Lines end in LF. Tags and descriptions may come from outside (areas that
// were created automatically, descriptions from uplink lists), so a control
// byte in them becomes a blank and cannot split a line, and a double quote
// inside a quoted description becomes an apostrophe and cannot end it early.
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// The description between double quotes, the tag when there is none.
std::string QuotedDesc(const AreaRecord& rec) {
  std::string text = ListText(rec.Desc.empty() ? rec.Tag : rec.Desc);
  for (char& c : text)
    if (c == '"') c = '\'';
  return "\"" + text + "\"";
}

std::string HeaderLines() {
  return "; created by " + ProgName + " " + ProgVersion + "   " +
         zndate::DATETOSTRING(zndate::TODAY()) + "\n;\n";
}

// *.MSG folders are named as directories without their closing delimiter.
std::string WithoutTrailingSlash(const std::string& path) {
  if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
    return path.substr(0, path.size() - 1);
  return path;
}

std::string Number3(uint16_t nr) { return znstring::LEFTPAD(znstring::LONG2STR(nr), 3); }

bool HasZone(const TNodeAddr& addr) { return addr.Zone != 0; }

// The links of an AREAS.BBS line, each shortened against the one before it.
std::string ShortenedLinks(const TArea& area) {
  std::string out;
  TNodeAddr previous{};
  for (const TLink* link : area.Links) {
    const TNodeAddr& addr = link->Rec.Address;
    std::string text = znstring::ADDRTOADDRSTR(addr);
    // The net is left out only within the same zone: a reader takes a
    // bare node number for the zone and net before it.
    if (addr.Zone == previous.Zone) {
      text.erase(0, text.find(':') + 1);
      if (addr.Net == previous.Net) text.erase(0, text.find('/') + 1);
    }
    out += text + " ";
    previous = addr;
  }
  return out;
}

std::string AreasBbsLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  const std::string tag = ListText(rec.Tag);
  std::string part;
  switch (rec.BaseTyp) {
    case 'P': part = "P " + tag; break;
    case 'J': part = "!" + area.Rec.Path + " " + tag; break;
    case 'E':
    case 'H': part = znstring::LONG2STR(rec.Nr) + " " + tag; break;
    case 'S': part = "$" + area.Rec.Path + " " + tag; break;
    default: return "";
  }
  return znstring::PAD(part, 40) + "  " + ShortenedLinks(area) + "\n";
}

std::string TimEdLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  std::string line;
  switch (rec.Typ) {
    case AreaKind::Local: line = "LocalArea"; break;
    case AreaKind::Netmail: line = "NetArea  "; break;
    default: line = "EchoArea "; break;
  }
  line += " " + QuotedDesc(rec) + " " + ListText(rec.Tag);
  switch (rec.BaseTyp) {
    case 'J': line += " " + area.Rec.Path + " -J"; break;
    case 'H': line += " " + znstring::LONG2STR(rec.Nr) + " -H"; break;
    case 'N': line += " " + WithoutTrailingSlash(area.Rec.Path); break;
    case 'S': line += " " + area.Rec.Path + " -$"; break;
    default: break;
  }
  if (HasZone(rec.MainAka)) line += " -P" + znstring::ADDRTOADDRSTR(rec.MainAka);
  return line + "\n";
}

std::string GoldEdLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  const char kind = rec.Typ == AreaKind::Netmail ? 'N' : 'E';
  std::string line = "AREA " + ListText(rec.Tag) + " " + QuotedDesc(rec);
  switch (rec.BaseTyp) {
    case 'J': line += std::string(" J") + kind + " " + area.Rec.Path; break;
    case 'H': line += std::string(" H") + kind + " " + Number3(rec.Nr); break;
    case 'N': line += std::string(" F") + kind + " " + WithoutTrailingSlash(area.Rec.Path); break;
    case 'S': line += std::string(" M") + kind + " " + area.Rec.Path; break;
    case 'E': line += std::string(" E") + kind + " " + Number3(rec.Nr); break;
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
  const char group = rec.Group == '\0' ? '0' : rec.Group;
  std::string line = "AREADEF " + ListText(rec.Tag) + " " + QuotedDesc(rec) + " " +
                     ListText(std::string(1, group)) + " " + kind;
  switch (rec.BaseTyp) {
    case 'J': line += " Jam " + area.Rec.Path; break;
    case 'H': line += " Hudson " + Number3(rec.Nr); break;
    case 'N': line += " Fido " + WithoutTrailingSlash(area.Rec.Path); break;
    case 'S': line += " Squish " + area.Rec.Path; break;
    case 'E': line += " Ezycom " + kind + " " + Number3(rec.Nr); break;
    default: break;
  }
  if (HasZone(rec.MainAka))
    line += " " + znstring::ADDRTOADDRSTR(rec.MainAka) + " (Loc)";
  else
    line += " . (Loc)";
  return line + "\n";
}

std::string SquishLine(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  std::string kind;
  switch (rec.Typ) {
    case AreaKind::Netmail: kind = "NetArea"; break;
    case AreaKind::Echomail: kind = "EchoArea"; break;
    case AreaKind::Bad: kind = "BadArea"; break;
    case AreaKind::Dupes: kind = "DupeArea"; break;
    default: return "";
  }
  std::string line = znstring::PAD(kind, 15) + " " + znstring::PAD(ListText(rec.Tag), 20) + " ";
  switch (rec.BaseTyp) {
    case 'N': line += znstring::PAD(WithoutTrailingSlash(area.Rec.Path), 15) + " "; break;
    case 'S': line += znstring::PAD(WithoutTrailingSlash(area.Rec.Path), 15) + " -$ "; break;
    case 'P': line += "-0 "; break;
    default: return "";
  }
  if (!area.Links.empty()) {
    line += "-p";
    for (const TLink* link : area.Links) line += znstring::ADDRTOADDRSTR(link->Rec.Address) + " ";
  }
  return line + "\n";
}

// Replaces the list; false when it could not be written, the old one staying.
bool WriteList(const std::string& fileName, const std::string& content) {
  return platform::ReplaceFileAtomically(fileName, content) == 0;
}

void ReportNotWritten(const std::string& what, const std::string& fileName) {
  MessageProc(-1, "kann " + what + " <" + fileName + "> nicht erstellen", 4);
}

}  // namespace

void TProgramBase::ExportAreasBbs(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty() || Areas.empty()) return;
  MessageProc(0, LangText(1002) + " (" + FileName + ")", 0);
  std::string content = HeaderLines() + "=\n";
  for (const TArea* area : Areas) content += AreasBbsLine(*area);
  if (!WriteList(FileName, content))
    MessageProc(-1, "kann AREAS.BBS <" + FileName + "> nicht erstellen", 0);
}

void TProgramBase::ExportTimEd(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " TimEd Config (" + FileName + ")", 4);
  std::string netmail = "NetArea \"NetFolder\" NetFolder " + NetmailPath;
  switch (NetmailBaseTyp) {
    case 'J': netmail += " -J"; break;
    case 'H':
      netmail += " " + znstring::LONG2STR(NetmailBase ? NetmailBase->GetBoard() : 0) + " -H";
      break;
    case 'N':
    case 'E': break;
    case 'S': netmail += " -$"; break;
    default: MessageProc(-1, "unbekanntes Netmailfolder Format fuer Timed", 4); break;
  }
  std::string content = HeaderLines() + netmail + " -Apk\n;\n";
  for (const TArea* area : Areas) content += TimEdLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("TimEd Config", FileName);
}

void TProgramBase::ExportGoldEd(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " GoldEd Config", 4);
  std::string content = HeaderLines();
  if (!HMBPath.empty()) content += "HUDSONPATH " + HMBPath + "\n";
  if (!EzyMsgBase.empty()) content += "EZYCOMMSGBASE " + EzyMsgBase + "\n";
  if (!NetmailPath.empty() && NetmailBaseTyp == 'N')
    content += "AREA NETMAIL \"Netmail\" FN " + NetmailPath + " PVT\n";
  for (const TArea* area : Areas) content += GoldEdLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("GoldEd Config", FileName);
}

void TProgramBase::ExportGoldEd25(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " GoldEd 2.5 Config (" + FileName + ")", 4);
  std::string content = HeaderLines();
  if (!HMBPath.empty()) {
    content += "HUDSONPATH  " + HMBPath + "\n";
    content += "HUDSONSYSPATH " + HMBPath + "\n";
  }
  if (!JamLog.empty()) content += "JAMPATH " + JamLog + "\n";
  if (!EzyMsgBase.empty()) content += "EZYCOMMSGBASE " + EzyMsgBase + "\n";
  if (!NetmailPath.empty() && NetmailBaseTyp == 'N')
    content += "AREADEF NETMAIL \"Netmail\" 0 Net Fido " + NetmailPath + " (Loc Pvt)\n";
  for (const TArea* area : Areas) content += GoldEd25Line(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("GoldEd 2.5 Config", FileName);
}

void TProgramBase::ExportSquish(const std::string& FileName, const AreaRefs& Areas) {
  if (FileName.empty()) return;
  MessageProc(0, LangText(1002) + " Squish Config (" + FileName + ")", 4);
  std::string content;
  for (const TArea* area : Areas) content += SquishLine(*area);
  if (!WriteList(FileName, content)) ReportNotWritten("Squish Config", FileName);
}

void TProgramBase::AutoExport() {
  if (!AreaList) return;
  AreaRefs areas;
  for (const auto& area : AreaList->Items) areas.push_back(area.get());
  if (TestFlag(ProcessorFlag::AutoExportAreasBBS) && !AreasBbs.empty())
    ExportAreasBbs(AreasBbs, areas);
  if (TestFlag(ProcessorFlag::AutoExportTimEdCfg) && !TimEdCfg.empty())
    ExportTimEd(TimEdCfg, areas);
  if (TestFlag(ProcessorFlag::AutoExportGoldEdCfg) && !GoldEdCfg.empty())
    ExportGoldEd25(GoldEdCfg, areas);
  if (TestFlag(ProcessorFlag::AutoExportSquishCfg) && !SquishCfg.empty())
    ExportSquish(SquishCfg, areas);
}
