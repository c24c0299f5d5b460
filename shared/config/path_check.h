#pragma once
// The path check at start: the work directory must exist, the netmail
// folder must open, and no inbound may be the outbound, the temporary
// outbound or the work directory; every other configured folder that is
// missing is reported. Every check runs, so one run reports every fault of
// the setup.
#include <functional>
#include <string>
#include <vector>

#include "shared/config/init_state.h"

// The directories of tavrix.ini [TXRPATH] and the netmail folder; the
// references point at the configuration's own strings.
struct PathSetup {
  const std::string& HomeDir;
  const std::string& WorkPath;
  const std::string& InBound;
  const std::string& UnSecInBound;
  const std::string& LocalInbound;
  const std::string& TmpInbound;
  const std::string& OutBound;
  const std::string& TmpOutBound;
  const std::string& NetmailPath;
};

// Reports each fault; openNetmailFolder opens the folder and tells whether
// it could. Gives the state of the last fault found (PathError,
// NoNetmailFolder), Ok when there is none; a missing inbound, outbound or
// temporary folder leaves Ok.
InitState CheckPathSetup(const PathSetup& paths, const std::function<bool()>& openNetmailFolder);

// The keys of the inbounds, the outbound and the temporary folders that are
// set but do not exist, in that order.
std::vector<std::string> MissingFolders(const PathSetup& paths);

// Makes the temporary inbound and outbound when they are set and missing, as
// a run needs them to unpack and pack into; each one that cannot be made is
// reported.
void MakeWorkFolders(const PathSetup& paths);
