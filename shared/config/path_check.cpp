/*
 * Checks the configured directories at start and reports each fault through MessageProc.
 * OptionalFolders rebuilds a six-entry table on every call, and MissingFolders, MakeWorkFolders
 * and CheckPathSetup all walk it, so its order sets the order of keys and reports. CheckPathSetup
 * runs every check without stopping early, and its status ends as the last hard fault assigned.
 * Missing folders only set a local flag that holds back the debug OK line. MakeWorkFolders creates
 * only the entries flagged as work folders.
 */
#include "shared/config/path_check.h"

#include <vector>

#include "platform/file_system.h"
#include "shared/config/config_dir.h"
#include "shared/config/language_table.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/padtrim.h"

namespace {

// dir is a reference into the caller's PathSetup, so a table from OptionalFolders must not outlive
// the strings it was built from.
struct Folder {
  const char* key;
  const std::string& dir;
  const char* consequence;  // of its absence
  // True only for TmpInbound and TmpOutBound, the two entries MakeWorkFolders may create.
  bool workFolder;          // only the run itself writes there
};

std::vector<Folder> OptionalFolders(const PathSetup& paths) {
  const char* const unTossed = "dort ankommende Mail wird nie getosst";
  const char* const madeAtStart = "txr2 legt es beim Start an";
  return {{"InBound", paths.InBound, unTossed, false},
          {"UnSecInBound", paths.UnSecInBound, unTossed, false},
          {"LocalInbound", paths.LocalInbound, unTossed, false},
          {"OutBound", paths.OutBound, "dort wird keine Mail fuer die Links abgelegt", false},
          {"TmpInbound", paths.TmpInbound, madeAtStart, true},
          {"TmpOutBound", paths.TmpOutBound, madeAtStart, true}};
}

// An empty dir counts as unset and never as missing; for example, OutBound "" is neither reported
// nor made.
bool Missing(const Folder& folder) { return !folder.dir.empty() && !platform::DirectoryExists(folder.dir); }

}  // namespace

std::vector<std::string> MissingFolders(const PathSetup& paths) {
  std::vector<std::string> keys;
  for (const Folder& folder : OptionalFolders(paths))
    if (Missing(folder)) keys.push_back(folder.key);
  return keys;
}

void MakeWorkFolders(const PathSetup& paths) {
  for (const Folder& folder : OptionalFolders(paths)) {
    const std::string key = folder.key;
    // A quoted path is a slip the check names; made, it would hide it.
    if (!folder.workFolder || !Missing(folder) || !QuotedPathSlip(key, folder.dir).empty()) continue;
    // A zero rc is success; any other value is turned into text by DosErrorText for the report.
    const int rc = platform::MakeDirectories(folder.dir);
    if (rc == 0)
      MessageProc(0, key + " " + folder.dir + " angelegt", 2);
    else
      MessageProc(-1, key + " " + folder.dir + " kann nicht angelegt werden: " + znstring::TRIM(fileutil::DosErrorText(rc)),
                  4);
  }
}

// Later faults overwrite earlier ones: a missing work directory plus an unopened netmail folder
// gives NoNetmailFolder, and any collision after that turns it back to PathError.
InitState CheckPathSetup(const PathSetup& paths, const std::function<bool()>& openNetmailFolder) {
  if (DebugMode) MessageProc(0, "Check Path Setup", 1);
  InitState status = InitState::Ok;

  if (!platform::DirectoryExists(paths.WorkPath)) {
    MessageProc(-1, LangText(12) + " -> " + paths.WorkPath, 4);
    status = InitState::PathError;
  }

  // The opener is called exactly once, even when the work directory is already missing.
  if (!openNetmailFolder()) {
    MessageProc(-1, LangText(11) + " -> " + paths.NetmailPath, 4);
    status = InitState::NoNetmailFolder;
  }

  struct Collision {
    const std::string& path;
    const std::string& other;
    int text;
  };
  // The comparison is exact string equality, so "/fido/in" and "/fido/in/" do not collide; text is
  // the LangText index of the report. A pair is skipped when its first path is empty.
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

  // A missing folder does not stop the run (nothing is lost while nothing
  // can arrive there or leave), but it must not pass as a good setup.
  bool folderMissing = false;
  for (const Folder& folder : OptionalFolders(paths)) {
    if (!Missing(folder)) continue;
    // When QuotedPathSlip gives text, it replaces the plain "key dir fehlt" wording.
    const std::string quoted = QuotedPathSlip(folder.key, folder.dir);
    MessageProc(-1, (quoted.empty() ? std::string(folder.key) + " " + folder.dir + " fehlt" : quoted) + "; " +
                        folder.consequence + " (" + paths.HomeDir + "tavrix.ini [TXRPATH])", 4);
    folderMissing = true;
  }

  // These two reports use level 2 and leave status untouched.
  if (!paths.LocalInbound.empty() && paths.LocalInbound == paths.InBound)
    MessageProc(-1, "LocalInbound identisch mit Inbound", 2);
  if (!paths.LocalInbound.empty() && paths.LocalInbound == paths.UnSecInBound)
    MessageProc(-1, "LocalInbound identisch mit UnsecureInboung", 2);

  if (DebugMode && status == InitState::Ok && !folderMissing) MessageProc(0, "Check Path Setup = OK", 1);
  return status;
}
