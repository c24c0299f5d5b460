// The ARCmail tasks of the task driver: UNZIP unpacks the bundles that
// arrived, ZIP packs every link's outbound packets into its bundle, CLEAN
// removes the empty bundles the mailer left from earlier days.
#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/private_directory.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/base_globals.h"
#include "shared/config/file_paths.h"
#include "shared/config/file_transfer.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/config/message_proc.h"
#include "shared/engine/external_packer.h"
#include "shared/engine/inbound_bundle.h"
#include "shared/engine/task_driver.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

// Writes only when DebugMode is set; the level is passed through unchanged with code 0.
void DebugLine(const std::string& text, int level) {
  if (DebugMode) MessageProc(0, text, level);
}

// True only when the time converts to local time and its date is earlier than today. A time that
// fails to convert counts as not before today, so Clean keeps that file.
bool BeforeToday(int64_t fileTime) {
  platform::LocalTime local;
  if (!platform::ToLocalTime(fileTime, local)) return false;
  return zndate::DMYTODATE(local.Day, local.Month, local.Year) < zndate::TODAY();
}

}  // namespace

bool TMailEngine::IsArcmailName(const std::string& name) { return ::IsArcmailName(name); }

// One bundle: extracted into a private directory beside its target, the
// packets taken from there; a bundle that fails is set aside.
static void UnpackBundle(TTaskDriver& driver, const std::string& bundle, const std::string& target) {
  // An empty target means the bundle is extracted beside itself, in its own directory.
  std::string dir = target.empty() ? znstring::JUSTPATHNAME(bundle) : target;
  std::string extractDir = MakeBundleExtractDir(dir);
  // With no extract directory the bundle is left untouched, so a later run can try it again.
  if (extractDir.empty()) {
    MessageProc(-1, "Error: kein Verzeichnis zum Entpacken in " + dir, 4);
    return;
  }
  // Any code other than 0 and -2 counts as a failed unpack: the partial extract directory is
  // removed and no packets are taken.
  int16_t rc = UnpackArchive(extractDir, bundle);
  std::vector<std::string> taken;
  // -2: unpacked, but the bundle could not be erased; its packets are taken
  // and the bundle is set aside all the same, so it is not unpacked twice.
  if (rc == 0 || rc == -2)
    TakeExtractedPackets(extractDir, dir, taken);
  else
    platform::RemoveDirectoryTree(extractDir);
  // Only a clean unpack ends here. Any other code, -2 included, sets the bundle aside and reports
  // the new name both to the sysop report and the log.
  if (rc == 0) return;
  std::string aside = SetBundleAside(bundle);
  // An empty name means the bundle could not be set aside, and nothing is reported.
  if (aside.empty()) return;
  std::string text = LangText(33) + aside;
  driver.AddSysopReport(text);
  MessageProc(-1, text, 255);
}

void TTaskDriver::Unpack() {
  // Open link packets and area bases are closed before any bundle is unpacked.
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  MessageProc(0, "Unpack incoming ARCmail", 0);
  // Free space is checked where the packets will land: the temporary inbound when one is set, else
  // the inbound. Below MinDiskSpace no bundle is unpacked at all.
  if (!TmpInbound.empty()) {
    if (platform::FreeDiskSpace(TmpInbound) < MinDiskSpace) {
      MessageProc(-1, LangText(9) + "- ARCMail nicht entpackt", 255);
      return;
    }
  } else if (platform::FreeDiskSpace(InBound) < MinDiskSpace) {
    MessageProc(-1, LangText(9) + " ARCMail nicht entpackt", 255);
    return;
  }
  bool found = false;
  // Source holds references, so inPlace must outlive the loop; InBound and TmpInbound are bound as
  // they stand at this call.
  struct Source {
    const std::string& dir;
    const std::string& target;
  };
  const std::string inPlace;
  // InBound is unpacked into TmpInbound, or beside itself when TmpInbound is empty; LocalInbound
  // is always unpacked beside itself. A source with an empty directory is skipped.
  for (const Source& source : {Source{InBound, TmpInbound}, Source{LocalInbound, inPlace}}) {
    if (source.dir.empty()) continue;
    // The pattern is the directory with "*" appended, so each directory must already end in its
    // separator.
    for (const auto& entry : platform::ListDirectory(source.dir + "*")) {
      if (entry.isDirectory || !IsArcmailName(entry.name)) continue;
      found = true;
      UnpackBundle(*this, source.dir + entry.name, source.target);
      // On abort the method returns at once, and the debug line below is not written.
      if (Aborted) return;
    }
  }
  if (!found) DebugLine("  Nothing to unpack", 4);
}

void TTaskDriver::Zip() {
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  // A null result and an empty list are logged differently: null only in debug mode, an empty list
  // always. The list from OutBound is handed to the search of TmpOutBound.
  auto packets = FindPackets(OutBound, nullptr);
  if (!TmpOutBound.empty()) packets = FindPackets(TmpOutBound, std::move(packets));
  if (!packets) {
    DebugLine("  Nothing to pack", 4);
    return;
  }
  if (packets->empty()) {
    MessageProc(0, "  Nothing found to pack", 4);
    return;
  }
  DebugLine("Start packing pkt file(s) (" + std::to_string(packets->size()) + ")", 4);
  // Each packet is opened only to read its destination. It goes to every link whose address equals
  // that destination; a packet that matches no link is not packed.
  for (const std::string& path : *packets) {
    TPktBase packet;
    packet.SetPath(path);
    if (packet.Open() != MsgBaseStatus::Ok) {
      MessageProc(-1, "Openerror: " + path, 4);
      continue;
    }
    TNodeAddr dest{};
    packet.GetDest(dest);
    packet.Close();
    // Without a link list the packets are still opened, but none is assigned, and the method
    // returns after the loop.
    if (!LinkList) continue;
    for (auto& link : LinkList->Items)
      if (link->Rec.Address == dest) link->PacketList.push_back(path);
  }
  if (!LinkList) return;
  // Only links that collected packets are packed, into the outbound directory for their address in
  // the mailer's style. An abort stops after the link being packed.
  for (auto& link : LinkList->Items) {
    if (link->PacketList.empty()) continue;
    link->PackArcmail(link->OutboundDir(OutBound, MailerStyle()));
    if (Aborted) break;
  }
}

void TTaskDriver::Clean() {
  MessageProc(0, LangText(201), 4);
  // OutBound is always cleaned; with a Binkley-style mailer the directory of each AKA's outbound
  // name is added too, with its trailing separator.
  std::vector<std::string> dirs = {OutBound};
  if (MailerStyle() == BinkleyStyle)
    for (const TNodeAddr& aka : AkaList)
      dirs.push_back(fileutil::AddBackslash(znstring::JUSTPATHNAME(OutboundName(aka, "", false))));
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    DebugLine(LangText(201) + " " + dir, 1);
    // For code C the pattern "*.C?" matches any name whose extension is C followed by one more
    // character.
    for (const char* code : ArcmailWeekdayCodes) {
      for (const auto& entry : platform::ListDirectory(dir + "*." + code + "?")) {
        // Only regular files of zero length last changed before today are erased; empty bundles
        // from today stay.
        if (!entry.isRegular || entry.size != 0 || !BeforeToday(entry.modifyTime)) continue;
        fileutil::EraseFile(dir + entry.name);
      }
    }
  }
}
