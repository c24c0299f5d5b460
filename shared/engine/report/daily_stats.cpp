/*
 * Posts each group's daily statistics echomail and then resets the day counters. Post asks the
 * outlet to read the group list only when the context holds none. It skips groups without a
 * statistics area, reports a named area that is missing, and hands each area it finds to
 * PostGroup. PostGroup writes one message into a new Type 2+ packet in the local inbound. The
 * counters are zeroed and the collection is marked modified whether or not any group posted.
 */
#include "shared/engine/report/daily_stats.h"

#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/language_table.h"
#include "shared/config/main_config.h"
#include "shared/engine/report/daily_stats_text.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/datecache.h"
#include "support/znlib/znstring.h"

void TDailyStats::Post() {
  if (!c_.areas) return;
  if (!c_.groups) c_.outlet.ReadGroups();
  if (c_.groups) {
    for (const GroupRecord& group : *c_.groups) {
      if (group.StatArea.empty()) continue;
      TArea* statArea = c_.areas->Find(group.StatArea);
      if (!statArea) {
        MessageProc(-1, LangText(28) + group.StatArea, 1);
        continue;
      }
      PostGroup(group, *statArea);
    }
  }
  MessageProc(0, LangText(202), 4);
  for (const auto& area : c_.areas->Items) area->Rec.TodayFlow = 0;
  c_.areas->Modified = true;
}

void TDailyStats::PostGroup(const GroupRecord& group, TArea& statArea) {
  MessageProc(0, LangText(213), 2);
  TPktBase packet;
  std::string name;
  packet.CreateNewPacket(name, PktKind::Type2Plus, c_.settings.LocalInbound, statArea.Rec.MainAka,
                         statArea.Rec.MainAka, "");
  // With no packet name, nothing is written for this group and nothing is reported.
  if (name.empty()) return;

  TMemMsg msg(c_.settings.MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    packet.Close();
    return;
  }
  msg.Clear(MsgType::Echomail);
  msg.SetAttr(MsgAttr::Local, true);
  msg.SetOrig(statArea.Rec.MainAka);
  msg.SetArea(group.StatArea);
  msg.SetFrom(ProgName);
  msg.SetTo("All");
  msg.SetSubject("Area-Statistik " + std::string(1, group.Letter));
  msg.SetMsgId(c_.msgIdSerials);
  msg.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  msg.SetCursor(msg.TextEnd());
  // The heading's date is yesterday, TODAY() - 1.
  for (const std::string& line : DailyStatsLines(*c_.areas, group.Letter, zndate::TODAY() - 1)) msg.PutLine(line);
  msg.PutLine("");
  msg.PutLine("---");
  msg.PutLine(" * Origin: " + statArea.GetOrigin() + " (" + znstring::ADDRTOADDRSTR(statArea.Rec.MainAka) + ")");
  packet.WriteMsg(&msg);
  packet.Close();
}
