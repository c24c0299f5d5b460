/*
 * Builds text lines about the area store for list files. Each function walks the store's Items in
 * their current order and, except the ordered list, filters by group through GroupSelected. Tags
 * and descriptions pass through ListText. The zero-link and no-traffic lists start with fixed
 * header lines naming the program and version, and prefix areas that have a local base with "+".
 */
#include "programs/configurator/area_lists.h"

#include "shared/fileio/base_globals.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Passthrough areas have no base of their own here; the others are marked.
std::string BaseMark(const AreaRecord& rec) { return rec.BaseTyp == MsgBaseType::Passthrough ? "  " : "+ "; }

// Tag padded to 35 columns, where the descriptions or rule file names start.
std::string Tag35(const AreaRecord& rec) { return znstring::PAD(ListText(rec.Tag), 35); }

}  // namespace

TListLines OrderedAreaLines(const TAreaCollection& areas, const TLink& link) {
  // A header line with the link's address and a ";" line come first, then the tag of each area
  // connected to the link.
  TListLines lines = {"; Arealist fuer " + znstring::ADDRTOADDRSTR(link.Rec.Address) +
                          "  created by " + ProgName + " " + ProgVersion,
                      ";"};
  for (const auto& area : areas.Items)
    if (area->IsConnected(&link)) lines.push_back(ListText(area->Rec.Tag));
  return lines;
}

TListLines AreaTagLines(const TAreaCollection& areas, const std::string& groups, bool withDesc) {
  TListLines lines;
  for (const auto& area : areas.Items) {
    const AreaRecord& rec = area->Rec;
    if (!GroupSelected(groups, rec.Group)) continue;
    lines.push_back(withDesc ? Tag35(rec) + ListText(rec.Desc) : ListText(rec.Tag));
  }
  return lines;
}

TListLines RuleFileLines(const TAreaCollection& areas, const std::string& groups, bool withDesc) {
  TListLines lines;
  for (const auto& area : areas.Items) {
    const AreaRecord& rec = area->Rec;
    // Areas without a rule file are skipped; only the rule file's name part is listed, padded to
    // 12 when a description follows.
    if (!GroupSelected(groups, rec.Group) || rec.RuleFile.empty()) continue;
    const std::string name = ListText(znstring::JUSTFILENAME(rec.RuleFile));
    if (withDesc)
      lines.push_back(Tag35(rec) + " " + znstring::PAD(name, 12) + " " + ListText(rec.Desc));
    else
      lines.push_back(Tag35(rec) + " " + name);
  }
  return lines;
}

TListLines ZeroLinkLines(const TAreaCollection& areas, const std::string& groups, int32_t today) {
  int16_t day = 0, month = 0, year = 0;
  zndate::DATETODMY(today, day, month, year);
  TListLines lines = {
      std::string(58, '-'),
      "0/1 Downlink-Echomail-Liste  generiert by " + ProgName + " " + ProgVersion,
      Number(day) + "." + Number(month) + "." + Number(year),
      std::string(58, '-'),
      "",
      "+ Area   ( + --> in lokaler Msg-Base vorhanden)        Link",
      std::string(64, '-'),
  };
  for (const auto& area : areas.Items) {
    const AreaRecord& rec = area->Rec;
    if (rec.Typ != AreaKind::Echomail && rec.Typ != AreaKind::Ordered) continue;
    // Areas with two or more links are left out; with no link the line ends in "0 Links", with one
    // it ends in that link's address.
    if (!GroupSelected(groups, rec.Group) || area->Links.size() >= 2) continue;
    std::string line = BaseMark(rec) + znstring::PADCH(ListText(rec.Tag), '.', 50);
    if (area->Links.empty())
      line += " 0 Links";
    else
      line += "   " + znstring::ADDRTOADDRSTR(area->Links.front()->Rec.Address);
    lines.push_back(line);
  }
  return lines;
}

TListLines NoTrafficLines(const TAreaCollection& areas, const std::string& groups, int32_t today) {
  TListLines lines = {
      std::string(51, '-'),
      "0 Traffic-Echomail-Liste  generiert by " + ProgName + " " + ProgVersion,
      std::string(51, '-'),
      "",
      "  Area  ( + -> in lokaler Msg-Base vorhanden)   ohne Traffik seit",
      std::string(65, '-'),
  };
  for (const auto& area : areas.Items) {
    const AreaRecord& rec = area->Rec;
    if (rec.Typ != AreaKind::Echomail || !GroupSelected(groups, rec.Group)) continue;
    // Skipped when Flow is nonzero or the statistics date lies within two days of today; e.g. with
    // today 1000, StatDate 998 is skipped and 997 is listed. Days count from the last message, or
    // from StatDate when no message was received.
    if (rec.Flow != 0 || rec.StatDate >= today - 2) continue;
    const bool noMessage = rec.LastMsgRcvd == 0 || rec.LastMsgRcvd == -1;
    const int64_t days = static_cast<int64_t>(today) - (noMessage ? rec.StatDate : rec.LastMsgRcvd);
    lines.push_back(BaseMark(rec) + znstring::PAD(ListText(rec.Tag), 49) + Number(days) + " Tagen");
  }
  return lines;
}
