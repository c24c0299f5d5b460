// Areas created while mail flows: for echomail of an unknown tag from a link
// that may create areas, and for a link's request of an area an uplink
// carries.
#include "platform/file_system.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/engine/echo_list.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/sayerr_line.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Descriptions of created areas are cut to this many characters.
constexpr size_t kDescLength = 60;

// Both the PID kludge and the sender of uplink requests carry this text, e.g. "name v1.0" for
// those two globals.
std::string Version() { return ProgName + " v" + ProgVersion; }

// Resets msg to a local, private netmail with addresses, a new MSGID, INTL and PID. Callers then
// fill To, From, subject and text.
void StartNetmail(TMemMsg& msg, const TNodeAddr& orig, const TNodeAddr& dest, TMsgIdSerials& serials) {
  msg.Clear(MsgType::Netmail);
  msg.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  msg.SetOrig(orig);
  msg.SetDest(dest);
  msg.SetMsgId(serials);
  msg.SetIntl();
  msg.SetKludge("\x01PID:", Version());
}

}  // namespace

// Returns null when the link, tag or area list is missing, the tag already exists or is not
// acceptable, or the link may not create areas; that last case also writes a sysop report and an
// error reply. Otherwise the new area is inserted and returned, even when no uplink matches.
TArea* TMailEngine::AutoCreateArea(const std::string& tag, TLink* link) {
  if (!link || tag.empty() || !AreaList) return nullptr;
  if (DebugMode) MessageProc(0, LangText(2800), 4);
  if (FindArea(tag)) {
    if (DebugMode) MessageProc(0, LangText(2801), 1);
    return nullptr;
  }
  // A tag from outside names files and list lines.
  if (!IsAcceptableAreaTag(tag)) return nullptr;
  const std::string addr = AddrText(link->Rec.Address);
  if (!link->TestFlag(LinkFlag::AutoCreate)) {
    AddSysopReport("BadMsg: Link " + addr + " keine Autocreate-Berechtigung");
    SayErr(link->Rec.Address, SayErrCode::AreaCreate, tag);
    return nullptr;
  }
  // Ownership passes to AreaList below; area keeps pointing at the object the list then owns.
  auto created = std::make_unique<TArea>();
  TArea* area = created.get();
  area->Modified = true;
  // The stored tag is upper-cased and cut to kAreaTagSize, while FindArea was given the tag as
  // received.
  area->Rec.Tag = znstring::STUPCASE(tag).substr(0, kAreaTagSize);
  // The base type stays 'P' unless CreateAreaBase sets one from the group, which happens only when
  // the sending link is an uplink.
  area->Rec.BaseTyp = 'P';
  area->Rec.Typ = AreaKind::Echomail;
  area->SetFlag(AreaFlag::ExcludeBbs, true);
  area->Rec.MainAka = BestAkaFor(link->Rec.Address);
  AddSysopReport("Autocreate Area: " + area->Rec.Tag);
  AreaList->Insert(std::move(created));
  // The local sender is no member of the link list; it is connected all the same.
  if (LinkList && LinkList->IndexOf(link) >= 0 ? area->Connect(link, LinkList.get())
                                                : (area->Links.push_back(link), true))
    MessageProc(0, "Autocreate Area: " + area->Rec.Tag + " by " + addr, 4);

  // The first uplink whose Aka equals the sending link's address is used; only then does the area
  // take group, levels, limits, uplink, description and a base.
  const UplinkRecord* uplink = nullptr;
  if (const TUplinkList* uplinks = Uplinks())
    for (const auto& u : *uplinks)
      if (znstring::SAMEADDR(u->Rec.Aka, link->Rec.Address)) {
        uplink = &u->Rec;
        break;
      }
  if (!uplink) {
    if (DebugMode) MessageProc(0, LangText(2808), 1);
    return area;
  }
  area->Rec.Group = uplink->Group;
  area->Rec.ReadLevel = uplink->ReadLevel;
  area->Rec.WriteLevel = uplink->WriteLevel;
  area->Rec.MaxMsgs = uplink->AreaMaxMsgs;
  area->Rec.DaysOld = uplink->AreaDaysOld;
  area->Rec.Uplink = uplink->Aka;
  std::string desc;
  // FindInAreaList also returns true when the list is empty, missing or unreadable; desc is then
  // left empty and the description stays unset.
  if (!uplink->EchoListFile.empty() && FindInAreaList(uplink->EchoListFile, tag, desc))
    area->Rec.Desc = desc.substr(0, kDescLength);
  CreateAreaBase(area);

  // Each active link in the area's group whose level reaches ReadLevel is handled: AutoConnect
  // links are connected, NewAreaInfo links get a netmail naming the group and the area.
  if (LinkList) {
    const std::string group(1, area->Rec.Group);
    const GroupRecord* groupRecord = GroupOf(area->Rec.Group);
    const std::string groupName = groupRecord ? groupRecord->Desc : "";
    for (const auto& other : LinkList->Items) {
      TLink* l = other.get();
      if (!l->InGroup(group) || l->Rec.Level < area->Rec.ReadLevel || !l->TestFlag(LinkFlag::Active))
        continue;
      if (l->TestFlag(LinkFlag::AutoConnect)) {
        if (DebugMode)
          MessageProc(0, "Autocreate: connect " + AddrText(l->Rec.Address) + " to Area " + area->Rec.Tag, 1);
        area->Connect(l, LinkList.get());
      }
      if (l->TestFlag(LinkFlag::NewAreaInfo) && NetmailBase) {
        if (DebugMode) MessageProc(0, "Autocreate: write Newarea Info to " + AddrText(l->Rec.Address), 1);
        // When the buffer cannot be had, the error is logged and only this link's notice is
        // skipped; the loop goes on.
        TMemMsg info(MsgBufSize);
        if (!info.HasBuffer()) {
          MessageProc(-1, LangText(31), 255);
          continue;
        }
        StartNetmail(info, l->Rec.UseAka, l->Rec.Address, MsgIdSerials);
        info.SetTo(l->Rec.Sysop);
        info.SetFrom(ProgName);
        info.SetSubject(LangText(2810));
        info.AppendLine(LangText(2811) + groupName);
        info.AppendLine(area->Rec.Tag + "  " + area->Rec.Desc);
        info.AppendLine(" ");
        info.AppendLine("---");
        // The base's path is noted only when WriteMsg returns 0.
        if (NetmailBase->WriteMsg(&info) == 0) NoteWrittenPath(NetmailBase->Path);
      }
    }
  }
  return area;
}

// Returns null unless there is a netmail base, an area list and a link with ForwardMgr. The tag is
// trimmed and upper-cased before any check.
TArea* TMailEngine::ForwardToUplink(TLink* link, const std::string& tagIn) {
  if (!NetmailBase || !link || !link->TestFlag(LinkFlag::ForwardMgr) || !AreaList) return nullptr;
  const std::string tag = znstring::STUPCASE(znstring::TRIM(tagIn));
  if (tag.empty() || !IsAcceptableAreaTag(tag)) return nullptr;
  // Without txruplnk.ini in HomeDir no uplink is asked.
  if (!platform::PathExists(HomeDir + "txruplnk.ini")) {
    if (DebugMode) MessageProc(0, "keine Uplinkdaten konfiguriert", 1);
    return nullptr;
  }
  // The uplinks and groups as the sysop has them now, not as at the start.
  UplinkList.reset();
  // Both lists are dropped, so Uplinks() and GroupOf below read them anew.
  GroupList.reset();
  const TUplinkList* uplinks = Uplinks();
  if (!uplinks) return nullptr;
  // The first uplink that fits is taken: zone set and equal to the link's zone, link in the
  // uplink's group with enough level, the uplink's Aka known as a link, and the tag accepted by
  // FindInAreaList. A missing or empty list file accepts every tag.
  for (const auto& entry : *uplinks) {
    const UplinkRecord& uplink = entry->Rec;
    if (uplink.Zone == 0 || uplink.Zone != link->Rec.Address.Zone) continue;
    TLink* upLink = FindLink(uplink.Aka);
    std::string desc;
    if (!link->InGroup(std::string(1, uplink.Group)) || link->Rec.Level < uplink.ReadLevel || !upLink ||
        !FindInAreaList(uplink.EchoListFile, tag, desc))
      continue;
    auto created = std::make_unique<TArea>();
    TArea* area = created.get();
    area->Rec.Tag = tag.substr(0, kAreaTagSize);
    // Without a description from the list the text is "bestellt am " and today's date; either is
    // cut to kDescLength.
    area->Rec.Desc = (desc.empty() ? "bestellt am " + zndate::DATETOSTRING(zndate::TODAY()) : desc)
                         .substr(0, kDescLength);
    area->Rec.Group = uplink.Group;
    area->Rec.Typ = AreaKind::Ordered;
    area->Rec.BaseTyp = 'P';
    // The area starts passive and excluded from the BBS; a group with a StartArea lifts the
    // exclusion.
    area->SetFlag(AreaFlag::Passive | AreaFlag::ExcludeBbs, true);
    if (const GroupRecord* group = GroupOf(uplink.Group); group && group->StartArea != 0)
      area->SetFlag(AreaFlag::ExcludeBbs, false);
    area->Rec.MainAka = BestAkaFor(uplink.Aka);
    area->Rec.ReadLevel = uplink.ReadLevel;
    area->Rec.WriteLevel = uplink.WriteLevel;
    area->Rec.MaxMsgs = uplink.AreaMaxMsgs;
    area->Rec.DaysOld = uplink.AreaDaysOld;
    area->Rec.Uplink = uplink.Aka;
    area->Modified = true;

    // The request goes to the uplink's manager, with the uplink link's MgrPwd as subject and the
    // tag as its text. When the buffer fails the area is still created and connected, but no
    // request is written.
    TMemMsg request(MsgBufSize);
    if (!request.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
    } else {
      StartNetmail(request, upLink->Rec.UseAka, upLink->Rec.Address, MsgIdSerials);
      request.SetFrom(Version());
      request.SetTo(uplink.Mgr);
      request.SetSubject(upLink->Rec.MgrPwd);
      request.AppendLine(tag);
      request.AppendLine("");
      request.AppendLine("---");
      if (NetmailBase->WriteMsg(&request) == 0) NoteWrittenPath(NetmailBase->Path);
    }
    // The area is connected to the uplink first, then to the requesting link, then to the links
    // that connect on their own.
    AreaList->Insert(std::move(created));
    area->Connect(upLink, LinkList.get());
    area->Connect(link, LinkList.get());
    ConnectAutoLinks(*area);
    return area;
  }
  return nullptr;
}

// Returns true, with desc empty, when the list file name is empty, the file is missing (reported,
// text cut at 80) or cannot be read. Otherwise EchoListDescription decides. The name is tried in
// HomeDir first, then as given.
bool TMailEngine::FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc) {
  desc.clear();
  if (listFile.empty()) return true;
  std::string file = HomeDir + listFile;
  if (!platform::PathExists(file)) file = listFile;
  if (!platform::PathExists(file)) {
    const std::string text = ("Arealistfile " + LangText(1001) + ": " + listFile).substr(0, 80);
    AddSysopReport(text);
    MessageProc(-1, text, 255);
    return true;
  }
  std::string content;
  if (platform::ReadWholeFile(file, content) != 0) {
    if (DebugMode) MessageProc(-1, "ScanAreaListe: File-Openerror " + file, 255);
    return true;
  }
  if (DebugMode) MessageProc(0, "  suche in " + file + " nach Area " + tag, 1);
  return EchoListDescription(content, tag, desc);
}
