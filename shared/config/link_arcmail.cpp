// The link's ARCmail: the closed outbound packets are packed into the
// link's bundle of the day, which is extended while the mailer has not sent
// it and is not full, and a new bundle is handed to the mailer through the
// node's flow file (Binkley style) or a file-attach netmail.
//
// Nothing is lost on the way: the packets are erased only after the archive
// is complete, on the disk and attached; a failed pack keeps them and drops
// only an archive this run began. In Binkley style the node's busy file is
// held while its bundle and flow file change, so the mailer never sends a
// half-written bundle; a node the mailer holds waits for a later run.
#include <memory>

#include "platform/case_lookup.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/link_outbound.h"
#include "shared/config/flow_file.h"
#include "shared/config/outbound_names.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

std::string AddressText(const TLink& link) { return znstring::ADDRTOADDRSTR(link.Rec.Address); }

// Packets that could not be packed wait for the next run; the run says it
// failed, or the sysop would never learn that they pile up.
void ReportPackFailure(const std::string& archive) {
  MessageProc(-1, "  Dos Fehler beim Packen von " + archive + " aufgetreten", 4);
  ExitLevel |= ExitBit::Failed;
}

// The archive reaches the disk before the packets it holds are erased.
bool SyncFile(const std::string& path) {
  platform::File file;
  return file.Open(path, platform::OpenMode::kRead) == 0 && file.Sync() == 0;
}

// The own address a new bundle is announced from.
TNodeAddr AttachAka(const TLink& link, const std::vector<TNodeAddr>& akas) {
  TNodeAddr aka = link.Rec.UseAka;
  if (aka.Zone != 0 || aka.Net != 0) return aka;
  TNodeAddr best{};
  if (FindBestAka(akas, link.Rec.Address, best)) return best;
  return akas.empty() ? TNodeAddr{} : akas.front();
}

}  // namespace

std::string TLink::ArcmailName() {
  zndate::TDateTime16 now;
  zndate::GETACTDATETIME16(now);
  ArcmailNameInput in;
  in.UseAka = Rec.UseAka;
  in.Address = Rec.Address;
  in.Arcmail060 = TestFlag(LinkFlag::ArcMail060);
  in.FillArcmail = TestFlag(LinkFlag::FillArcMail);
  in.Day = now.Day;
  in.Month = now.Month;
  in.Weekday = zndate::GETACTWEEKDAY();
  return MakeArcmailName(in);
}

std::string TLink::NextArcmailName(const std::string& dir, bool& isNew, const LinkArcmailOut& out) {
  std::string name = ArcmailName();
  int stepped = 0;
  do {
    std::string path = platform::ResolvePath(dir + name);
    if (!platform::PathExists(path)) {
      isNew = true;
      return dir + name;
    }
    if (CheckArcmailBundle(path, out)) {
      isNew = false;
      return path;
    }
  } while (StepArcmailName(name, stepped));
  return "";
}

bool TLink::CheckArcmailBundle(const std::string& name, const LinkArcmailOut& out) {
  platform::FileInfo info;
  if (!platform::GetFileInfo(name, info) || info.size == 0) return false;
  int64_t limit = Rec.MaxZipSize > 0 ? Rec.MaxZipSize : (out.MaxZipSize > 0 ? out.MaxZipSize : 0);
  bool full = limit > 0 && info.size >= limit;
  ArchiveType type = ArcLetterToType(Rec.Packer);
  ArchiveType found = DetectArchive(name);
  bool wrongType = type == arcUnknown || found == arcUnknown || ArcLetterToType(ArcTypeToLetter(found)) != type;
  if (!BundleAttached(name, out)) return false;
  if (out.HoldDays != 0 && TestFlag(LinkFlag::Active)) {
    platform::LocalTime local;
    if (platform::ToLocalTime(info.modifyTime, local) &&
        zndate::DMYTODATE(local.Day, local.Month, local.Year) + out.HoldDays < zndate::TODAY()) {
      SetFlag(LinkFlag::Active, false);
      out.NoteHeld(*this);
      MessageProc(0, "old Arcmail " + AddressText(*this) + " = HOLD", 2);
      SendNetmail("", "", "Wichtige Mitteilung", LangText(3012), out.NetmailFolder, out.MsgIds);
    }
  }
  return !full && !wrongType;
}

bool TLink::BundleAttached(const std::string& name, const LinkArcmailOut& out) {
  return out.FlowFiles ? BundleInFlo(name, out) : FindArcmailAttach(name, out.NetmailFolder);
}

bool TLink::BundleInFlo(const std::string& name, const LinkArcmailOut& out) {
  uint8_t status = ArcmailStatus();
  uint8_t flavour = (status == Flavour::Hold || status == Flavour::Direct || status == Flavour::Crash)
                        ? status : 0;
  std::string flo = OutboundFileName(out.OutBound, out.MainZone, Rec.Address, FloExtension(flavour), false);
  return FloListsFile(flo, name);
}

bool TLink::FindArcmailAttach(const std::string& name, TMsgBase* netmailFolder) {
  if (!netmailFolder) return false;
  TMsgBase& folder = *netmailFolder;
  TMemMsg msg;
  for (folder.SeekMsg(folder.LowMsgNum()); folder.Found(); folder.SeekNext()) {
    if (folder.ReadMsg(&msg) != 0) continue;
    if (msg.TestAttr(MsgAttr::Sent) || !msg.TestAttr(MsgAttr::FileAttach)) continue;
    if (msg.Header.DestAddr != Rec.Address) continue;
    if (znstring::STUPCASE(msg.GetFrom()) != "ARCMAIL") continue;
    if (znstring::STUPCASE(msg.GetSubject()) == znstring::STUPCASE(name)) return true;
  }
  return false;
}

std::string TLink::OutboundDir(const LinkArcmailOut& out) {
  if (out.FlowFiles)
    return fileutil::AddBackslash(
        znstring::JUSTPATHNAME(OutboundFileName(out.OutBound, out.MainZone, Rec.Address, "", true)));
  return fileutil::AddBackslash(out.OutBound);
}

bool TLink::PackArcmail(const std::string& dir, const LinkArcmailOut& out) {
  if (PacketList.empty()) return false;
  const std::string address = AddressText(*this);
  if (Rec.Packer == 0 || Rec.Packer == ' ') {
    if (DebugMode) MessageProc(0, "No packer defined " + address, 1);
    return false;
  }
  ArchiveType type = ArcLetterToType(Rec.Packer);
  if (type == arcUnknown) {
    MessageProc(-1, std::string("Packer \"") + Rec.Packer + "\" undefined " + address, 4);
    return false;
  }
  // The mailer must not send the bundle while it grows.
  TNodeBusyLock busy;
  if (out.FlowFiles && busy.Acquire(out.OutBound, out.MainZone, Rec.Address) != 0) {
    MessageProc(0, "Node " + address + " ist online", 2);
    return false;
  }
  bool isNew = false;
  std::string archive = NextArcmailName(dir, isNew, out);
  if (archive.empty()) {
    MessageProc(-1, "konnte keinen Dateinamen fuer das Mailarchiv ermitteln", 1);
    ExitLevel |= ExitBit::Failed;
    return false;
  }
  MessageProc(0, "erstelle ArcMail to " + address + " per " + ArcTypeToName(type), 2);

  bool isList = PacketList.size() > 1;
  std::string files = PacketList.front();
  if (isList) {
    files = out.PackList;
    std::string text;
    for (const auto& name : PacketList) text += name + "\r\n";
    if (platform::WriteWholeFile(files, text) != 0) {
      ReportPackFailure(archive);
      return false;
    }
  }
  bool done = out.Pack(type, isList, archive, files) == 0 && SyncFile(archive);
  if (done && isNew) {
    uint8_t status = ArcmailStatus();
    if (out.FlowFiles)
      done = WriteFlo(out.OutBound, out.MainZone, archive, Rec.Address, status, FloAction::Truncate);
    else
      done = out.Announce(archive, Rec.Sysop, Rec.Address, AttachAka(*this, out.Akas), status);
  }
  if (!done) {
    ReportPackFailure(archive);
    // A bundle begun here and not handed to the mailer would only lie about.
    if (isNew) fileutil::EraseFile(archive);
    return false;
  }
  for (const auto& name : PacketList) {
    fileutil::EraseFile(name);
    if (name == PacketName) PacketName.clear();
  }
  PacketList.clear();
  ExitLevel |= ExitBit::Arcmail;
  return true;
}
