/*
 * Turns area and link counters into fixed-width text lines under a header, and resets the link
 * counters to start a new period.
 */
#include "programs/configurator/statistics_lists.h"

#include "shared/fileio/base_globals.h"
#include "support/znlib/znstring.h"

TListLines EchoStatisticsLines(const TAreaCollection& areas, const std::string& groups,
                               int32_t today) {
  TListLines lines = {
      std::string(51, '-'),
      "Echomail-Statistik   generiert by " + ProgName + " " + ProgVersion,
      std::string(51, '-'),
      "",
      "Area                                 heute |  pro Tag  (gesamt / seit Tage)",
      "-------------------------------------------+-------------------------------",
  };
  for (const auto& area : areas.Items) {
    const AreaRecord& rec = area->Rec;
    if (rec.Typ == AreaKind::Bad || rec.Typ == AreaKind::Dupes) continue;
    if (!GroupSelected(groups, rec.Group)) continue;
    // A statistics date in the future (a clock set back) counts as today,
    // so the per-day figure stays defined.
    int64_t days = static_cast<int64_t>(today) - rec.StatDate + 1;
    if (days < 1) days = 1;
    // The tag passes through ListText, which the tests show turns CR and LF into spaces. With a
    // start nine days back, days is 10, and 30 messages give 3.0 per day.
    lines.push_back(znstring::PAD(ListText(rec.Tag), 35) + Number(rec.TodayFlow, 7) + " | " +
                    znstring::REAL2STR(static_cast<double>(rec.Flow) / days, 7, 1) + "   (" +
                    Number(rec.Flow, 6) + " / " + Number(days) + ")");
  }
  return lines;
}

TListLines LinkStatisticsLines(const TLinkCollection& links, const std::string& groups) {
  TListLines lines = {
      std::string(53, '-'),
      "Link-EchoMail-Statistik   generiert by " + ProgName + " " + ProgVersion,
      std::string(53, '-'),
      "",
      "Nodenummer              Name                         gesendete Msgs",
      std::string(69, '-'),
  };
  // Totals come first, since every share needs the sum of the selected links; with a total of 0,
  // each share is 0.
  double total = 0;
  for (const auto& link : links.Items)
    if (link->InGroup(groups)) total += link->Rec.Flow;
  for (const auto& link : links.Items) {
    if (!link->InGroup(groups)) continue;
    const double share = total > 0 ? link->Rec.Flow / total * 100.0 : 0.0;
    lines.push_back(znstring::PAD(znstring::ADDRTOADDRSTR(link->Rec.Address), 24) +
                    znstring::PAD(ListText(link->Rec.Sysop), 25).substr(0, 25) + " " +
                    Number(link->Rec.Flow, 9) + "  (" + znstring::REAL2STR(share, 5, 1) + "%)");
  }
  lines.push_back(std::string(69, '-'));
  // The footer always shows 100.0%, even when nothing was sent.
  lines.push_back(std::string(50, ' ') + znstring::REAL2STR(total, 9, 0) + "  (100.0%)");
  return lines;
}

void ResetLinkCounters(TLinkCollection& links, int32_t today) {
  for (auto& link : links.Items) {
    LinkRecord& rec = link->Rec;
    // Links that counted nothing keep their start, so their period runs on; a start of 0 or -1
    // means no valid start. Flow, FlowKb and Modified are reset on every link.
    if (rec.Flow > 0 || rec.StatDate == 0 || rec.StatDate == -1) rec.StatDate = today;
    rec.Flow = 0;
    rec.FlowKb = 0;
    link->Modified = true;
  }
}
