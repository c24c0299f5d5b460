#pragma once
// Local messages on their way out: what a message written on this system
// gets before it leaves (origin address, MSGID, TID), used by every kind of
// scan.
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TArea;
class TMemMsg;
class TMsgIdSerials;

// The own address local messages of the area go out under: the area's main
// address, else the system's main address.
TNodeAddr LocalMsgAka(const TArea& area, const std::vector<TNodeAddr>& akas);

// Fixes the origin address and the MSGID of a local message and sets its TID
// line. With the area flag CorrectAka a message written under another
// address gets aka and a new MSGID; without it only a missing zone is filled
// in. A message without MSGID gets one either way.
void CompleteLocalMsg(const TArea& area, const TNodeAddr& aka, TMemMsg& msg, TMsgIdSerials& serials);

// The value of the TID line: program name, a blank, the version.
std::string TidValue();
