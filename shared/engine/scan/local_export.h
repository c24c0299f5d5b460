#pragma once
// Local messages on their way out: what a message written on this system
// gets before it leaves (origin address, MSGID, TID), and where it goes by
// its area's kind, for every kind of scan.
#include <cstdint>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TArea;
class TMemMsg;
class TMsgIdSerials;
class TScanOutlet;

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

// Sends new local messages out by their area's kind: echomail to the area's
// links, netmail as a copy into the netmail folder; local, bad and duplicate
// areas send nothing.
class TLocalExport {
 public:
  // akas: the own addresses, the first the main one; netmailPath: the
  // folder's path, noted as written; killSentNM: netmail copies are deleted
  // once sent; netmails counts the netmail a list-driven scan sent; serials:
  // the run's MSGID serials, for messages that need a new MSGID.
  TLocalExport(TScanOutlet& outlet, const std::vector<TNodeAddr>& akas, const std::string& netmailPath,
               bool killSentNM, uint32_t& netmails, TMsgIdSerials& serials)
      : outlet_(outlet),
        akas_(akas),
        netmailPath_(netmailPath),
        killSentNM_(killSentNM),
        netmails_(netmails),
        serials_(serials) {}

  // Completes one new local message of the area and sends it. True when it
  // went out (to every link that should have it); fromList words the
  // reports as the list-driven scan does.
  bool Export(TArea& area, TMemMsg& msg, bool fromList);
  // About how many messages are exported next, this one among them (0: not
  // known): the MSGID serials they may need are reserved in one step.
  void ExpectMessages(int64_t count);
  // A copy of a local netmail of the area into the netmail folder, under
  // the own address of the destination's zone when it was written under
  // none of the area's; true when stored.
  bool ExportNetmail(TArea& area, TMemMsg& msg);

 private:
  TScanOutlet& outlet_;
  const std::vector<TNodeAddr>& akas_;
  const std::string& netmailPath_;
  bool killSentNM_;
  uint32_t& netmails_;
  TMsgIdSerials& serials_;
};
