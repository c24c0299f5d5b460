// What a newly connected link is sent through its outbound packet: the
// messages an area already holds (rescan) and the area's rule file.
#include "platform/file_system.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/log_lines.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/processor_flags.h"
#include "shared/config/text_lines.h"
#include "shared/engine/areamgr/areamgr_request.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Open-file slots held from the budget while an area's base is open; Hold and Release use this one
// constant, so the budget ends where it began.
constexpr int kBaseHandles = 5;
// Width passed to ReformatSeenBy once the link's address has been added to the SEEN-BY lines.
constexpr size_t kSeenByWidth = 75;

std::string Version() { return ProgName + " v" + ProgVersion; }

// Turns a message's arrival date into the day number DMYTODATE gives, so it can be compared with
// TODAY() minus the rescan days.
int32_t DayOf(const zndate::TDateTime16& dt) {
  return zndate::DMYTODATE(static_cast<int16_t>(dt.Day), static_cast<int16_t>(dt.Month),
                           static_cast<int16_t>(dt.Year));
}

// Positions the base on the first message to send again.
void SeekRescanStart(TMsgBase& base, int32_t count) {
  // A count of zero sends the whole base, from its first message.
  if (count == 0) {
    base.SeekMsg(1);
    return;
  }
  const int32_t high = base.HighMsgNum();
  if (base.BaseType() == MsgBaseType::Hudson) {
    // Hudson numbers run over all boards: step back through this board.
    base.SeekMsg(high);
    base.SeekPrev();
    // Steps back at most count+1 further times and stops early once Found turns false at the
    // board's start; the SeekNext that follows moves forward again onto the first message to send.
    for (int32_t steps = 0; steps < count + 1 && base.Found(); ++steps) base.SeekPrev();
    base.SeekNext();
    return;
  }
  // Example: high 120 and count 20 seek message 100; count 200 would go below 1, so it seeks
  // message 1.
  base.SeekMsg(high - count < 1 ? 1 : high - count);
}

// The message leaves through this system: the area's own address goes
// into its PATH, as for every echomail we forward.
void AddOwnPath(TMemMsg& msg, const TArea& area) {
  // An address with zone 0 is not added to PATH.
  if (area.Rec.MainAka.Zone != 0) msg.AddPath(area.Rec.MainAka);
}

}  // namespace

void TAreaMgrRequest::Rescan(int32_t days, int32_t count, TArea& area) {
  // Logged before the passthrough check, so a rescan request for a passthrough area is logged as
  // well.
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, &area, "%RESCAN");
  if (area.Rec.BaseTyp == MsgBaseType::Passthrough) {
    AddLine(std::string(41, ' ') + LangText(2890));
    return;
  }
  std::unique_ptr<TMsgBase> base = c_.outlet.OpenAreaBase(area);
  // When the base cannot be opened, no handles have been held and the reply says nothing about the
  // rescan.
  if (!base) return;
  c_.openFiles.Hold(kBaseHandles);
  TMemMsg msg(c_.settings.MsgBufSize);
  // If the buffer cannot be allocated, the error goes out through MessageProc and the base is
  // still closed below.
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
  } else {
    SeekRescanStart(*base, count);
    if (base->Found()) {
      MessageProc(0, "Areamgr: rescan " + area.Rec.Tag, 4);
      // Example: days 30 sets oldest to today's day number minus 30, and messages that arrived
      // before it are skipped; days 0 or less keeps every date.
      const int32_t oldest = days > 0 ? zndate::TODAY() - days : 0;
      bool written = true;
      // The loop stops after the first failed write; continue still advances with SeekNext, so
      // unreadable and deleted messages are simply passed over.
      for (; written && base->Found(); base->SeekNext()) {
        if (base->ReadMsg(&msg) != MsgBaseStatus::Ok || msg.TestAttr(MsgAttr::Deleted)) continue;
        if (days > 0 && DayOf(msg.Header.DateArrived) < oldest) continue;
        // Echomail gets the link as destination and the link's chosen AKA as origin; netmail keeps
        // its own addresses.
        if (msg.Header.MsgType != MsgType::Netmail) {
          msg.SetOrig(link_->Rec.UseAka);
          msg.SetDest(link_->Rec.Address);
        }
        msg.SetArea(area.Rec.Tag);
        msg.SetKludge("\x01RESCANNED", znstring::ADDRTOADDRSTR(area.Rec.MainAka));
        // The SEEN-BY lines are reformatted only when AddSeenBy returns true.
        if (msg.AddSeenBy(link_->Rec.Address)) msg.ReformatSeenBy(kSeenByWidth);
        AddOwnPath(msg, area);
        written = link_->WritePacketMsg(&msg, NullAddr, c_.outlet.PacketOut());
      }
      // Called with a null message after the loop, also when the loop ended early, in the same way
      // SendRuleFile ends its single message.
      link_->WritePacketMsg(nullptr, NullAddr, c_.outlet.PacketOut());
      // A rescan cut short by a failed write is not reported as done.
      if (written) AddLine(LangText(2889));
      if (DebugMode) MessageProc(0, "Areamgr %Rescan " + area.Rec.Tag, 4);
    }
  }
  // Close, reset and Release run on both branches, including a failed buffer, so the handles held
  // above are always given back.
  base->Close();
  base.reset();
  c_.openFiles.Release(kBaseHandles);
}

void TAreaMgrRequest::SendRuleFile(TArea& area) {
  // Only sent when the SendStartMsg flag is set and the area names a rule file.
  if (!c_.outlet.TestMgrFlag(AreaMgrFlag::SendStartMsg) || area.Rec.RuleFile.empty()) return;
  if (znstring::SAMEADDR(link_->Rec.Address, area.Rec.Uplink)) {
    MessageProc(0, "Rulefile nicht gesendet, da Node = Uplink", 1);
    return;
  }
  // The rule file is the sysop's setting of the area, never a name from the request.
  std::string file = area.Rec.RuleFile;
  // A name that is not found as it stands is looked for under the rule path of the area's group,
  // reading the groups first if they are not loaded. Example: RuleFile "foo.txt" in group 'A' with
  // RulePath "rules/" gives "rules/foo.txt". Without a matching group the same name is tried
  // again.
  if (!platform::PathExists(file)) {
    if (!c_.groups) c_.outlet.ReadGroups();
    std::string rulePath;
    if (c_.groups)
      for (const GroupRecord& g : *c_.groups)
        if (g.Letter == area.Rec.Group) rulePath = g.RulePath;
    file = rulePath + area.Rec.RuleFile;
    if (!platform::PathExists(file)) {
      MessageProc(-1, "RuleFile " + LangText(1001) + file, 4);
      return;
    }
  }
  std::string content;
  // A nonzero result counts as failure and is reported like a missing file.
  if (platform::ReadWholeFile(file, content) != 0) {
    MessageProc(-1, "RuleFile " + LangText(1001) + file, 4);
    return;
  }
  TMemMsg msg(c_.settings.MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  // Built as local echomail from the area's address to the link, with its own MSGID and PID, then
  // the link's SEEN-BY and our PATH as in a rescan.
  msg.Clear(MsgType::Echomail);
  msg.SetAttr(MsgAttr::Local, true);
  msg.SetOrig(area.Rec.MainAka);
  msg.SetDest(link_->Rec.Address);
  msg.SetFrom(ProgName);
  msg.SetTo("All");
  msg.SetSubject("Area-Rule / Startmsg");
  msg.SetArea(area.Rec.Tag);
  msg.SetMsgId(c_.msgIdSerials);
  msg.SetKludge("\x01PID:", Version());
  msg.SetCursor(msg.TextEnd());
  for (const std::string& line : TextLines(content)) msg.AppendLine(line);
  // Two blank lines separate the file's text from the tear line.
  msg.AppendLine("");
  msg.AppendLine("");
  msg.AppendLine("--- " + Version());
  if (!area.Rec.Origin.empty())
    msg.AppendLine(" * Origin: " + area.Rec.Origin + " (" + znstring::ADDRTOADDRSTR(area.Rec.MainAka) + ")");
  if (msg.AddSeenBy(link_->Rec.Address)) msg.ReformatSeenBy(kSeenByWidth);
  AddOwnPath(msg, area);
  link_->WritePacketMsg(&msg, NullAddr, c_.outlet.PacketOut());
  link_->WritePacketMsg(nullptr, NullAddr, c_.outlet.PacketOut());
  // The log names the file actually used, which may be the one under the group's rule path.
  c_.outlet.WriteLog(LogKind::SendRule, link_, &area, file);
  MessageProc(0, "Send rulefile msg " + area.Rec.Tag + " an " + znstring::ADDRTOADDRSTR(link_->Rec.Address), 4);
}
