/*
 * Builds relink netmails: RelinkTags picks the tags to ask a link for, and WriteRelinkRequests
 * reuses one message buffer to write, for each link with at least one such tag, a private netmail
 * to its area manager with the link's manager password as subject.
 */
#include "shared/engine/areamgr/relink_request.h"

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

// A fixed buffer size, independent of the configured MsgBufSize.
constexpr int32_t kRelinkBuffer = 40000;

}  // namespace

std::vector<std::string> RelinkTags(const TAreaCollection& areas, const TLink* link,
                                    bool onlyUplinked) {
  std::vector<std::string> tags;
  for (const auto& area : areas.Items) {
    if (area->Links.empty() || area->TestFlag(AreaFlag::Passive) ||
        area->Rec.Typ != AreaKind::Echomail)
      continue;
    // With onlyUplinked, the area's UplinkLink must be this very link pointer; otherwise any
    // connection of the link is enough.
    const bool wanted = onlyUplinked ? area->UplinkLink() == link : area->IsConnected(link);
    if (wanted) tags.push_back(area->Rec.Tag);
  }
  return tags;
}

bool WriteRelinkRequests(const TLinkCollection& links, const TAreaCollection& areas, TMsgBase& folder,
                         const std::string& sysopName, bool onlyUplinked, TMsgIdSerials& serials) {
  MessageProc(0, "Relink Areas", 4);
  TMemMsg msg(kRelinkBuffer);
  if (!msg.HasBuffer()) return false;
  bool written = false;
  for (const auto& link : links.Items) {
    msg.Clear(MsgType::Netmail);
    msg.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
    msg.SetOrig(link->Rec.UseAka);
    msg.SetDest(link->Rec.Address);
    msg.SetTo("AREAMGR");
    msg.SetFrom(sysopName.empty() ? "Sysop" : sysopName);
    msg.SetSubject(link->Rec.MgrPwd);
    msg.SetMsgId(serials);
    msg.SetIntl();
    msg.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
    int lines = 0;
    for (const std::string& tag : RelinkTags(areas, link.get(), onlyUplinked))
      if (msg.AppendLine("+" + tag)) ++lines;
    if (lines == 0) continue;
    msg.AppendLine("---");
    // A WriteMsg result of 0 counts as written; the function returns true if any link's netmail
    // was written.
    if (folder.WriteMsg(&msg) == 0) {
      MessageProc(0, "Relink Msg an " + znstring::ADDRTOADDRSTR(link->Rec.Address), 2);
      written = true;
    }
  }
  MessageProc(0, "Relink Areas beendet", 4);
  return written;
}
