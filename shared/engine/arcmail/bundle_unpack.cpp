#include "shared/engine/arcmail/bundle_unpack.h"

#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/private_directory.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/external_packer.h"
#include "shared/config/language_table.h"
#include "shared/config/main_config.h"
#include "shared/config/packer_table.h"
#include "shared/engine/arcmail/archive_members.h"
#include "shared/engine/arcmail/inbound_bundle.h"
#include "shared/engine/writable_dirs.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

void TBundleUnpack::UnpackInbound() {
  const TMainConfig& s = c_.settings;
  if (!s.TmpInbound.empty()) {
    if (!fileutil::EnoughDiskFree(s.TmpInbound, s.MinDiskSpace)) {
      MessageProc(-1, LangText(9) + "- ARCMail nicht entpackt", 255);
      return;
    }
  } else if (!fileutil::EnoughDiskFree(s.InBound, s.MinDiskSpace)) {
    MessageProc(-1, LangText(9) + " ARCMail nicht entpackt", 255);
    return;
  }
  bool found = false;
  struct Source {
    const char* key;
    const std::string& dir;
    const std::string& target;
  };
  const std::string inPlace;
  for (const Source& source :
       {Source{"InBound", s.InBound, s.TmpInbound}, Source{"LocalInbound", s.LocalInbound, inPlace}}) {
    // A bundle that can be neither erased nor set aside would be unpacked
    // by every run.
    if (source.dir.empty() ||
        !c_.writableDirs.Usable(source.key, source.dir,
                                "ARCmail darin wird nicht entpackt, da sie danach nicht geloescht werden koennte"))
      continue;
    for (const auto& entry : platform::ListDirectory(source.dir + "*")) {
      if (entry.isDirectory || !::IsArcmailName(entry.name)) continue;
      found = true;
      if (entry.isLink) {
        SetInboundLinkAside(source.dir + entry.name);
        continue;
      }
      Unpack(source.dir + entry.name, source.target);
      if (c_.aborted) return;
    }
  }
  if (!found && DebugMode) MessageProc(0, "  Nothing to unpack", 4);
}

std::string TBundleUnpack::LimitText() const {
  return "MaxUnpackSize " + std::to_string(c_.settings.UnpackLimitBytes() / 1024) + " KB";
}

// A bundle refused for what it holds is set aside, in the log and the report.
void TBundleUnpack::SetRefusedAside(const std::string& bundle, const std::string& why) {
  const std::string aside = SetBundleAside(bundle);
  const std::string text = "Fehler: ARCmail " + bundle + " " + why +
                           (aside.empty() ? "" : ", beiseitegelegt als " + aside);
  MessageProc(-1, text, 4);
  c_.outlet.Report(text);
}

// What the bundle's headers declare is checked before any archiver runs: a
// bundle that would unpack to more than the limit, or two of whose members
// would land on one file, is set aside whole. Headers the check cannot walk
// are left to the archiver to judge.
bool TBundleUnpack::Acceptable(const std::string& bundle) {
  std::vector<ArchiveMember> members;
  if (ListArchiveMembers(bundle, members) != MemberListing::Listed) return true;
  std::string refusal;
  const std::string twin = CollidingMemberName(members);
  if (UnpackedSize(members) > static_cast<uint64_t>(c_.settings.UnpackLimitBytes()))
    refusal = "entpackt zu " + std::to_string(UnpackedSize(members)) + " Bytes, mehr als " + LimitText();
  else if (!twin.empty())
    refusal = "enthaelt " + twin + " mehrfach";
  if (refusal.empty()) return true;
  SetRefusedAside(bundle, refusal + ", nicht entpackt");
  return false;
}

// One bundle: extracted into a private directory beside its target, the
// packets taken from there; a bundle that fails is set aside.
void TBundleUnpack::Unpack(const std::string& bundle, const std::string& target) {
  if (!Acceptable(bundle)) return;
  std::string dir = target.empty() ? znstring::JUSTPATHNAME(bundle) : target;
  std::string extractDir = MakeBundleExtractDir(dir);
  if (extractDir.empty()) {
    MessageProc(-1, "Error: kein Verzeichnis zum Entpacken in " + dir, 4);
    MarkMailLeftWaiting();
    return;
  }
  int16_t rc = c_.outlet.UnpackArchive(extractDir, bundle);
  if (rc == UnpackedTooMuch) {
    // Its headers lied: what came out is dropped with the directory.
    platform::RemoveDirectoryTree(extractDir);
    SetRefusedAside(bundle, "entpackt zu mehr als " + LimitText() + ", Entpacken abgebrochen");
    return;
  }
  std::vector<std::string> taken;
  // Unpacked, but the bundle could not be erased: its packets are taken
  // and the bundle is set aside all the same, so it is not unpacked twice.
  if (rc == 0 || rc == ArchiveNotErased)
    TakeExtractedPackets(extractDir, dir, taken, bundle);
  else
    platform::RemoveDirectoryTree(extractDir);
  if (rc == 0) return;
  // An archiver that fails on one bundle judged the bundle, which came from
  // outside; one that does not start, or none for the bundle's kind, is a
  // slip of the configuration, and the bundle is not damaged.
  if (rc == ArchiverNotStarted || rc == NoExtractCommand) {
    LeaveWaiting(bundle, rc);
    return;
  }
  std::string aside = SetBundleAside(bundle);
  if (aside.empty()) return;
  std::string text = LangText(33) + aside;
  c_.outlet.Report(text);
  MessageProc(-1, text, 255);
}

// The bundle keeps its name, so the first run after the fix unpacks it;
// until then every run says why it waits.
void TBundleUnpack::LeaveWaiting(const std::string& bundle, int16_t rc) {
  const ArchiveType type = DetectArchive(bundle);
  const std::string kind = ArcTypeToName(type);
  const std::string packers = c_.homeDir + "txrzip.ini";
  const std::string key = "Extract= in [" + PackerSection(type) + "] von " + packers;
  std::string why;
  if (rc == ArchiverNotStarted)
    why = "der Entpacker fuer " + kind + " startet nicht (" + key + " und PATH pruefen)";
  else if (platform::PathExists(packers))
    why = "kein Entpacker fuer " + kind + " eingetragen (" + key + " fehlt oder ist falsch geschrieben)";
  else
    why = "kein Entpacker fuer " + kind + " auf dem PATH und keine " + packers;
  MessageProc(-1, "Fehler: ARCmail " + bundle + " nicht entpackt, es wartet: " + why, 4);
  MarkMailLeftWaiting();
}
