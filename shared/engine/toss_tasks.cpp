// The tasks around the packet toss: TOSS over the inbound directories in
// their order of trust, TOSSII for the buffer packets of a two-pass toss,
// BAD to send the bad area through the toss again, and the import list.
#include <cstdio>

#include "platform/abort_flag.h"
#include "platform/dir_listing.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/arcmail/inbound_bundle.h"
#include "shared/engine/arcmail/mailer_semaphores.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/task_bits.h"
#include "shared/engine/toss/inbound_passes.h"
#include "shared/engine/toss/toss_buffer_files.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// A packet tossed from a directory the run cannot write would stay there
// and be tossed again by every run.
constexpr const char* kNotTossed = "Pakete darin werden nicht getosst, da sie danach nicht geloescht werden koennten";

// The "*.PKT" files of a directory, appended in name order; a link among
// them is set aside unread.
void AddPackets(const std::string& dir, std::vector<std::string>& list) {
  if (dir.empty()) return;
  for (const platform::FileInfo& info : platform::ListDirectory(dir + "*.PKT")) {
    if (info.isLink) SetInboundLinkAside(dir + info.name);
    else if (info.isRegular) list.push_back(dir + info.name);
  }
}

// What the toss does with a duplicate-check file it could not read whole
// (status of the load: -1 nothing taken, -2 the complete areas taken).
std::string DamagedDupeStoreConsequence(int16_t status) {
  const std::string checked = status == -2 ? "nur gegen die vollständig gelesenen Areas"
                                           : "ohne gespeicherte CRCs";
  return "Dupecheck läuft " + checked + " weiter; Dupes davor werden nicht erkannt, "
         "die Datei wird beim nächsten Speichern neu geschrieben";
}

std::string Rate(uint32_t count, int32_t seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4.1f", static_cast<double>(count) / seconds);
  return buf;
}

}  // namespace

void TMailEngine::Toss() {
  WriteLog(LogKind::Befehl, nullptr, nullptr, "TOSS");
  // Without an own address no packet can be told to be ours: all wait.
  if (AkaList.empty()) {
    MessageProc(-1, "keine eigene Adresse (MainAka in " + HomeDir + "tavrix.ini [TXRAKA]): Pakete werden nicht getosst",
                4);
    MarkMailLeftWaiting();
    return;
  }
  Exported = Imported = Netmails = Dupes = Bad = 0;
  TossStart = zndate::SECOFDAY();
  // The toss syncs the outbound with each batch before erasing its packets;
  // the link packets it closes on the way need no fsync each.
  BatchedLinkPackets = true;
  const bool crcCheck = TestFlag(ProcessorFlag::CRCDupeCheck);
  toss_.Commit().Progress().Load(HomeDir + "txrtoss.pos");
  // Forwards a full outbound could not take go out first, where there is room now.
  if (const int moved = HeldForwards().MoveTo(TmpOutBound.empty() ? OutBound : TmpOutBound); moved > 0)
    MessageProc(0, std::to_string(moved) + " gehaltene Packets aus " + HeldForwards().Dirs() +
                       " in den Outbound gestellt", 4);
  toss_.Commit().ForgetSyncFailure();
  if (crcCheck) {
    if (DebugMode) MessageProc(0, "Load Dupecheck-CRC data", 4);
    // The library keeps its limits per process: hand ours over first.
    txrcrc::SETCRCAGELIMIT(DupeMaxSaveDays);
    txrcrc::SETCRCMAXAREAMSGS(DupeMaxSaveMsgs);
    txrcrc::CRCINIT(HomeDir + "txrdupe.txr");
    if (txrcrc::GETCRCSTATUS() != 0) {
      MessageProc(-1, txrcrc::GETCRCSTATUSTEXT(), 1);
      MessageProc(-1, DamagedDupeStoreConsequence(txrcrc::GETCRCSTATUS()), 1);
    }
  }

  // Without an inbound no packet of the links is ever tossed: a misspelt
  // key or section must not pass for a run that found no mail.
  WritableDirs.Set("InBound", InBound, HomeDir + "tavrix.ini [TXRPATH]", "Pakete der Links werden nicht getosst");
  std::vector<std::string> clashes;
  const std::vector<TInboundPass> passes =
      InboundPasses(LocalInbound, TmpInbound, InBound, UnSecInBound, clashes);
  for (const std::string& other : clashes)
    MessageProc(-1, "LocalInbound ist gleich " + other + ", wird nicht als lokal getosst", 255);
  for (const TInboundPass& pass : passes) {
    std::vector<std::string> list;
    bool configured = false;
    for (const auto& [dir, text, key] : pass.dirs) {
      if (dir.empty()) continue;
      configured = true;
      MessageProc(1, LangText(text), 2);
      if (WritableDirs.Present(dir) && WritableDirs.Usable(key, dir, kNotTossed))
        AddPackets(dir, list);
    }
    if (!list.empty()) {
      TossPktList(&list, pass.cls);
    } else if (DebugMode) {
      MessageProc(0, configured ? "  No Input Pkt Found" : "  No pkt to toss", 4);
    }
    if (Aborted || platform::AbortRequested()) break;
  }
  // A batch's forwards go out after its last area was shown: the screen's
  // counters end where the log's do.
  UpdateStatus(StatusRow::Counters, 0);

  if (crcCheck) {
    if (DebugMode) MessageProc(0, "Save Dupecheck-CRC data", 4);
    CloseDupeStore();
  }
  if (Dupes > 0) AddSysopReport(std::to_string(Dupes) + " Dupes aufgetreten");
  TossEnd = zndate::SECOFDAY();
  int32_t seconds = TossEnd - TossStart;
  if (seconds < 0) seconds += kSecondsPerDay;  // across midnight
  seconds += 1;
  WriteLog(LogKind::Statistik, nullptr, nullptr,
           "in " + Rate(Imported, seconds) + " Msgs/s" + "   out " + Rate(Exported, seconds) + " Msgs/s");
  if (!TestFlag(ProcessorFlag::TwoPassToss) && !ImportLog.empty()) WriteImportLog();
  if (Dupes > 0 && LinkList)
    for (const auto& link : LinkList->Items) {
      if (link->Dupes == 0) continue;
      const std::string addr = znstring::ADDRTOADDRSTR(link->Rec.Address);
      WriteLog(LogKind::Duper, link.get(), nullptr, "");
      AddSysopReport(std::to_string(link->Dupes) + " Dupes von " + addr);
      SayErr(link->Rec.Address, SayErrCode::SendDupes, std::to_string(link->Dupes));
    }
  BatchedLinkPackets = false;
  // Echomail a base could not take waits in buffer packets: the TOSSII of
  // this run stores it once the base can be written again. A two-pass toss
  // leaves its buffer to the TOSSII the sysop runs.
  if (!TestFlag(ProcessorFlag::TwoPassToss) && !ListTossBuffers(WorkPath).empty()) SetJob(TaskBit::TossII);
}

void TMailEngine::TossII() {
  if (MailboxUserOnline(*this)) {
    MessageProc(0, LangText(115), 1);
    MessageProc(0, LangText(116), 4);
    MessageProc(0, LangText(117), 4);
    return;
  }
  Exported = Imported = Dupes = Bad = 0;
  const bool twoPass = TestFlag(ProcessorFlag::TwoPassToss);
  ProcessorFlags &= ~ProcessorFlag::TwoPassToss;
  // What a base refuses now goes to a buffer packet of its own, never into
  // one this task reads and then erases.
  WriteTossBuffer(nullptr);
  const std::vector<std::string> list = ListTossBuffers(WorkPath);
  if (list.empty()) {
    if (twoPass) ProcessorFlags |= ProcessorFlag::TwoPassToss;
    return;
  }
  WriteLog(LogKind::Befehl, nullptr, nullptr, "TOSSII");
  TossStart = zndate::SECOFDAY();
  UpdateStatus(StatusRow::PacketTotal, static_cast<int32_t>(list.size()));
  std::string lastName;
  for (size_t index = 0; index < list.size(); ++index) {
    const std::string& name = list[index];
    UpdateStatus(StatusRow::PacketIndex, static_cast<int32_t>(index));
    if (!platform::PathExists(name)) continue;
    if (DebugMode) MessageProc(0, "opening " + name, 1);
    auto pkt = std::make_unique<TPktBase>();
    pkt->SetPath(name);
    if (pkt->Open() != MsgBaseStatus::Ok) {
      pkt->Close();
      // A name reserved by a run that ended before writing to it goes; any
      // other unreadable buffer packet waits for the sysop.
      if (platform::FileSize(name) == 0) platform::RemoveFile(name);
      else MessageProc(-1, "PKT " + name + " nicht zu oeffnen", 255);
      if (Aborted || platform::AbortRequested()) break;
      continue;
    }
    OpenFiles.Hold(1);
    lastName = name;
    UpdateStatus(StatusRow::PacketName, name);
    TMemMsg msg(MsgBufSize);
    if (!msg.HasBuffer()) {
      pkt->Close();
      MessageProc(-1, LangText(31), 255);
      break;
    }
    toss_.Failures().StartPacket();
    while (pkt->ReadMsgInto(msg) == 0) {
      if (msg.Header.MsgType == MsgType::Netmail && NetmailBase) {
        if (NetmailBase->WriteMsg(&msg) == 0 && NetmailBase->Status == MsgBaseStatus::Ok) {
          NoteWrittenPath(NetmailBase->Path);
        } else {
          MessageProc(-1, LangText(118), 255);
          NoteStoreFailure();
        }
        continue;
      }
      std::string tag;
      msg.GetAreaTag(tag);
      if (TArea* area = FindArea(tag)) {
        ++Imported;
        WriteToArea(area, &msg, false);
      } else {
        MoveToBad(&msg);
      }
    }
    WriteToArea(nullptr, nullptr, false);
    OpenFiles.Release(1);
    if (toss_.Failures().PacketFailed() || pkt->IsCutShort() || pkt->Status != MsgBaseStatus::Ok) {
      // The run's own buffer: what it holds was taken and waits for the sysop.
      MarkMailLeftWaiting();
      SetPacketAside(*pkt, toss_.Failures().Cause());
      AddSysopReport("Pufferpaket " + name + " nicht vollstaendig gespeichert, als .BAD beiseitegelegt");
    } else {
      pkt->Close();
      toss_.Commit().AddTossedPacket(name);
    }
    if (Aborted || platform::AbortRequested()) break;
  }
  WriteTossBuffer(nullptr);
  CommitTossedPackets(true);
  if (const size_t waiting = ListTossBuffers(WorkPath).size(); waiting > 0) {
    MessageProc(-1, std::to_string(waiting) + " Pufferpaket(e) in " + WorkPath +
                        " nicht geleert, Echomail wartet auf den naechsten TOSS",
                2);
  }
  TossEnd = zndate::SECOFDAY();
  if (!ImportLog.empty()) WriteImportLog();
  UpdateStatus(StatusRow::PacketName, Aborted ? std::string() : lastName);
  if (twoPass) ProcessorFlags |= ProcessorFlag::TwoPassToss;
}

void TMailEngine::RetossBadArea() {
  Bad = 0;
  WriteLog(LogKind::Befehl, nullptr, nullptr, "BAD");
  TArea* badArea = BadArea();
  if (!badArea) {
    WriteLog(LogKind::Error, nullptr, nullptr, "kein BAD Area vorhanden");
    return;
  }
  if (LocalInbound.empty()) {
    MessageProc(-1, LangText(142), 4);
    return;
  }
  auto base = OpenAreaBase(badArea);
  if (!base) {
    MessageProc(-1, LangText(29), 4);
    return;
  }
  OpenFiles.Hold(5);
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    CloseMsgBase(base);
    OpenFiles.Release(5);
    MessageProc(-1, LangText(31), 255);
    return;
  }
  MessageProc(0, LangText(141), 4);
  const TNodeAddr aka = AkaList.empty() ? NullAddr : AkaList.front();
  std::unique_ptr<TPktBase> packet;
  std::vector<int32_t> moved;
  base->SeekMsg(1);
  while (base->Found()) {
    base->ReadMsg(&msg);
    if (!msg.TestAttr(MsgAttr::Scanned)) {
      std::string tag;
      msg.GetAreaTag(tag);
      if (tag.empty()) msg.GetKludge("\x01ORIGAREA:", tag);
      // A tag that comes back through the toss must be one the toss takes.
      if (!tag.empty() && IsAcceptableAreaTag(tag)) {
        msg.SetType(MsgType::Echomail);
        msg.SetArea(tag);
        msg.RemoveKludge("\x01INTL");
        msg.RemoveKludge("\x01ORIGAREA:");
        if (!packet) {
          MessageProc(0, "Export from Badmail Area", 4);
          packet = std::make_unique<TPktBase>();
          std::string name;
          packet->CreateNewPacket(name, PktKind::Type2Plus, LocalInbound, aka, aka, "");
          if (name.empty()) break;
        }
        if (packet->WriteMsg(&msg) == 0 && packet->Status == MsgBaseStatus::Ok)
          moved.push_back(base->CurrentMsgNum());
        ++Bad;
      }
    }
    base->SeekNext();
  }
  // The packet is on the disk before anything leaves the bad area.
  const bool packed = packet && packet->Close() == MsgBaseStatus::Ok;
  if (packed) {
    for (int32_t n : moved) {
      base->SeekMsg(n);
      if (!base->Found()) continue;
      base->ReadMsg(&msg);
      msg.SetAttr(MsgAttr::Scanned | MsgAttr::Sent, true);
      base->RewriteHeader(n, msg.Header);
      base->DeleteMsg(n);
    }
  }
  CloseMsgBase(base);
  OpenFiles.Release(5);
  if (packet) SetJob(TaskBit::Toss);
  MessageProc(0, std::to_string(Bad) + " Badmails verarbeitet", 2);
}
