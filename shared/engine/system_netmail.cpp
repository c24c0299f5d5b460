/*
 * Builds a local, private netmail that the program sends itself. Addresses, INTL, MSGID and PID
 * are set, and the cursor is left at the text end. The second function appends text to such a
 * message, one line per line break.
 */
#include "shared/engine/system_netmail.h"

#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"

std::unique_ptr<TMemMsg> NewSystemNetmail(const SystemNetmail& head, int32_t bufSize) {
  auto msg = std::make_unique<TMemMsg>(bufSize);
  msg->Clear(MsgType::Netmail);
  msg->SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  msg->SetOrig(head.Orig);
  msg->SetDest(head.Dest);
  msg->SetFrom(head.From);
  msg->SetTo(head.To);
  msg->SetSubject(head.Subject);
  msg->SetIntl();
  msg->SetMsgId();
  msg->SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  msg->SetCursor(msg->TextEnd());
  return msg;
}

void AppendTextLines(TMemMsg& msg, const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      if (start < text.size()) msg.AppendLine(text.substr(start));
      return;
    }
    msg.AppendLine(text.substr(start, end - start));
    // A CR LF pair counts as one break, so it adds no empty line. Text ending in a break adds no
    // trailing empty line, and empty text adds nothing.
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}
