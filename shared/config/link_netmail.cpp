// Netmail from this system to a link, written into the netmail folder: the
// ARCmail bundle notice, and the area-manager requests the configuration
// program sends when an area is dropped.
#include "shared/config/link.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

bool TLink::SendNetmail(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& text, TMsgBase* netmailFolder, TMsgIdSerials& serials) {
  if (!netmailFolder) return false;
  TMemMsg msg;
  msg.Clear(MsgType::Netmail);
  msg.SetOrig(Rec.UseAka);
  msg.SetDest(Rec.Address);
  msg.SetTo(!to.empty() ? to : !Rec.Sysop.empty() ? Rec.Sysop : "Sysop");
  msg.SetFrom(!from.empty() ? from : ProgName);
  msg.SetSubject(subject);
  msg.SetAttr(MsgAttr::Local | MsgAttr::Private | MsgAttr::KillSent, true);
  NetmailStatus(&msg);
  msg.SetMsgId(serials);
  msg.SetIntl();
  msg.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  msg.AppendLine(text);
  if (!msg.HasBuffer()) return false;
  TMsgBase& folder = *netmailFolder;
  folder.ClearStatus();
  return folder.WriteMsg(&msg) == MsgBaseStatus::Ok && folder.Status == MsgBaseStatus::Ok;
}
