// The ARCmail tasks of the task driver: UNZIP unpacks the bundles that
// arrived, ZIP packs every link's outbound packets into its bundle, CLEAN
// removes the empty bundles the mailer left from earlier days.
#include <algorithm>

#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/case_lookup.h"
#include "platform/private_directory.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/engine/arcmail/archive_members.h"
#include "shared/engine/report/daily_notice.h"
#include "shared/config/external_packer.h"
#include "shared/engine/arcmail/inbound_bundle.h"
#include "shared/engine/arcmail/mailer_semaphores.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/datecache.h"
#include "support/znlib/znstring.h"

namespace {

void DebugLine(const std::string& text, int level) {
  if (DebugMode) MessageProc(0, text, level);
}

bool BeforeToday(int64_t fileTime) {
  platform::LocalTime local;
  if (!platform::ToLocalTime(fileTime, local)) return false;
  return zndate::DMYTODATE(local.Day, local.Month, local.Year) < zndate::TODAY();
}

}  // namespace

static std::string UnpackLimitText(const TTaskDriver& driver) {
  return "MaxUnpackSize " + std::to_string(driver.UnpackLimitBytes() / 1024) + " KB";
}

// A bundle refused for what it holds is set aside, in the log and the report.
static void SetRefusedBundleAside(TTaskDriver& driver, const std::string& bundle, const std::string& why) {
  const std::string aside = SetBundleAside(bundle);
  const std::string text = "Fehler: ARCmail " + bundle + " " + why +
                           (aside.empty() ? "" : ", beiseitegelegt als " + aside);
  MessageProc(-1, text, 4);
  driver.AddSysopReport(text);
}

// What the bundle's headers declare is checked before any archiver runs: a
// bundle that would unpack to more than the limit, or two of whose members
// would land on one file, is set aside whole. Headers the check cannot walk
// are left to the archiver to judge.
static bool BundleAcceptable(TTaskDriver& driver, const std::string& bundle) {
  std::vector<ArchiveMember> members;
  if (ListArchiveMembers(bundle, members) != MemberListing::Listed) return true;
  std::string refusal;
  const std::string twin = CollidingMemberName(members);
  if (UnpackedSize(members) > static_cast<uint64_t>(driver.UnpackLimitBytes()))
    refusal = "entpackt zu " + std::to_string(UnpackedSize(members)) + " Bytes, mehr als " +
              UnpackLimitText(driver);
  else if (!twin.empty())
    refusal = "enthaelt " + twin + " mehrfach";
  if (refusal.empty()) return true;
  SetRefusedBundleAside(driver, bundle, refusal + ", nicht entpackt");
  return false;
}

// One bundle: extracted into a private directory beside its target, the
// packets taken from there; a bundle that fails is set aside.
static void UnpackBundle(TTaskDriver& driver, const std::string& bundle, const std::string& target) {
  if (!BundleAcceptable(driver, bundle)) return;
  std::string dir = target.empty() ? znstring::JUSTPATHNAME(bundle) : target;
  std::string extractDir = MakeBundleExtractDir(dir);
  if (extractDir.empty()) {
    MessageProc(-1, "Error: kein Verzeichnis zum Entpacken in " + dir, 4);
    MarkMailLeftWaiting();
    return;
  }
  int16_t rc = driver.UnpackArchive(extractDir, bundle);
  if (rc == UnpackedTooMuch) {
    // Its headers lied: what came out is dropped with the directory.
    platform::RemoveDirectoryTree(extractDir);
    SetRefusedBundleAside(driver, bundle,
                          "entpackt zu mehr als " + UnpackLimitText(driver) + ", Entpacken abgebrochen");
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
  // An archiver that does not start is a slip of the configuration, which
  // leaves every bundle of its kind waiting; an archiver that fails on one
  // bundle judged the bundle, which came from outside.
  if (rc == ArchiverNotStarted) MarkMailLeftWaiting();
  std::string aside = SetBundleAside(bundle);
  if (aside.empty()) return;
  std::string text = LangText(33) + aside;
  driver.AddSysopReport(text);
  MessageProc(-1, text, 255);
}

// Whether the two paths end in the same file name (any case).
static bool SameFileName(const std::string& a, const std::string& b) {
  return znstring::STUPCASE(znstring::JUSTFILENAME(a)) == znstring::STUPCASE(znstring::JUSTFILENAME(b));
}

// Whether a member of the bundle bears the packet's file name.
static bool IsMember(const std::vector<ArchiveMember>& members, const std::string& packet) {
  return std::any_of(members.begin(), members.end(),
                     [&](const ArchiveMember& member) { return SameFileName(member.name, packet); });
}

// Before the link's packets go into its bundle, each of its bundles in dir
// is looked at. A run killed while its archiver made a new bundle, or
// before the bundle reached the mailer, leaves that bundle outside any flow
// file while the packets it holds stay in the outbound: they are packed
// again now, so the leftover is removed. A waiting packet whose name a
// bundle holds already gets a new name, so the archiver never replaces
// that member.
static void SettleLinkBundles(TTaskDriver& driver, TLink& link, const std::string& dir) {
  std::string name = link.ArcmailName();
  int stepped = 0;
  do {
    const std::string path = platform::ResolvePath(dir + name);
    if (!platform::PathExists(path)) return;
    std::vector<ArchiveMember> members;
    if (platform::FileSize(path) <= 0 || ListArchiveMembers(path, members) != MemberListing::Listed ||
        members.empty())
      continue;
    const bool allWaiting = std::all_of(members.begin(), members.end(), [&](const ArchiveMember& member) {
      return std::any_of(link.PacketList.begin(), link.PacketList.end(),
                         [&](const std::string& packet) { return SameFileName(member.name, packet); });
    });
    if (allWaiting && !link.BundleAttached(path, driver.ArcmailOut())) {
      if (fileutil::EraseFile(path))
        MessageProc(0, "ARCmail " + path + " eines abgebrochenen Laufs entfernt, seine Packets werden neu gepackt",
                    2);
      continue;
    }
    for (std::string& packet : link.PacketList) {
      if (!IsMember(members, packet)) continue;
      const std::string renamed = TPktBase::RenameWithSerial(packet, driver.PacketNameSerials);
      if (renamed.empty()) continue;
      if (link.PacketName == packet) link.PacketName = renamed;
      packet = renamed;
    }
  } while (StepArcmailName(name, stepped));
}

void TTaskDriver::Unpack() {
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  MessageProc(0, "Unpack incoming ARCmail", 0);
  if (!TmpInbound.empty()) {
    if (!fileutil::EnoughDiskFree(TmpInbound, MinDiskSpace)) {
      MessageProc(-1, LangText(9) + "- ARCMail nicht entpackt", 255);
      return;
    }
  } else if (!fileutil::EnoughDiskFree(InBound, MinDiskSpace)) {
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
  for (const Source& source : {Source{"InBound", InBound, TmpInbound}, Source{"LocalInbound", LocalInbound, inPlace}}) {
    // A bundle that can be neither erased nor set aside would be unpacked
    // by every run.
    if (source.dir.empty() ||
        !WritableDirs.Usable(source.key, source.dir, "ARCmail darin wird nicht entpackt, da sie danach nicht geloescht werden koennte"))
      continue;
    for (const auto& entry : platform::ListDirectory(source.dir + "*")) {
      if (entry.isDirectory || !::IsArcmailName(entry.name)) continue;
      found = true;
      if (entry.isLink) {
        SetInboundLinkAside(source.dir + entry.name);
        continue;
      }
      UnpackBundle(*this, source.dir + entry.name, source.target);
      if (Aborted) return;
    }
  }
  if (!found) DebugLine("  Nothing to unpack", 4);
}

void TTaskDriver::Zip() {
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  if (!OutboundWritable()) return;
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
  for (const std::string& path : *packets) {
    TPktBase packet;
    packet.SetPath(path);
    // A packet this run wrote and closed ends where it was closed, unless
    // something changed it since.
    if (const TLink::TClosedPacket* closed = LinkList ? LinkList->FindClosedPacket(path) : nullptr)
      packet.ResumeAt(closed->end, closed->size);
    uint16_t status = packet.Open();
    // A packet a killed run left open is mended before it leaves the node;
    // one that is no packet is kept for the sysop rather than shipped.
    bool mended = false;
    if (status == MsgBaseStatus::Ok) status = packet.EnsureTerminated(mended);
    if (status == MsgBaseStatus::TooShort || status == MsgBaseStatus::BadFormat) {
      packet.RenameExt("BAD");
      MessageProc(-1, "Fehler: " + path + " ist kein gueltiges Packet, als .BAD beiseitegelegt", 4);
      continue;
    }
    if (status != MsgBaseStatus::Ok) {
      MessageProc(-1, "Openerror: " + path, 4);
      continue;
    }
    if (mended) MessageProc(0, "PKT " + path + " war nicht abgeschlossen, repariert", 4);
    TNodeAddr dest{};
    packet.GetDest(dest);
    packet.Close();
    if (!LinkList) continue;
    for (auto& link : LinkList->Items)
      if (link->Rec.Address == dest) link->PacketList.push_back(path);
  }
  if (!LinkList) return;
  bool packed = false;
  for (auto& link : LinkList->Items) {
    // A node the mailer is talking to keeps its packets for a later run.
    if (link->PacketList.empty() || NodeBusy(link->Rec.Address, this)) continue;
    if (link->Rec.Packer == 0 || link->Rec.Packer == ' ') {
      ReportPacketsWithoutPacker(*link);
      continue;
    }
    const std::string dir = link->OutboundDir(ArcmailOut());
    SettleLinkBundles(*this, *link, dir);
    // The mailer is told to look again only for a bundle that grew.
    if (link->PackArcmail(dir, ArcmailOut())) packed = true;
    if (Aborted) break;
  }
  if (packed) MailerRescan(this);
}

// The packets stay for a run after a packer was set, but the sysop must
// learn that they wait: in the log on every run, in the report once a day.
void TTaskDriver::ReportPacketsWithoutPacker(TLink& link) {
  std::vector<std::string> dirs;
  for (const std::string& packet : link.PacketList) {
    const std::string dir = znstring::JUSTPATHNAME(packet);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  std::string where;
  for (const std::string& dir : dirs) where += (where.empty() ? "" : ", ") + dir;
  const std::string address = znstring::ADDRTOADDRSTR(link.Rec.Address);
  const std::string text = "Link " + address + " ohne Packer: " +
                           std::to_string(link.PacketList.size()) + " Packets warten in " + where +
                           " (packer= in txrlink.ini setzen)";
  MessageProc(-1, text, 4);
  MarkMailLeftWaiting();
  if (FirstNoticeOfDay(HomeDir + "nopacker.txr", address, zndate::TODAY())) AddSysopReport(text);
  link.PacketList.clear();
}

void TTaskDriver::Clean() {
  MessageProc(0, LangText(201), 4);
  std::vector<std::string> dirs = {OutBound};
  if (MailerStyle() == BinkleyStyle)
    for (const TNodeAddr& aka : AkaList)
      dirs.push_back(fileutil::AddBackslash(znstring::JUSTPATHNAME(OutboundName(aka, "", false))));
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    DebugLine(LangText(201) + " " + dir, 1);
    for (const char* code : ArcmailWeekdayCodes) {
      for (const auto& entry : platform::ListDirectory(dir + "*." + code + "?")) {
        if (!entry.isRegular || entry.size != 0 || !BeforeToday(entry.modifyTime)) continue;
        fileutil::EraseFile(dir + entry.name);
      }
    }
  }
}
