// The daily statistics task: once a day every group that names a statistics
// area gets an echomail there listing yesterday's traffic of its areas. The
// message goes into a new packet of the local inbound, so the next toss
// distributes it like any local echomail. Then the day counters start anew.
#include "shared/config/language_table.h"
#include "shared/engine/report/daily_stats_text.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

void PostGroupStatistics(TTaskDriver& driver, const GroupRecord& group, TArea& statArea) {
  MessageProc(0, LangText(213), 2);
  TPktBase packet;
  std::string name;
  packet.CreateNewPacket(name, PktKind::Type2Plus, driver.LocalInbound, statArea.Rec.MainAka,
                         statArea.Rec.MainAka, "");
  if (name.empty()) return;

  TMemMsg msg(driver.MsgBufSize);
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
  msg.SetMsgId(driver.MsgIdSerials);
  msg.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  msg.SetCursor(msg.TextEnd());
  for (const std::string& line :
       DailyStatsLines(*driver.AreaList, group.Letter, zndate::TODAY() - 1))
    msg.PutLine(line);
  msg.PutLine("");
  msg.PutLine("---");
  msg.PutLine(" * Origin: " + statArea.GetOrigin() + " (" +
              znstring::ADDRTOADDRSTR(statArea.Rec.MainAka) + ")");
  packet.WriteMsg(&msg);
  packet.Close();
}

}  // namespace

void TTaskDriver::DailyStats() {
  Clean();
  if (!AreaList) return;
  if (!GroupList) ReadGroupIni();
  if (GroupList) {
    for (const GroupRecord& group : *GroupList) {
      if (group.StatArea.empty()) continue;
      TArea* statArea = FindArea(group.StatArea);
      if (!statArea) {
        MessageProc(-1, LangText(28) + group.StatArea, 1);
        continue;
      }
      PostGroupStatistics(*this, group, *statArea);
    }
  }
  MessageProc(0, LangText(202), 4);
  for (const auto& area : AreaList->Items) area->Rec.TodayFlow = 0;
  AreaList->Modified = true;
}
