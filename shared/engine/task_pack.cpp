// The PACK task: the netmail wing's pass through the netmail folder
// (netmail/netmail_pack.h), once the outbound and the folder are there.
#include "shared/config/language_table.h"
#include "shared/engine/netmail/netmail_pack.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

void TTaskDriver::Pack() {
  WriteLog(LogKind::Befehl, nullptr, nullptr, "PACK");
  if (!OutboundWritable()) return;
  TMsgBase* folder = NetmailFolder();
  if (!folder) {
    MessageProc(-1, LangText(11), 4);
    return;
  }
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 4);
    return;
  }
  TNetmailPack(netmailContext_).Run(*folder, msg, Aborted);
}
