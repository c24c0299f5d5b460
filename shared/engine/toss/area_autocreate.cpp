/*
 * Creates echomail areas while mail is tossed, and orders areas from uplinks when a link asks for
 * them. AutoCreateArea builds a passthrough echomail area for an unknown tag from a link flagged
 * AutoCreate, inserts it and connects the sender. If the sender is a configured uplink, it also
 * copies that uplink's group, levels, limits and echo-list description, has TAreaWriter create a
 * base, connects AutoConnect links and mails NewAreaInfo links. ForwardToUplink rereads the uplink
 * setup, takes the first fitting uplink of the link's zone, inserts a passive ordered area and
 * writes an area-manager request. All state is reached through the owner's references on each
 * call.
 */
#include "shared/engine/toss/area_autocreate.h"

#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/engine/areamgr/echo_list.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/toss/area_writer.h"
#include "shared/engine/toss/groups_and_uplinks.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Descriptions are cut to this many characters, whether they come from an echo list or are the
// dated default in ForwardToUplink.
constexpr size_t kDescLength = 60;

// Used as the PID kludge value and as the sender name of area-manager requests.
std::string Version() { return ProgName + " v" + ProgVersion; }

// Common header of every netmail written here. Clear comes first and wipes the message, so callers
// set To, From, subject and body only after this call.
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

TAreaAutoCreate::TAreaAutoCreate(std::unique_ptr<TAreaCollection>& areas, std::unique_ptr<TLinkCollection>& links,
                                 const std::vector<TNodeAddr>& ownAkas, const std::string& homeDir,
                                 std::unique_ptr<TMsgBase>& netmailFolder, TGroupsAndUplinks& groups,
                                 TAreaWriter& areaWriter, const int32_t& msgBufSize,
                                 TMsgIdSerials& msgIdSerials, TTossNotices& notices)
    : areas_(areas),
      links_(links),
      ownAkas_(ownAkas),
      homeDir_(homeDir),
      netmailFolder_(netmailFolder),
      groups_(groups),
      areaWriter_(areaWriter),
      msgBufSize_(msgBufSize),
      msgIdSerials_(msgIdSerials),
      notices_(notices) {}

// A link is connected only when it is flagged AutoConnect, is in the area's one-letter group and
// has a Level at least the area's ReadLevel. With ReadLevel 10, a link of level 9 stays out, as
// the test shows. Unlike the connect loop in AutoCreateArea, the Active flag is not tested here.
void TAreaAutoCreate::ConnectAutoLinks(TArea& area) {
  if (!links_) return;
  // InGroup takes a string, so the group letter is wrapped as a one-character string.
  const std::string group(1, area.Rec.Group);
  for (const auto& link : links_->Items)
    if (link->TestFlag(LinkFlag::AutoConnect) && link->InGroup(group) &&
        link->Rec.Level >= area.Rec.ReadLevel)
      area.Connect(link.get(), links_.get());
}

// The returned area is owned by the area collection once inserted. Null means nothing was
// inserted.
TArea* TAreaAutoCreate::AutoCreateArea(const std::string& tag, TLink* link) {
  if (!link || tag.empty() || !areas_) return nullptr;
  if (DebugMode) MessageProc(0, LangText(2800), 4);
  // Lookup ignores case in the shown test, where "old.echo" finds OLD.ECHO. An existing area is
  // left untouched.
  if (areas_->Find(tag)) {
    if (DebugMode) MessageProc(0, LangText(2801), 1);
    return nullptr;
  }
  // A tag from outside names files and list lines.
  if (!IsAcceptableAreaTag(tag)) return nullptr;
  const std::string addr = AddrText(link->Rec.Address);
  // A link without AutoCreate gets a sysop report line and a SayErr of code AreaCreate carrying
  // the raw tag.
  if (!link->TestFlag(LinkFlag::AutoCreate)) {
    notices_.AddSysopReport("BadMsg: Link " + addr + " keine Autocreate-Berechtigung");
    notices_.SayErr(link->Rec.Address, SayErrCode::AreaCreate, tag);
    return nullptr;
  }
  auto created = std::make_unique<TArea>();
  TArea* area = created.get();
  area->Modified = true;
  // The stored tag is upper-cased and cut to kAreaTagSize, so lookups of later mail match it.
  area->Rec.Tag = znstring::STUPCASE(tag).substr(0, kAreaTagSize);
  // Stays passthrough unless CreateAreaBase below gives it a base. That never happens when the
  // sender is not an uplink.
  area->Rec.BaseTyp = MsgBaseType::Passthrough;
  area->Rec.Typ = AreaKind::Echomail;
  area->SetFlag(AreaFlag::ExcludeBbs, true);
  area->Rec.MainAka = BestAkaOrMain(ownAkas_, link->Rec.Address);
  notices_.AddSysopReport("Autocreate Area: " + area->Rec.Tag);
  // After Insert, created is empty, and area remains the only handle to the collection-owned
  // object.
  areas_->Insert(std::move(created));
  // The local sender is no member of the link list; it is connected all the same.
  if (links_ && links_->IndexOf(link) >= 0 ? area->Connect(link, links_.get())
                                                : (area->Links.push_back(link), true))
    MessageProc(0, "Autocreate Area: " + area->Rec.Tag + " by " + addr, 4);

  // The sender's address is matched against each configured uplink. The first match supplies the
  // area settings.
  const UplinkRecord* uplink = nullptr;
  if (const TUplinkList* uplinks = groups_.Uplinks())
    for (const auto& u : *uplinks)
      if (znstring::SAMEADDR(u->Rec.Aka, link->Rec.Address)) {
        uplink = &u->Rec;
        break;
      }
  // The area returned here has no group and no levels, and is connected to the sender alone.
  if (!uplink) {
    if (DebugMode) MessageProc(0, LangText(2808), 1);
    return area;
  }
  // The group must be set before CreateAreaBase, which does nothing for a group letter at or below
  // a space.
  area->Rec.Group = uplink->Group;
  area->Rec.ReadLevel = uplink->ReadLevel;
  area->Rec.WriteLevel = uplink->WriteLevel;
  area->Rec.MaxMsgs = uplink->AreaMaxMsgs;
  area->Rec.DaysOld = uplink->AreaDaysOld;
  area->Rec.Uplink = uplink->Aka;
  std::string desc;
  // FindInAreaList returns true with an empty desc when the list is absent or unreadable, so Desc
  // then stays empty.
  if (!uplink->EchoListFile.empty() && FindInAreaList(uplink->EchoListFile, tag, desc))
    area->Rec.Desc = desc.substr(0, kDescLength);
  areaWriter_.CreateAreaBase(*area);

  if (links_) {
    const std::string group(1, area->Rec.Group);
    const GroupRecord* groupRecord = groups_.GroupOf(area->Rec.Group);
    // Without a group record, the info netmail names an empty group.
    const std::string groupName = groupRecord ? groupRecord->Desc : "";
    for (const auto& other : links_->Items) {
      TLink* l = other.get();
      // Only active links in the area's group whose Level reaches ReadLevel are connected or told.
      // The sender can pass this test again.
      if (!l->InGroup(group) || l->Rec.Level < area->Rec.ReadLevel || !l->TestFlag(LinkFlag::Active))
        continue;
      if (l->TestFlag(LinkFlag::AutoConnect)) {
        if (DebugMode)
          MessageProc(0, "Autocreate: connect " + AddrText(l->Rec.Address) + " to Area " + area->Rec.Tag, 1);
        area->Connect(l, links_.get());
      }
      if (l->TestFlag(LinkFlag::NewAreaInfo) && netmailFolder_) {
        if (DebugMode) MessageProc(0, "Autocreate: write Newarea Info to " + AddrText(l->Rec.Address), 1);
        // Each info netmail gets its own buffer. If allocation fails, the error is logged and the
        // next link is still served.
        TMemMsg info(msgBufSize_);
        if (!info.HasBuffer()) {
          MessageProc(-1, LangText(31), 255);
          continue;
        }
        // Sent from the link's own UseAka to its address, addressed to its sysop.
        StartNetmail(info, l->Rec.UseAka, l->Rec.Address, msgIdSerials_);
        info.SetTo(l->Rec.Sysop);
        info.SetFrom(ProgName);
        info.SetSubject(LangText(2810));
        info.AppendLine(LangText(2811) + groupName);
        info.AppendLine(area->Rec.Tag + "  " + area->Rec.Desc);
        info.AppendLine(" ");
        info.AppendLine("---");
        // The folder's path is noted only when WriteMsg returns 0.
        if (netmailFolder_->WriteMsg(&info) == 0) notices_.NoteWrittenPath(netmailFolder_->Path);
      }
    }
  }
  return area;
}

TArea* TAreaAutoCreate::ForwardToUplink(TLink* link, const std::string& tagIn) {
  // A link needs ForwardMgr. A netmail folder must be open, because the order is written there.
  if (!netmailFolder_ || !link || !link->TestFlag(LinkFlag::ForwardMgr) || !areas_) return nullptr;
  // Trimming and upper-casing turn " wanted.echo " into WANTED.ECHO.
  const std::string tag = znstring::STUPCASE(znstring::TRIM(tagIn));
  if (tag.empty() || !IsAcceptableAreaTag(tag)) return nullptr;
  // Without txruplnk.ini in the home directory, nothing is ever ordered.
  if (!platform::PathExists(homeDir_ + "txruplnk.ini")) {
    if (DebugMode) MessageProc(0, "keine Uplinkdaten konfiguriert", 1);
    return nullptr;
  }
  // The uplinks and groups as the sysop has them now, not as at the start.
  groups_.Reread();
  const TUplinkList* uplinks = groups_.Uplinks();
  if (!uplinks) return nullptr;
  for (const auto& entry : *uplinks) {
    const UplinkRecord& uplink = entry->Rec;
    // Uplinks with zone 0 are skipped, and so are uplinks in a zone other than the asking link's.
    if (uplink.Zone == 0 || uplink.Zone != link->Rec.Address.Zone) continue;
    // The uplink must also be a known link, whose UseAka, address and MgrPwd the request uses.
    TLink* upLink = links_ ? links_->FindLink(uplink.Aka) : nullptr;
    std::string desc;
    // An uplink without an echo-list file passes the list test for any tag, because FindInAreaList
    // returns true for an empty name.
    if (!link->InGroup(std::string(1, uplink.Group)) || link->Rec.Level < uplink.ReadLevel || !upLink ||
        !FindInAreaList(uplink.EchoListFile, tag, desc))
      continue;
    auto created = std::make_unique<TArea>();
    TArea* area = created.get();
    area->Rec.Tag = tag.substr(0, kAreaTagSize);
    // An empty description becomes "bestellt am" plus today's date.
    area->Rec.Desc = (desc.empty() ? "bestellt am " + zndate::DATETOSTRING(zndate::TODAY()) : desc)
                         .substr(0, kDescLength);
    area->Rec.Group = uplink.Group;
    area->Rec.Typ = AreaKind::Ordered;
    area->Rec.BaseTyp = MsgBaseType::Passthrough;
    // ExcludeBbs is cleared again when the uplink's group has a nonzero StartArea.
    area->SetFlag(AreaFlag::Passive | AreaFlag::ExcludeBbs, true);
    if (const GroupRecord* group = groups_.GroupOf(uplink.Group); group && group->StartArea != 0)
      area->SetFlag(AreaFlag::ExcludeBbs, false);
    area->Rec.MainAka = BestAkaOrMain(ownAkas_, uplink.Aka);
    area->Rec.ReadLevel = uplink.ReadLevel;
    area->Rec.WriteLevel = uplink.WriteLevel;
    area->Rec.MaxMsgs = uplink.AreaMaxMsgs;
    area->Rec.DaysOld = uplink.AreaDaysOld;
    area->Rec.Uplink = uplink.Aka;
    area->Modified = true;

    // If the request buffer cannot be allocated, the area is still inserted and connected, and no
    // request is written.
    TMemMsg request(msgBufSize_);
    if (!request.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
    } else {
      StartNetmail(request, upLink->Rec.UseAka, upLink->Rec.Address, msgIdSerials_);
      request.SetFrom(Version());
      request.SetTo(uplink.Mgr);
      // The subject carries the uplink link's MgrPwd. The body is the tag, an empty line and a
      // tear line.
      request.SetSubject(upLink->Rec.MgrPwd);
      request.AppendLine(tag);
      request.AppendLine("");
      request.AppendLine("---");
      if (netmailFolder_->WriteMsg(&request) == 0) notices_.NoteWrittenPath(netmailFolder_->Path);
    }
    areas_->Insert(std::move(created));
    // The uplink and the asker are connected first, then ConnectAutoLinks adds the group's
    // self-connecting links.
    area->Connect(upLink, links_.get());
    area->Connect(link, links_.get());
    ConnectAutoLinks(*area);
    // The first uplink that fits wins, and later ones are not tried.
    return area;
  }
  return nullptr;
}

// True without any search when the name is empty, the file is missing (a sysop report is added) or
// the file cannot be read.
bool TAreaAutoCreate::FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc) {
  desc.clear();
  if (listFile.empty()) return true;
  std::string file = homeDir_ + listFile;
  // A name is first tried relative to the home directory, then as given.
  if (!platform::PathExists(file)) file = listFile;
  if (!platform::PathExists(file)) {
    // The report line is cut to 80 characters.
    const std::string text = ("Arealistfile " + LangText(1001) + ": " + listFile).substr(0, 80);
    notices_.AddSysopReport(text);
    MessageProc(-1, text, 255);
    return true;
  }
  std::string content;
  if (platform::ReadWholeFile(file, content) != 0) {
    if (DebugMode) MessageProc(-1, "ScanAreaListe: File-Openerror " + file, 255);
    return true;
  }
  if (DebugMode) MessageProc(0, "  suche in " + file + " nach Area " + tag, 1);
  // EchoListDescription decides. For the line "ONE.ECHO Eins", the tag ONE.ECHO yields true and
  // desc "Eins", and TWO.ECHO yields false.
  return EchoListDescription(content, tag, desc);
}
