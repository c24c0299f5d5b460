// The path check at start: the work directory must exist, the netmail
// folder must open, and no inbound may be the outbound, the temporary
// outbound or the work directory; a missing inbound is reported. Every check runs, so one run reports
// every fault of the setup.
#include <utility>

#include "platform/file_system.h"
#include "shared/config/config_dir.h"
#include "shared/config/language_table.h"
#include "shared/config/program_base.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase_factory.h"

void TProgramBase::CheckPathSetup() {
  if (DebugMode) MessageProc(0, "Check Path Setup", 1);
  InitStatus = InitState::Ok;

  if (!platform::DirectoryExists(WorkPath)) {
    MessageProc(-1, LangText(12) + " -> " + WorkPath, 4);
    InitStatus = InitState::PathError;
  }

  std::unique_ptr<TMsgBase> folder = OpenMsgBase(NetmailBaseTyp, NetmailPath, 0);
  if (!folder) {
    MessageProc(-1, LangText(11) + " -> " + NetmailPath, 4);
    InitStatus = InitState::NoNetmailFolder;
  } else {
    CloseMsgBase(NetmailBase);
    NetmailBase = std::move(folder);
    NetmailBase->SetDefaultZone(DefaultZone);
  }

  struct Collision {
    const std::string& path;
    const std::string& other;
    int text;
  };
  const Collision collisions[] = {
      {TmpOutBound, WorkPath, 25},     {InBound, OutBound, 14},
      {InBound, TmpOutBound, 15},      {InBound, WorkPath, 13},
      {UnSecInBound, OutBound, 17},    {UnSecInBound, TmpOutBound, 18},
      {UnSecInBound, WorkPath, 16},    {LocalInbound, OutBound, 20},
      {LocalInbound, TmpOutBound, 21}, {LocalInbound, WorkPath, 19},
      {TmpInbound, OutBound, 23},      {TmpInbound, TmpOutBound, 24},
  };
  for (const Collision& c : collisions) {
    if (!c.path.empty() && c.path == c.other) {
      MessageProc(-1, LangText(c.text), 4);
      InitStatus = InitState::PathError;
    }
  }

  // A missing inbound does not stop the run (nothing is lost while nothing
  // can arrive there), but it must not pass as a good setup.
  bool inboundMissing = false;
  const std::pair<const char*, const std::string*> inbounds[] = {
      {"InBound", &InBound}, {"UnSecInBound", &UnSecInBound}, {"LocalInbound", &LocalInbound}};
  for (const auto& [key, dir] : inbounds) {
    if (dir->empty() || platform::DirectoryExists(*dir)) continue;
    const std::string quoted = QuotedPathSlip(key, *dir);
    MessageProc(-1, (quoted.empty() ? std::string(key) + " " + *dir + " fehlt" : quoted) +
                        "; dort ankommende Mail wird nie getosst (" + HomeDir + "tavrix.ini [TXRPATH])", 4);
    inboundMissing = true;
  }

  if (!LocalInbound.empty() && LocalInbound == InBound)
    MessageProc(-1, "LocalInbound identisch mit Inbound", 2);
  if (!LocalInbound.empty() && LocalInbound == UnSecInBound)
    MessageProc(-1, "LocalInbound identisch mit UnsecureInboung", 2);

  if (DebugMode && InitStatus == InitState::Ok && !inboundMissing)
    MessageProc(0, "Check Path Setup = OK", 1);
}
