/*
 * Writes the file-attach netmail that announces an ARCmail bundle. AnnounceBundle opens the
 * netmail folder lazily into a unique_ptr owned by the caller, so repeated calls reuse one open
 * folder. It then sets the default zone and hands off to WriteArcmailNotice. WriteArcmailNotice
 * builds the message in memory and appends it to the folder.
 */
#include "shared/config/arcmail_notice.h"

#include "shared/config/language_table.h"
#include "shared/config/main_config.h"
#include "shared/config/outbound_names.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgbase_factory.h"

bool WriteArcmailNotice(TMsgBase& folder, TMsgIdSerials& serials, int32_t msgBufSize,
                        const std::string& fileName, const std::string& toName, const TNodeAddr& dest,
                        const TNodeAddr& orig, uint8_t flavour) {
  // A missing bundle is reported and no message is written.
  if (!fileutil::FileExists(fileName)) {
    MessageProc(-1, LangText(123) + " (" + fileName + ")", 4);
    return false;
  }
  TMemMsg msg(msgBufSize);
  msg.Clear(MsgType::Netmail);
  msg.SetFrom("ARCmail");
  // A name of zero or one character is replaced by "Sysop".
  msg.SetTo(toName.size() > 1 ? toName : "Sysop");
  msg.SetDest(dest);
  msg.SetOrig(orig);
  msg.SetSubject(fileName);
  msg.SetMsgId(serials);
  msg.SetIntl();
  msg.SetKludge("TID:", ProgName + " v" + ProgVersion);
  msg.SetKludge("FLAGS", "TFS XMA");
  // The truncate-after-sending request is also carried by the "TFS" in the FLAGS kludge, which is
  // what survives in a *.MSG folder.
  TMsgAttr attr = MsgAttr::Local | MsgAttr::Private | MsgAttr::KillSent | MsgAttr::FileAttach |
                  MsgAttr::TruncFile;
  // Only the Hold, Direct and Crash flavours add an attribute; any other value adds none.
  if (flavour == Flavour::Hold) attr |= MsgAttr::Hold;
  if (flavour == Flavour::Direct) attr |= MsgAttr::Direct;
  if (flavour == Flavour::Crash) attr |= MsgAttr::Crash;
  msg.SetAttr(attr, true);
  // True only when AppendMsg returns 0.
  return folder.AppendMsg(msg) == 0;
}

bool AnnounceBundle(std::unique_ptr<TMsgBase>& folder, const TMainConfig& settings,
                    TMsgIdSerials& serials, const std::string& fileName, const std::string& toName,
                    const TNodeAddr& dest, const TNodeAddr& orig, uint8_t flavour) {
  // The folder is opened only when the pointer is empty; a failed open leaves it empty, so the
  // next call tries again.
  if (!folder) folder = OpenMsgBase(settings.NetmailBaseTyp, settings.NetmailPath, 0);
  if (!folder) {
    MessageProc(-1, "Error: Netmailfolder open error, ARCmail nicht geschrieben " + fileName, 4);
    return false;
  }
  // The default zone is set on every call, also on a folder that was already open.
  folder->SetDefaultZone(settings.DefaultZone);
  return WriteArcmailNotice(*folder, serials, settings.MsgBufSize, fileName, toName, dest, orig, flavour);
}
