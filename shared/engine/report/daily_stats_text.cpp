/*
 * Builds the statistics body: three heading lines, then one dot-padded entry for each area of the
 * group with traffic, in collection order. When no area has traffic, one line says so instead.
 */
#include "shared/engine/report/daily_stats_text.h"

#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

std::vector<std::string> DailyStatsLines(const TAreaCollection& areas, char group, int32_t day) {
  // The heading is one line of text with breaks inside, so an empty line
  // follows it.
  std::vector<std::string> lines{
      "Area Tagesstatistik   vom " + zndate::DATETOSTRING(day) + "\rGruppe: " + std::string(1, group) + "\r",
      "Area                                  Anzahl",
      "--------------------------------------------"};
  bool any = false;
  for (const auto& area : areas.Items) {
    // The count is read as a signed 32-bit value, so a count above INT32_MAX counts as negative
    // and is skipped like zero.
    if (area->Rec.Group != group || static_cast<int32_t>(area->Rec.TodayFlow) <= 0) continue;
    lines.push_back(znstring::PADCH(area->Rec.Tag, '.', 40) + " " +
                    std::to_string(static_cast<int32_t>(area->Rec.TodayFlow)));
    any = true;
  }
  if (!any) lines.push_back("  heute keine Areas mit Traffic");
  return lines;
}
