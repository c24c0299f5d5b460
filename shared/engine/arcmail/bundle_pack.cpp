#include "shared/engine/arcmail/bundle_pack.h"

#include <algorithm>

#include "platform/case_lookup.h"
#include "platform/file_system.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/engine/arcmail/archive_members.h"
#include "shared/engine/arcmail/mailer_semaphores.h"
#include "shared/engine/report/daily_notice.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/datecache.h"
#include "support/znlib/znstring.h"

namespace {

// Whether the two paths end in the same file name (any case).
bool SameFileName(const std::string& a, const std::string& b) {
  return znstring::STUPCASE(znstring::JUSTFILENAME(a)) == znstring::STUPCASE(znstring::JUSTFILENAME(b));
}

// Whether a member of the bundle bears the packet's file name.
bool IsMember(const std::vector<ArchiveMember>& members, const std::string& packet) {
  return std::any_of(members.begin(), members.end(),
                     [&](const ArchiveMember& member) { return SameFileName(member.name, packet); });
}

}  // namespace

void TBundlePack::Pack(const std::vector<std::string>& packets) {
  for (const std::string& path : packets) Assign(path);
  if (!c_.links) return;
  bool packed = false;
  for (auto& link : c_.links->Items) {
    // A node the mailer is talking to keeps its packets for a later run.
    if (link->PacketList.empty() || NodeBusy(link->Rec.Address, c_.settings)) continue;
    if (link->Rec.Packer == 0 || link->Rec.Packer == ' ') {
      ReportPacketsWithoutPacker(*link);
      continue;
    }
    const std::string dir = link->OutboundDir(c_.outlet.ArcmailOut());
    SettleLinkBundles(*link, dir);
    // The mailer is told to look again only for a bundle that grew.
    if (link->PackArcmail(dir, c_.outlet.ArcmailOut())) packed = true;
    if (c_.aborted) break;
  }
  if (packed) MailerRescan(c_.settings);
}

void TBundlePack::Assign(const std::string& path) {
  TPktBase packet;
  packet.SetPath(path);
  // A packet this run wrote and closed ends where it was closed, unless
  // something changed it since.
  if (const TLink::TClosedPacket* closed = c_.links ? c_.links->FindClosedPacket(path) : nullptr)
    packet.ResumeAt(closed->end, closed->size);
  uint16_t status = packet.Open();
  // A packet a killed run left open is mended before it leaves the node;
  // one that is no packet is kept for the sysop rather than shipped.
  bool mended = false;
  if (status == MsgBaseStatus::Ok) status = packet.EnsureTerminated(mended);
  if (status == MsgBaseStatus::TooShort || status == MsgBaseStatus::BadFormat) {
    packet.RenameExt("BAD");
    MessageProc(-1, "Fehler: " + path + " ist kein gueltiges Packet, als .BAD beiseitegelegt", 4);
    return;
  }
  if (status != MsgBaseStatus::Ok) {
    MessageProc(-1, "Openerror: " + path, 4);
    return;
  }
  if (mended) MessageProc(0, "PKT " + path + " war nicht abgeschlossen, repariert", 4);
  TNodeAddr dest{};
  packet.GetDest(dest);
  packet.Close();
  if (!c_.links) return;
  for (auto& link : c_.links->Items)
    if (link->Rec.Address == dest) link->PacketList.push_back(path);
}

// Before the link's packets go into its bundle, each of its bundles in dir
// is looked at. A run killed while its archiver made a new bundle, or
// before the bundle reached the mailer, leaves that bundle outside any flow
// file while the packets it holds stay in the outbound: they are packed
// again now, so the leftover is removed. A waiting packet whose name a
// bundle holds already gets a new name, so the archiver never replaces
// that member.
void TBundlePack::SettleLinkBundles(TLink& link, const std::string& dir) {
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
    if (allWaiting && !link.BundleAttached(path, c_.outlet.ArcmailOut())) {
      if (fileutil::EraseFile(path))
        MessageProc(0, "ARCmail " + path + " eines abgebrochenen Laufs entfernt, seine Packets werden neu gepackt",
                    2);
      continue;
    }
    for (std::string& packet : link.PacketList) {
      if (!IsMember(members, packet)) continue;
      const std::string renamed = TPktBase::RenameWithSerial(packet, c_.packetNameSerials);
      if (renamed.empty()) continue;
      if (link.PacketName == packet) link.PacketName = renamed;
      packet = renamed;
    }
  } while (StepArcmailName(name, stepped));
}

// The packets stay for a run after a packer was set, but the sysop must
// learn that they wait: in the log on every run, in the report once a day.
void TBundlePack::ReportPacketsWithoutPacker(TLink& link) {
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
  if (FirstNoticeOfDay(c_.homeDir + "nopacker.txr", address, zndate::TODAY())) c_.outlet.Report(text);
  link.PacketList.clear();
}
