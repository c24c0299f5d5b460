#pragma once
// Netmails the system writes itself (the sysop report, error notices to
// links, the area manager's replies, postings): local and private, with a
// new MSGID, an INTL line and a PID line naming the program.
#include <memory>
#include <string>

#include "support/znlib/nodeaddr.h"

class TMemMsg;
class TMsgIdSerials;

struct SystemNetmail {
  TNodeAddr Orig{};
  TNodeAddr Dest{};
  std::string From;
  std::string To;
  std::string Subject;
};

// A cleared netmail with its header and control lines, its MSGID from
// serials and a buffer of bufSize; the caller appends the text.
std::unique_ptr<TMemMsg> NewSystemNetmail(const SystemNetmail& head, TMsgIdSerials& serials, int32_t bufSize);

// Appends text whose lines may end in CR LF, CR or LF, as message lines;
// false when a line did not fit into the message's buffer.
bool AppendTextLines(TMemMsg& msg, const std::string& text);
