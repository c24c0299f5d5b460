/*
 * Command words are matched by upper-casing each argument. The first argument that is neither a
 * command word nor a known switch is kept as Unknown. Switches are then looked up over all
 * arguments by FindSwitch.
 */
#include "programs/cleaner/cleaner_args.h"

#include "shared/fileio/command_switch.h"
#include "support/znlib/znstring.h"

namespace {

// The switches the cleaner reads, and those of every program.
const std::vector<std::string> kSwitches = {"LINK", "NEW", "JAM", "SQUISH", "HMB", "MSG", "Debug", "NoZip"};

bool Switch(const std::vector<std::string>& args, const char* name) {
  std::string value;
  return fileutil::FindSwitch(args, name, value);
}

}  // namespace

CleanerArgs ParseCleanerArgs(const std::vector<std::string>& args) {
  CleanerArgs a;
  for (const std::string& arg : args) {
    const std::string word = znstring::STUPCASE(arg);
    if (word == "PACK") {
      a.Pack = a.AnyCommand = true;
    } else if (word == "PACKALL") {
      a.PackAll = a.AnyCommand = true;
    } else if (word == "INDEX") {
      a.Index = a.AnyCommand = true;
    } else if (word == "LINK") {
      a.Link = a.AnyCommand = true;
    } else if (word.starts_with("PACKONE:") && word.size() > 8) {
      a.PackOne = a.AnyCommand = true;
      a.PackOneTag = word.substr(8);
    } else if (a.Unknown.empty() && !fileutil::IsKnownSwitch(arg, kSwitches)) {
      a.Unknown = arg;
    }
  }
  if (Switch(args, "LINK")) a.Link = true;
  a.New = Switch(args, "NEW");
  a.Jam = Switch(args, "JAM");
  a.Squish = Switch(args, "SQUISH");
  a.Hmb = Switch(args, "HMB");
  a.Msg = Switch(args, "MSG");
  // No format switch means all four formats.
  if (!a.Jam && !a.Squish && !a.Hmb && !a.Msg) a.Jam = a.Squish = a.Hmb = a.Msg = true;
  return a;
}
