#include "shared/config/path_check.h"

#include <utility>

#include "platform/file_system.h"
#include "shared/config/config_dir.h"
#include "shared/config/language_table.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

InitState CheckPathSetup(const PathSetup& paths, const std::function<bool()>& openNetmailFolder) {
  if (DebugMode) MessageProc(0, "Check Path Setup", 1);
  InitState status = InitState::Ok;

  if (!platform::DirectoryExists(paths.WorkPath)) {
    MessageProc(-1, LangText(12) + " -> " + paths.WorkPath, 4);
    status = InitState::PathError;
  }

  if (!openNetmailFolder()) {
    MessageProc(-1, LangText(11) + " -> " + paths.NetmailPath, 4);
    status = InitState::NoNetmailFolder;
  }

  struct Collision {
    const std::string& path;
    const std::string& other;
    int text;
  };
  const Collision collisions[] = {
      {paths.TmpOutBound, paths.WorkPath, 25},     {paths.InBound, paths.OutBound, 14},
      {paths.InBound, paths.TmpOutBound, 15},      {paths.InBound, paths.WorkPath, 13},
      {paths.UnSecInBound, paths.OutBound, 17},    {paths.UnSecInBound, paths.TmpOutBound, 18},
      {paths.UnSecInBound, paths.WorkPath, 16},    {paths.LocalInbound, paths.OutBound, 20},
      {paths.LocalInbound, paths.TmpOutBound, 21}, {paths.LocalInbound, paths.WorkPath, 19},
      {paths.TmpInbound, paths.OutBound, 23},      {paths.TmpInbound, paths.TmpOutBound, 24},
  };
  for (const Collision& c : collisions) {
    if (!c.path.empty() && c.path == c.other) {
      MessageProc(-1, LangText(c.text), 4);
      status = InitState::PathError;
    }
  }

  // A missing inbound does not stop the run (nothing is lost while nothing
  // can arrive there), but it must not pass as a good setup.
  bool inboundMissing = false;
  const std::pair<const char*, const std::string*> inbounds[] = {
      {"InBound", &paths.InBound}, {"UnSecInBound", &paths.UnSecInBound}, {"LocalInbound", &paths.LocalInbound}};
  for (const auto& [key, dir] : inbounds) {
    if (dir->empty() || platform::DirectoryExists(*dir)) continue;
    const std::string quoted = QuotedPathSlip(key, *dir);
    MessageProc(-1, (quoted.empty() ? std::string(key) + " " + *dir + " fehlt" : quoted) +
                        "; dort ankommende Mail wird nie getosst (" + paths.HomeDir + "tavrix.ini [TXRPATH])", 4);
    inboundMissing = true;
  }

  if (!paths.LocalInbound.empty() && paths.LocalInbound == paths.InBound)
    MessageProc(-1, "LocalInbound identisch mit Inbound", 2);
  if (!paths.LocalInbound.empty() && paths.LocalInbound == paths.UnSecInBound)
    MessageProc(-1, "LocalInbound identisch mit UnsecureInboung", 2);

  if (DebugMode && status == InitState::Ok && !inboundMissing) MessageProc(0, "Check Path Setup = OK", 1);
  return status;
}
