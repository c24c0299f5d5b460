#include "programs/poster/post_params.h"

#include <algorithm>

#include "platform/file_system.h"
#include "shared/config/command_switch.h"
#include "shared/config/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

std::string SwitchValue(const std::vector<std::string>& args, const std::string& name) {
  std::string value;
  fileutil::FindSwitch(args, name, value);
  return value;
}

std::string Blanks(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

TNodeAddr SwitchAddr(const std::vector<std::string>& args, const std::string& name) {
  TNodeAddr addr{};
  const std::string value = SwitchValue(args, name);
  if (!value.empty()) znstring::PARSEADDR(value, NullAddr, addr);
  return addr;
}

}  // namespace

bool ParsePostParams(const std::vector<std::string>& args, PostParams& params) {
  params = PostParams{};
  if (args.size() < 2) return false;
  params.TextFile = args[0];
  params.Area = znstring::STUPCASE(args[1]);
  if (!platform::PathExists(params.TextFile)) {
    MessageProc(-1, "Input-File <" + params.TextFile + "> nicht gefunden", 4);
    return false;
  }
  params.From = SwitchValue(args, "FROM");
  if (params.From.empty()) params.From = kDefaultFromName;
  params.To = SwitchValue(args, "TO");
  if (params.To.empty()) params.To = "All";
  params.Orig = SwitchAddr(args, "ORIG");
  params.Dest = SwitchAddr(args, "DEST");
  params.Subject = SwitchValue(args, "SUBJ");
  std::string unused;
  if (fileutil::FindSwitch(args, "F", unused)) {
    if (params.Subject.empty()) {
      MessageProc(-1, "bei Parameter -f muss im Subject ein Filename angegeben werden", 255);
      return false;
    }
    params.FileAttach = true;
  }
  params.From = Blanks(params.From);
  params.To = Blanks(params.To);
  params.Subject = Blanks(params.Subject);

  if (params.Area.starts_with("NETMAIL")) {
    params.Netmail = true;
    params.GroupSpec = znstring::EXTRACTWORD(2, args[1], znstring::CharSet(","));
    if (params.GroupSpec.empty() && params.Dest.Zone == 0 && params.Dest.Net == 0) {
      MessageProc(0, "keine Gruppe angegeben, verwende   NETMAIL,gruppen", 4);
      MessageProc(0, "ohne Leerzeichen und mit Komma getrennt", 4);
      MessageProc(0, "", 0);
      MessageProc(0, "oder gebe eine Zieladresse z.B. -Dest:49:68/17  an", 4);
      return false;
    }
  }
  return true;
}
