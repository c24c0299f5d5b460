/*
 * Builds netmails that the system writes itself and appends their text line by line.
 */
#include "shared/engine/netmail/system_netmail.h"

#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"

std::unique_ptr<TMemMsg> NewSystemNetmail(const SystemNetmail& head, TMsgIdSerials& serials, int32_t bufSize) {
  auto msg = std::make_unique<TMemMsg>(bufSize);
  msg->Clear(MsgType::Netmail);
  msg->SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  msg->SetOrig(head.Orig);
  msg->SetDest(head.Dest);
  msg->SetFrom(head.From);
  msg->SetTo(head.To);
  msg->SetSubject(head.Subject);
  msg->SetIntl();
  msg->SetMsgId(serials);
  msg->SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  msg->SetCursor(msg->TextEnd());
  return msg;
}

bool AppendTextLines(TMemMsg& msg, const std::string& text) {
  bool all = true;
  // AppendLine is called first, so the lines after one that does not fit are still tried. The
  // result is false if any line failed.
  for (const std::string& line : LinesAtAnyBreak(text)) all = msg.AppendLine(line) && all;
  return all;
}
