/*
 * Reads the TXRPOST2 command line into PostParams. The first argument is the text file and the
 * second is the target; every later word must be a known switch. Switch values are read by name,
 * empty ones fall back to defaults, '_' becomes a blank, and a NETMAIL target has its group part
 * split off. Each refusal is reported through MessageProc and returns false.
 */
#include "programs/poster/post_params.h"

#include <algorithm>

#include "platform/file_system.h"
#include "shared/fileio/command_switch.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/znstring.h"

namespace {

// The options of the command line and the switches every program takes.
const std::vector<std::string> kKnownSwitches = {"FROM", "TO", "ORIG", "DEST", "SUBJ", "F", "Debug", "NoZip"};

// Empty when the switch is absent and also when nothing follows its colon, so "-to:" falls back to
// the default like a missing -to.
std::string SwitchValue(const std::vector<std::string>& args, const std::string& name) {
  std::string value;
  fileutil::FindSwitch(args, name, value);
  return value;
}

// Turns each '_' into a blank, so "Max_Probe" becomes "Max Probe".
std::string Blanks(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

// False, reported, for an address that is given but not complete: "2:5020"
// must not become 2:0/5020.
bool SwitchAddr(const std::vector<std::string>& args, const std::string& name, TNodeAddr& addr) {
  // Reset first, so an absent switch leaves the all-zero address that means "not given".
  addr = NullAddr;
  const std::string value = SwitchValue(args, name);
  if (value.empty() || ParseFullAddress(value, addr)) return true;
  MessageProc(-1, "Adresse -" + znstring::STLOCASE(name) + ":" + value +
                      " ungültig, erwartet Zone:Netz/Node oder Zone:Netz/Node.Point", 4);
  return false;
}

}  // namespace

bool ParsePostParams(const std::vector<std::string>& args, PostParams& params) {
  params = PostParams{};
  // Returns false without a report; RunPoster shows the usage for this case before it calls here.
  if (args.size() < 2) return false;
  params.TextFile = args[0];
  // The target is upper-cased for the NETMAIL test, so "netmail" and "Netmail,AbC" both count as
  // netmail. GroupSpec is taken from the target as typed.
  params.Area = znstring::STUPCASE(args[1]);
  if (!platform::PathExists(params.TextFile)) {
    MessageProc(-1, "Input-File <" + params.TextFile + "> nicht gefunden", 4);
    return false;
  }
  for (size_t i = 2; i < args.size(); ++i) {
    // A mistyped option ("-subject:") would post without what it was meant
    // to set, so only the known names pass.
    if (fileutil::IsKnownSwitch(args[i], kKnownSwitches)) continue;
    MessageProc(-1, "unbekannter Parameter: " + args[i] + "  (txrpost2 ? zeigt den Aufruf)", 4);
    return false;
  }
  params.From = SwitchValue(args, "FROM");
  if (params.From.empty()) params.From = kDefaultFromName;
  params.To = SwitchValue(args, "TO");
  if (params.To.empty()) params.To = "All";
  // Orig is checked before Dest and the check stops at the first bad one, so only one address
  // error is ever reported.
  if (!SwitchAddr(args, "ORIG", params.Orig) || !SwitchAddr(args, "DEST", params.Dest)) return false;
  params.Subject = SwitchValue(args, "SUBJ");
  std::string unused;
  // Only the presence of -f counts; any value given with it is ignored.
  if (fileutil::FindSwitch(args, "F", unused)) {
    if (params.Subject.empty()) {
      MessageProc(-1, "bei Parameter -f muss im Subject ein Filename angegeben werden", 255);
      return false;
    }
    params.FileAttach = true;
  }
  // Blanks are applied after the defaults are filled in; the defaults contain no '_', so this does
  // not change them.
  params.From = Blanks(params.From);
  params.To = Blanks(params.To);
  params.Subject = Blanks(params.Subject);

  if (params.Area.starts_with("NETMAIL")) {
    params.Netmail = true;
    // This is the second comma-separated word of the target as typed, so "NETMAIL,AbC" gives "AbC"
    // and "NETMAIL,@links.lst" gives "@links.lst".
    params.GroupSpec = znstring::EXTRACTWORD(2, args[1], znstring::CharSet(","));
    // A netmail with no groups needs a destination. Only its zone and net are tested, so
    // -dest:49:68/17 passes.
    if (params.GroupSpec.empty() && params.Dest.Zone == 0 && params.Dest.Net == 0) {
      // All four lines are reported with code 0, including an empty one. The test expects exactly
      // four.
      MessageProc(0, "keine Gruppe angegeben, verwende   NETMAIL,gruppen", 4);
      MessageProc(0, "ohne Leerzeichen und mit Komma getrennt", 4);
      MessageProc(0, "", 0);
      MessageProc(0, "oder gebe eine Zieladresse z.B. -Dest:49:68/17  an", 4);
      return false;
    }
  }
  return true;
}
