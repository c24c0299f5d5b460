#include "shared/config/pending_stores.h"

#include "platform/file_system.h"
#include "shared/config/message_proc.h"
#include "shared/config/program_base.h"

namespace pending {

void ReportNotBuilt(const std::string& what) { MessageProc(-1, what + ": not built yet", 4); }

}  // namespace pending

// Members of the program base that belong to stores not built yet.

// A missing list file reads as an empty list; one that exists cannot be
// read yet, and an address file that cannot be read ends the start.
void TProgramBase::ReadGroupIni() {
  if (platform::PathExists(HomeDir + "txrgroup.ini"))
    pending::ReportNotBuilt("group list " + HomeDir + "txrgroup.ini");
}

void TProgramBase::ReadUplinkIni() {
  if (platform::PathExists(HomeDir + "txruplnk.ini"))
    pending::ReportNotBuilt("uplink list " + HomeDir + "txruplnk.ini");
}
