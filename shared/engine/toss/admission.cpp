/*
 * Decides whether an inbound echomail is bad by checking, in a fixed order, its age, its sender
 * link, its area (creating an unknown one through autoCreate_), whether the area is passive and
 * whether the link may write there. Each refusal is logged through notices_ and ends the check
 * with true. An area still ordered is switched to an active echo area along the way, and a link
 * that only lacks the connection is connected instead of refused. BadMsgCheck relies on
 * LinkMayWrite, which turns the area's MayWrite verdict into a bool and passes refusals that are
 * not silent to SayErr.
 */
#include "shared/engine/toss/admission.h"

#include "shared/config/area.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/program_base.h"
#include "shared/engine/toss/area_autocreate.h"
#include "shared/engine/toss/area_writer.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Counts every month as 30 days and every year as 365, so a difference is only approximate; a
// message written 15.3.2023 and checked on 15.3.2024 gives 365 days.
int32_t RoughDays(int32_t day, int32_t month, int32_t year) { return day + 30 * month + 365 * year; }

}  // namespace

TAdmission::TAdmission(const uint16_t& dupeDays, std::unique_ptr<TLinkCollection>& links,
                       TAreaAutoCreate& autoCreate, TAreaWriter& areaWriter, TTossNotices& notices)
    : dupeDays_(dupeDays), links_(links), autoCreate_(autoCreate), areaWriter_(areaWriter), notices_(notices) {}

bool TAdmission::BadMsgCheck(TMemMsg& msg, TArea*& area, TLink* link) {
  std::string tag;
  msg.GetAreaTag(tag);
  const zndate::TDateTime16& written = msg.Header.DateWritten;
  // The age test is skipped when dupeDays_ is 0 or the written date is unset or implausible (zero
  // day or month, or a year up to 1900), so such messages go on to the other checks.
  if (dupeDays_ != 0 && written.Day != 0 && written.Month != 0 && written.Year > 1900) {
    zndate::TDateTime16 now{};
    zndate::GETACTDATETIME16(now);
    const int32_t age = RoughDays(now.Day, now.Month, now.Year) -
                        RoughDays(written.Day, written.Month, written.Year);
    if (age > dupeDays_) {
      if (DebugMode && area) MessageProc(0, "BadMsg: Msg fuer " + tag + " uralt", 2);
      notices_.WriteLog(LogKind::Comment, link, area, "Badmsg: Msgdatum zu alt");
      return true;
    }
  }
  if (!link) {
    if (DebugMode) MessageProc(-1, LangText(140), 2);
    notices_.WriteLog(LogKind::Comment, nullptr, area, "Badmsg: Pkt Absender unbekannt");
    return true;
  }
  // Creation is tried only for a tag that IsAcceptableAreaTag allows; the created area is written
  // back through the reference parameter, and a null result falls through to the unknown-area
  // refusal below.
  if (!area && IsAcceptableAreaTag(tag)) area = autoCreate_.AutoCreateArea(tag, link);
  if (!area) {
    notices_.AddSysopReport(LangText(110) + " (" + tag + ")");
    notices_.WriteLog(LogKind::Comment, link, nullptr, "Badmsg: Area unbekannt " + tag);
    return true;
  }
  // Because this runs before the passive test, a passive ordered area can accept this message: the
  // flag is cleared, the type is changed, the base is created and the auto links are connected.
  if (area->Rec.Typ == AreaKind::Ordered) {
    area->SetFlag(AreaFlag::Passive, false);
    area->Rec.Typ = AreaKind::Echomail;
    area->Modified = true;
    if (DebugMode) notices_.AddSysopReport("BadMsgChk: " + tag + " setze Area aktiv und auf Typ=Echo");
    areaWriter_.CreateAreaBase(*area);
    autoCreate_.ConnectAutoLinks(*area);
  }
  if (area->TestFlag(AreaFlag::Passive)) {
    if (DebugMode) {
      notices_.AddSysopReport("BadMsg: Area " + tag + " ist passiv");
      MessageProc(0, "BadMsg: Area " + tag + " ist passiv", 2);
    }
    notices_.WriteLog(LogKind::Comment, link, area, "Badmsg: Area passiv " + tag);
    return true;
  }
  if (!LinkMayWrite(link, area)) {
    // Only a link that is merely not connected is connected automatically;
    // a read-only area or link, or a level too low, stays refused.
    const bool notConnected = area->WriteRefusalReason(link) == MayWriteResult::NotLinked;
    // The area's single group character becomes a one-character string for InGroup.
    const std::string group(1, area->Rec.Group);
    if (notConnected && link->Rec.Level >= area->Rec.WriteLevel && link->InGroup(group) &&
        area->Connect(link, links_.get())) {
      const std::string addr = znstring::ADDRTOADDRSTR(link->Rec.Address);
      MessageProc(0, "Area " + tag + " Autoconnect Link " + addr, 4);
      if (DebugMode) notices_.AddSysopReport("BadMsg: " + addr + " autoconnected " + tag);
      return false;
    }
    if (DebugMode) notices_.AddSysopReport("BadMsg: Level/bestellt nicht passend fuer Area " + tag);
    return true;
  }
  return false;
}

bool TAdmission::LinkMayWrite(TLink* link, TArea* area) {
  if (!link || !area) return false;
  const MayWriteResult result = area->MayWrite(link);
  if (result == MayWriteResult::Accept) return true;
  if (result != MayWriteResult::RefuseSilently)
    notices_.SayErr(link->Rec.Address, static_cast<int16_t>(result), area->Rec.Tag);
  return false;
}
