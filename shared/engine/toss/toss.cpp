#include "shared/engine/toss/toss.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/abort_flag.h"
#include "platform/cut_in_place.h"
#include "platform/dir_listing.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/log_lines.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/arcmail/inbound_bundle.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/links/export_to_links.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/toss/inbound_passes.h"
#include "shared/engine/toss/toss_buffer_files.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/planted_file.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/txrcrc.h"
#include "support/znlib/datecache.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// A packet tossed from a directory the run cannot write would stay there
// and be tossed again by every run.
constexpr const char* kNotTossed = "Pakete darin werden nicht getosst, da sie danach nicht geloescht werden koennten";

// The "*.PKT" files of a directory, appended in name order; a link among
// them is set aside unread. A packet whose cut a killed run left part-way is
// cut to its rest first.
void AddPackets(const std::string& dir, std::vector<std::string>& list) {
  if (dir.empty()) return;
  const platform::FinishedCuts cuts = platform::FinishCuts(dir);
  for (const std::string& path : cuts.done)
    MessageProc(0, "PKT " + path + ": unterbrochenes Kuerzen beendet, der Rest wird getosst", 4);
  for (const std::string& path : cuts.failed)
    MessageProc(-1, "Fehler: PKT " + path + " nicht fertig zu kuerzen, bleibt fuer den naechsten Lauf", 2);
  for (const platform::FileInfo& info : platform::ListDirectory(dir + "*.PKT")) {
    if (info.isLink) SetInboundLinkAside(dir + info.name);
    else if (info.isRegular && (cuts.failed.empty() || !platform::CutUnfinished(dir + info.name)))
      list.push_back(dir + info.name);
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


// An untrusted packet may bring this many netmails; the next one stops it.
constexpr int kUntrustedNetmails = 25;
// This many damaged messages in a row, and a packet is no packet.
constexpr size_t kDamagedInARow = 5;

constexpr TMsgAttr kClearedOnToss =
    MsgAttr::Local | MsgAttr::InTransit | MsgAttr::Read | MsgAttr::Sent | MsgAttr::KillSent |
    MsgAttr::Hold | MsgAttr::Crash | MsgAttr::Immediate | MsgAttr::Direct | MsgAttr::TruncFile |
    MsgAttr::KillFile | MsgAttr::Orphan;

std::string DamageText(uint16_t status) {
  switch (status) {
    case MsgBaseStatus::ReadError: return "Dos Datei-Lesefehler";
    case MsgBaseStatus::WriteError: return "Dos Datei-Schreibfehler";
    case MsgBaseStatus::CreateFailed: return "Dos Datei-Erstellen-Fehler";
    case MsgBaseStatus::TrailingData: return "Daten nach logischem Ende des Packets";
    case MsgBaseStatus::BadFormat: return "Kein FTS Typ 2 Packet";
    case MsgBaseStatus::DamagedMsg: return "Namensfeld ohne Abschluss";
    case MsgBaseStatus::TextTooLong:
      return "Nachricht laenger als " + std::to_string(TPktBase::MaxText >> 20) + " MB, gekuerzt";
    default: return "";
  }
}

std::string FirstTextLine(TMemMsg& msg, size_t max) {
  msg.GotoBody();
  std::string line;
  msg.ReadBodyLine(line, max);
  return line;
}

}  // namespace
TToss::TToss(const TTossContext& context, TBatchSync::TSyncFn sync)
    : context_(context),
      unitNotices_(*this),
      commit_(context, [this] { buffer_.Flush(); context_.outlet.CloseLinkPackets(); }, std::move(sync)),
      packetChecks_(context, commit_.Progress()),
      lostForwards_(context, commit_),
      groups_(context.groups, context.uplinks, [this] { context_.outlet.ReadGroups(); },
              [this] { context_.outlet.ReadUplinks(); }),
      buffer_(context.settings.WorkPath, context.openFiles,
              [this](int handles) { context_.outlet.MakeRoomForFiles(handles, nullptr); }, unitNotices_),
      dupes_(context.settings.ProcessorFlags, context.settings.AkaList, pending_),
      badAndDupe_(context.areas, context.settings.ProcessorFlags, context.settings.HMBPath, context.settings.EzyMsgBase, context.counters.bad,
                  context.counters.dupes, context.openFiles, pending_, unitNotices_),
      writer_(context.areas, context.settings.ProcessorFlags, context.settings.MaxFilesOpen, context.openFiles, context.settings.HMBPath,
              context.settings.EzyMsgBase, buffer_, groups_, [this](TArea* area) { return context_.outlet.OpenAreaBase(*area); },
              unitNotices_),
      autoCreate_(context.areas, context.links, context.settings.AkaList, context.homeDir, context.netmailFolder, groups_,
                  writer_, context.settings.MsgBufSize, context.msgIdSerials, unitNotices_),
      admission_(context.settings.DupeDays, context.links, autoCreate_, writer_, unitNotices_),
      badRetoss_(context, badAndDupe_, admission_) {}

// The units' notices: what concerns the packet in hand stays with this toss,
// the rest goes to the run.
void TToss::TUnitNotices::UpdateStatus(uint8_t code, const TStatusData& data) {
  toss_.context_.notices.UpdateStatus(code, data);
}
void TToss::TUnitNotices::AddSysopReport(const std::string& text) { toss_.context_.notices.AddSysopReport(text); }
void TToss::TUnitNotices::SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) {
  toss_.context_.notices.SayErr(addr, code, text);
}
void TToss::TUnitNotices::WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) {
  toss_.context_.notices.WriteLog(kind, link, area, text);
}
void TToss::TUnitNotices::NoteWrittenPath(const std::string& path) { toss_.commit_.NoteWrittenPath(path); }
void TToss::TUnitNotices::NoteStoreFailure(const std::string& cause) { toss_.failures_.Note(cause); }

bool TToss::TUnitNotices::FiledBefore(TArea& area, TMemMsg& msg) {
  TRetossStores& stores = toss_.retossStores_;
  TBatchRecord* const record = toss_.commit_.Record();
  if (stores.Holds(area, toss_.Boards(), msg)) {
    stores.Take(area, toss_.Boards(), msg);
    if (record) stores.Settling(area, toss_.Boards(), msg, *record);
    return true;
  }
  if (record) stores.BeforeWrite(area, toss_.Boards(), *record);
  return false;
}

bool TToss::TimeLimitReached() const {
  if (context_.settings.MaxTime == 0) return false;
  return zndate::SECOFDAY() > context_.runStart + static_cast<int32_t>(context_.settings.MaxTime) * 60;
}

bool TToss::DiskSpaceOk(const std::string& dir) const {
  if (dir.empty() || fileutil::EnoughDiskFree(dir, context_.settings.MinDiskSpace)) return true;
  MessageProc(-1, LangText(9) + " " + dir, 255);
  return false;
}

std::unique_ptr<TLink> TToss::MakeLocalSender() const {
  auto local = std::make_unique<TLink>();
  local->Rec.Sysop = "lokaler Absender";
  local->Rec.Address = context_.settings.AkaList.empty() ? NullAddr : context_.settings.AkaList.front();
  local->Rec.LinkFlags = LinkFlag::Active | LinkFlag::AutoCreate;
  local->Rec.Level = 65535;
  local->Rec.Group = "*";
  return local;
}

bool TToss::WriteImportLog() const {
  if (context_.settings.ImportLog.empty()) return true;
  MessageProc(0, LangText(302) + " (" + context_.settings.ImportLog + ")", 1);
  std::string text;
  if (context_.areas)
    for (const auto& area : context_.areas->Items)
      if (area->Written) text += area->Rec.Tag + "\n";
  // A bulletin-board program may share the list's folder: a link or file
  // another user put in the list's place is named, not written through.
  if (platform::WriteWholeFileGuarded(context_.settings.ImportLog, text) == 0) return true;
  fileutil::ReportPlantedFile(context_.settings.ImportLog, "geschrieben", true);
  return false;
}

std::unique_ptr<TPktBase> TToss::OpenInboundPacket(const std::string& name) {
  auto pkt = std::make_unique<TPktBase>();
  pkt->SetPath(name);
  const uint16_t opened = pkt->Open();
  if (opened == MsgBaseStatus::Ok && pkt->PacketKind() != PktKind::Unknown) {
    context_.openFiles.Hold(1);
    if (DebugMode) MessageProc(0, "PKT open  " + name, 1);
    return pkt;
  }
  // Too short, unreadable or of another type: set aside once, so that it is
  // not reported again on every run.
  const std::string why =
      opened != MsgBaseStatus::Ok
          ? (opened == MsgBaseStatus::TooShort ? "kuerzer als ein Packet-Header" : "nicht zu oeffnen")
          : "Typ " + std::to_string(pkt->Header().PktType) + ", kein Typ-2-Packet";
  pkt->RenameExt("BAD");
  // A packet this user may not read waits for the sysop's rights; a short
  // or foreign one is damaged data from outside.
  if (opened != MsgBaseStatus::Ok && opened != MsgBaseStatus::TooShort) MarkMailLeftWaiting();
  MessageProc(-1, "Fehler: PKT " + name + " " + why + ", als .BAD beiseitegelegt", 4);
  context_.notices.AddSysopReport("PKT " + name + " " + why + ", beiseitegelegt");
  return nullptr;
}

void TToss::TossOpenedPacket(std::unique_ptr<TPktBase>& pkt, const std::string& name, PktClass pktClass,
                             TLink* localSender) {
  TNodeAddr orig{}, dest{};
  pkt->GetOrig(orig);
  pkt->GetDest(dest);
  if (localSender) localSender->Rec.Address = orig;
  context_.notices.UpdateStatus(StatusRow::PacketFrom, orig);
  context_.notices.UpdateStatus(StatusRow::PacketTo, dest);
  context_.notices.UpdateStatus(StatusRow::PacketName, name);
  TLink* link = nullptr;
  PktClass cls = pktClass;
  PktCheck status = PktCheck::Accepted;
  if (pktClass >= PktClass::Local) {
    link = localSender;
    cls = PktClass::Local;
  } else if (pktClass == PktClass::Secure) {
    link = FindLink(orig);
    if (link || context_.settings.TestFlag(ProcessorFlag::StrictAkaCheck)) status = packetChecks_.CheckHeader(*pkt, link);
    if (!link) {
      cls = PktClass::Insecure;
      status = PktCheck::Accepted;
    }
  } else {
    cls = PktClass::Insecure;
  }
  switch (status) {
    case PktCheck::Accepted:
      if (DebugMode)
        MessageProc(0, link ? "toss PKT from " + AddrText(link->Rec.Address) : std::string("toss PKT from ? unknown ?"),
                    2);
      TossPacket(pkt, link, cls);
      break;
    case PktCheck::NotForUs:
      pkt->RenameExt("DST");
      MarkMailLeftWaiting();
      context_.openFiles.Release(1);
      MessageProc(-1, LangText(104), 4);
      context_.notices.AddSysopReport(LangText(104));
      break;
    default:
      pkt->RenameExt("PWD");
      MarkMailLeftWaiting();
      context_.openFiles.Release(1);
      MessageProc(-1, LangText(105), 4);
      context_.notices.AddSysopReport(LangText(105));
      break;
  }
}

void TToss::TossPacketList(std::vector<std::string>& list, PktClass pktClass) {
  if (list.empty()) return;
  std::unique_ptr<TLink> localSender;
  if (pktClass >= PktClass::Local) localSender = MakeLocalSender();
  commit_.StartCounting();
  context_.notices.UpdateStatus(StatusRow::PacketTotal, static_cast<int32_t>(list.size()));
  for (size_t index = 0; index < list.size(); ++index) {
    const std::string name = list[index];
    context_.notices.UpdateStatus(StatusRow::PacketIndex, static_cast<int32_t>(index));
    std::unique_ptr<TPktBase> pkt = OpenInboundPacket(name);
    if (pkt) TossOpenedPacket(pkt, name, pktClass, localSender.get());
    if ((commit_.HasTossedPackets() || pending_.WaitingPackets() > 0) && BatchFull(TBatchCommit::TAt::PacketEnd))
      CommitTossedPackets();
    if (TimeLimitReached()) {
      context_.aborted = true;
      MessageProc(0, LangText(34), 1);
    }
    if (platform::AbortRequested()) context_.aborted = true;
    if (context_.aborted) {
      MessageProc(1, "Abbruchbedingung erfuellt", 1);
      list.clear();
      break;
    }
  }
  // The areas were kept open from packet to packet; what the last packets
  // gave them is written first.
  SettleTosses();
  lostForwards_.ReleaseRoom();
  writer_.CloseAll();
  buffer_.Close();
  // The last batch is waited for, so no packet of the list waits for a sync
  // when it returns; forced, since packets set aside may have given some.
  CommitTossedPackets(true);
  // An area created for a local packet took the local sender as its link;
  // it goes with the list, so no area may keep it.
  if (localSender && context_.areas)
    for (const auto& area : context_.areas->Items) std::erase(area->Links, localSender.get());
}


void TToss::TossPacket(std::unique_ptr<TPktBase>& pkt, TLink* link, PktClass pktClass) {
  TStoreFailures& failures = failures_;
  if (!pkt) return;
  if (!DiskSpaceOk(context_.settings.OutBound) || !DiskSpaceOk(context_.settings.TmpOutBound)) {
    pkt->Close();
    context_.openFiles.Release(1);
    pkt.reset();
    return;
  }
  if (!packetChecks_.SkipDonePart(pkt)) return;
  if (link && context_.links) {
    TNodeAddr orig{};
    pkt->GetOrig(orig);
    context_.links->UpdateCapability(pkt->PacketKind(), link->Rec.Address);
    context_.links->UpdateLastIn(zndate::TODAY(), link->Rec.Address);
  }
  failures.StartPacket();
  TPacketEnd end;
  TossMessagesOf(*pkt, link, pktClass, end);
  NoteAreaCloseFailures();
  const bool unreadable = pkt->IsCutShort() || pkt->Status == MsgBaseStatus::ReadError;
  // A packet read whole leaves its messages waiting with the batch: the
  // bases write what they gathered for the whole batch at once, before its
  // commit. Any other end is decided now, on what was stored. A local
  // sender takes each packet's address, so its packets settle one by one.
  const bool waits =
      end.kind == TPacketEnd::Kind::Read && !failures.PacketFailed() && !unreadable && pktClass < PktClass::Local;
  if (!waits) {
    SettleTosses();
    NoteAreaCloseFailures();
  }
  // The bases and link packets stay open for the next packet, which spares
  // reading a base's header and free chain, or a packet's header, again per
  // packet. The commit closes the link packets.
  // A message a batch could not store, and all behind it, stay.
  if (const int64_t unstoredAt = failures.UnstoredAt();
      unstoredAt >= 0 && (end.restAt == 0 || unstoredAt < end.restAt))
    end.restAt = unstoredAt;

  context_.openFiles.Release(1);
  const std::string path = pkt->Path;
  if (end.kind == TPacketEnd::Kind::Untrusted) {
    pkt->RenameExt("XXX");
    MarkMailLeftWaiting();
    MessageProc(-1, LangText(108) + " " + LangText(109), 2);
    MessageProc(1, LangText(111), 2);
  } else if (end.kind == TPacketEnd::Kind::Damaged) {
    // No packet of this kind: what it holds stays with it, reported once.
    const std::string text = "PKT " + path + ": " + std::to_string(kDamagedInARow) +
                             " beschaedigte Nachrichten in Folge, Rest nicht gelesen, als .BAD beiseitegelegt";
    pkt->RenameExt("BAD");
    MessageProc(-1, "Fehler: " + text, 2);
    context_.notices.AddSysopReport(text);
  } else if (failures.PacketFailed() || unreadable) {
    // Something of it is not stored anywhere: keep the packet. Once what it
    // gave is on the disk, it keeps only the messages not done, so putting
    // it back later gives none of them twice.
    bool cut = false;
    if (!unreadable && end.restAt > 0) {
      buffer_.Flush();
      pkt->Close();
      cut = CommitTossedPackets(true) && pkt->KeepFrom(end.restAt);
    }
    // Messages no base took wait for the sysop (no bad area, a base that
    // cannot be written); a packet cut short is damaged data from outside.
    if (failures.PacketFailed()) MarkMailLeftWaiting();
    SetUnstoredPacketAside(*pkt, cut, failures.Cause());
  } else if (end.kind == TPacketEnd::Kind::Interrupted) {
    // What it gave goes to the disk first; then the packet keeps only the
    // messages not read yet, which the next run tosses. Should that fail,
    // it stays whole and the next run finds the done ones as duplicates.
    buffer_.Flush();
    pkt->Close();
    if (CommitTossedPackets(true) && pkt->KeepFrom(end.restAt))
      MessageProc(0, "PKT " + path + " unterbrochen, der Rest bleibt fuer den naechsten Lauf", 4);
    else
      MessageProc(-1, "PKT " + path + " unterbrochen und ganz behalten", 2);
  } else {
    // The toss buffer is flushed with every packet; the packet itself goes
    // with the next commit, once everything it gave is on the disk, or
    // waits for its messages' store first.
    buffer_.Flush();
    pkt->Close();
    if (commit_.TakeSyncFailedInHand(path)) {
      SettleTosses();
      commit_.KeepUnsyncedPacket(path);
    } else if (pending_.HasEntriesInHand()) {
      pending_.AddPacket(path);
    } else {
      commit_.AddTossedPacket(path);
    }
  }
  pkt.reset();
}

// Damaged messages of a packet wait until a sound one follows, so that a
// packet of garbage sets itself aside whole instead of filling the bad area.
void TToss::FileDamaged(std::vector<TDamagedMsg>& damaged, TPktBase& pkt, TLink* link, int64_t packetAt) {
  for (TDamagedMsg& d : damaged) {
    const std::string text = DamageText(d.status);
    if (!text.empty()) {
      context_.notices.AddSysopReport(text + " in PKT " + pkt.Path);
      // A message too long to read whole is no garbage: the sysop learns
      // where it went.
      if (d.status == MsgBaseStatus::TextTooLong)
        MessageProc(-1, "Fehler: " + text + " in PKT " + pkt.Path + ", in die Bad-Area", 2);
      else if (DebugMode)
        MessageProc(-1, text + " in PKT " + pkt.Path, 1);
    }
    if (d.status == MsgBaseStatus::TrailingData) {
      TNodeAddr from{};
      if (link) from = link->Rec.Address; else pkt.GetOrig(from);
      context_.notices.SayErr(from, SayErrCode::TxtNachEom, FirstTextLine(*d.msg, 40));
    }
    MoveToBad(*d.msg, packetAt);
  }
  damaged.clear();
}

void TToss::TossMessagesOf(TPktBase& pkt, TLink* link, PktClass pktClass, TPacketEnd& end) {
  TStoreFailures& failures = failures_;
  end = TPacketEnd{};
  TMemMsg msg(context_.settings.MsgBufSize);
  // The area's copy of a forwarded echomail (storing cuts lines the links need).
  TMemMsg stored(context_.settings.MsgBufSize);
  if (!msg.HasBuffer() || !stored.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    failures.Note();
    return;
  }
  int netmailsOfPacket = 0;
  TNodeAddr sender{};
  if (link) sender = link->Rec.Address; else pkt.GetOrig(sender);
  badAndDupe_.StartPacket(znstring::ADDRTOADDRSTR(sender));
  const bool untrusted = !link && pktClass == PktClass::Insecure;
  std::vector<TDamagedMsg> damaged;
  // Where the messages not done yet start; 0 while none is done.
  int64_t doneUpTo = 0;
  // A failure to store stops the packet: the rest waits with it.
  for (bool first = true; end.kind == TPacketEnd::Kind::Read && !failures.PacketFailed(); first = false) {
    // ESC, SIGTERM and the time limit end the packet after a message.
    if (!first && (platform::AbortRequested() || TimeLimitReached())) {
      if (pkt.Found()) {
        end.kind = TPacketEnd::Kind::Interrupted;
        end.restAt = pkt.StreamPos();
      }
      break;
    }
    if (pkt.ReadMsgInto(msg) != 0) break;
    msg.SetAttr(kClearedOnToss, false);
    ++context_.counters.imported;

    if (pkt.Status != MsgBaseStatus::Ok) {
      damaged.push_back({std::make_unique<TMemMsg>(msg), pkt.Status});
      if (pkt.Status == MsgBaseStatus::TrailingData || pkt.Status == MsgBaseStatus::TextTooLong)
        pkt.ClearStatus();
      if (damaged.size() >= kDamagedInARow) end.kind = TPacketEnd::Kind::Damaged;
      continue;
    }
    FileDamaged(damaged, pkt, link, doneUpTo);
    if (failures.PacketFailed()) {
      end.restAt = doneUpTo;
      break;
    }

    TossResult code = TossResult::Accepted;
    if (msg.Header.MsgType == MsgType::Netmail) {
      std::optional<TossResult> done = TossNetmail(msg, pkt.Path, link, pktClass, doneUpTo);
      if (!done) {
        end.restAt = doneUpTo;
        break;
      }
      code = *done;
      if (untrusted && ++netmailsOfPacket > kUntrustedNetmails) {
        context_.notices.AddSysopReport(LangText(107) + " " + pkt.Path + " " + LangText(109));
        end.kind = TPacketEnd::Kind::Untrusted;
      }
    } else if (untrusted) {
      context_.notices.AddSysopReport(LangText(108) + " " + pkt.Path + " " + LangText(109));
      end.kind = TPacketEnd::Kind::Untrusted;
    } else {
      code = TossEchomail(msg, stored, link, pktClass, doneUpTo);
    }

    if (code == TossResult::IsBad) MoveToBad(msg, doneUpTo);
    if (context_.openFiles.Held() >= context_.settings.MaxFilesOpen) context_.outlet.CloseLinkPackets();
    if (failures.PacketFailed()) end.restAt = doneUpTo;
    else doneUpTo = pkt.StreamPos();
    // A big packet is committed in the middle as well, so a kill costs no
    // more of it than of small ones.
    if (!failures.PacketFailed() && end.kind == TPacketEnd::Kind::Read && BatchFull(TBatchCommit::TAt::MidPacket) &&
        pkt.Found()) {
      SettleTosses();
      NoteAreaCloseFailures();
      if (!failures.PacketFailed()) CommitTossedPackets(false, TTossProgress::MarkOf(pkt.Path, doneUpTo));
    }
  }
  if (end.kind != TPacketEnd::Kind::Damaged) FileDamaged(damaged, pkt, link, doneUpTo);
  if (badAndDupe_.TakeBoundPassed())
    MessageProc(-1, "PKT " + pkt.Path + ": mehr als " + std::to_string(TBadAndDupeAreas::DupesKeptPerSender) +
                        " Dupes von " + znstring::ADDRTOADDRSTR(sender) +
                        " in diesem Lauf, die weiteren nicht in der Dupes-Area gespeichert",
                2);
}

// One netmail: recognised when a run before stored it from this packet,
// otherwise checked for a duplicate and stored. Nothing when the batch
// before it could not be written: the packet stops there.
std::optional<TossResult> TToss::TossNetmail(TMemMsg& msg, const std::string& packet, TLink* link,
                                             PktClass pktClass, int64_t packetAt) {
  if (netmailLedger_.StoredBefore(packet, msg, context_.netmailFolder.get())) {
    // Stored by a run killed before it erased the packet: not a duplicate
    // the sender sent, only this packet tossed again.
    if (DebugMode) MessageProc(0, "Netmail schon im Netmail-Ordner: " + msg.GetSubject(), 1);
    dupes_.NetmailDupe(msg, true);
    return TossResult::Netmail;
  }
  if (const DupeKeySeen seen = dupes_.NetmailDupe(msg, false); seen != DupeKeySeen::No) {
    MoveToDupe(msg, packetAt, seen == DupeKeySeen::Confirmed);
    return TossResult::Dupe;
  }
  // Netmail is stored at once, the packet's messages before it only with
  // their batch: that batch is written first, so a packet kept from a
  // message the batch lost holds no netmail stored already.
  if (pending_.HasEntriesInHand()) {
    SettleTosses();
    if (failures_.PacketFailed()) return std::nullopt;
  }
  const uint32_t failuresBefore = failures_.Count();
  // Recorded first: a kill after the store leaves it to be recognised.
  netmailLedger_.NoteStoring(packet, msg);
  context_.outlet.ProcessNetmail(msg, link, pktClass);
  // Only a netmail that was saved counts; one that failed stays with its
  // packet and is counted when a later run saves it.
  if (failures_.Count() == failuresBefore) {
    dupes_.NetmailDupe(msg, true);
    ++context_.counters.netmails;
    context_.notices.UpdateStatus(StatusRow::Netmails, static_cast<int32_t>(context_.counters.netmails));
  }
  return TossResult::Netmail;
}

// One echomail: area, admission, duplicates, storing, forwarding. It counts
// as seen only when it is stored and forwarded, in that order: a message
// that fails stays with its packet and is forwarded by the toss that stores
// it. A message its base gathers waits for its batch (SettleTosses).
TossResult TToss::TossEchomail(TMemMsg& msg, TMemMsg& stored, TLink* link, PktClass pktClass,
                                     int64_t packetAt) {
  std::string tag;
  msg.GetAreaTag(tag);
  TArea* area = context_.areas ? context_.areas->Find(tag) : nullptr;
  if (pktClass <= PktClass::Secure) {
    if (admission_.BadMsgCheck(msg, area, link)) return TossResult::IsBad;
  } else if (!area) {
    area = IsAcceptableAreaTag(tag) ? autoCreate_.AutoCreateArea(tag, link) : nullptr;
  }
  if (!area) {
    context_.notices.AddSysopReport(LangText(110) + " (" + tag + ")");
    return TossResult::IsBad;
  }
  const int64_t baseHolds = MaxTextLengthOf(area->Rec.BaseTyp.Type());
  if (static_cast<int64_t>(msg.TextEnd()) > baseHolds) {
    // The base cannot hold it whole; the bad area may.
    const std::string text = "Nachricht von " + std::to_string(msg.TextEnd()) + " Bytes zu gross fuer " +
                             area->Rec.Tag + " (Basetyp " + std::string(1, area->Rec.BaseTyp.Letter()) +
                             ", hoechstens " + std::to_string(baseHolds) + " Bytes), in die Bad-Area";
    MessageProc(-1, "Fehler: " + text, 2);
    context_.notices.AddSysopReport(text);
    return TossResult::IsBad;
  }
  // Stored by a toss killed before its batch was on the disk: forwarded
  // again only, its forwards were cut back.
  const bool storedBefore = retossStores_.Holds(*area, Boards(), msg);
  TDupeCheck::TResult dupe;
  if (storedBefore) {
    dupe.key = dupes_.KeyOf(area, msg);
  } else if (pktClass <= PktClass::Secure) {
    dupe = dupes_.Check(area, msg, link);
    if (dupe.kind != DupeKind::New) {
      MoveToDupe(msg, packetAt, dupe.confirmed);
      return TossResult::Dupe;
    }
    TNodeAddr orig{};
    msg.GetOrig(orig);
    if (area->TestFlag(AreaFlag::CheckAka) && link && link->TestFlag(LinkFlag::SendErrMsg) &&
        orig.Zone != 0 && area->Rec.MainAka.Zone != 0 && orig.Zone != area->Rec.MainAka.Zone &&
        FindLink(orig))
      context_.notices.SayErr(orig, SayErrCode::EchoAkaErr, area->Rec.Tag + " benutze Aka " + znstring::ADDRTOADDRSTR(orig));
  }
  // Forward when anyone besides the sender is connected; an uplink may write
  // without being connected, so one connected link can be a receiver.
  bool otherReceiver = pktClass >= PktClass::Local;
  size_t receivers = 0;
  for (const TLink* connected : area->Links)
    if (connected != link) ++receivers;
  otherReceiver = otherReceiver || receivers > 0;
  // Stored, it must be forwarded too: without room for its forwards it waits
  // with its packet.
  if (otherReceiver && !lostForwards_.KeepRoomFor(receivers, static_cast<int64_t>(msg.TextEnd()))) {
    failures_.Note(lostForwards_.NoRoomText());
    return TossResult::Accepted;
  }
  TMemMsg* toStore = &msg;
  if (otherReceiver) {
    context_.linkExport.Prepare(*area, msg, link);
    stored.CopyFrom(msg);
    toStore = &stored;
  }
  ++area->Rec.Flow;
  ++area->Rec.TodayFlow;
  TAreaWriter::TResult written;
  if (storedBefore) {
    retossStores_.Take(*area, Boards(), msg);
    // The killed run wrote no import list: this one names the area.
    area->Written = true;
  } else {
    if (TBatchRecord* record = commit_.Record()) retossStores_.BeforeWrite(*area, Boards(), *record);
    written = writer_.Write(*area, *toStore, true);
  }
  if (written.kind != TAreaWriter::TResult::Kind::Failed) {
    TPendingTosses::Entry waiting;
    waiting.ticket = written.ticket;
    waiting.area = area;
    waiting.from = link;
    waiting.packetAt = packetAt;
    waiting.tag = std::move(dupe.key.tag);
    waiting.part1 = std::move(dupe.key.part1);
    waiting.part2 = std::move(dupe.key.part2);
    waiting.forward = otherReceiver;
    if (otherReceiver) {
      waiting.forwarded.From(msg);
      for (const TLink* connected : area->Links) waiting.seenByMarks.push_back(connected->SeenByMark);
    }
    // A forwarded message's copy for the links serves the toss buffer too.
    if (waiting.ticket >= 0 && !otherReceiver) waiting.stored.From(*toStore);
    pending_.Add(std::move(waiting));
  }
  if (!storedBefore && (context_.settings.ProcessorFlags & ProcessorFlag::PickAliasMsg) != 0 &&
      context_.outlet.IsAlias(toStore->GetTo())) {
    context_.outlet.CloseLinkPackets();
    context_.outlet.AliasCopy(*toStore, *area);
  }
  if (pending_.Full()) SettleTosses();
  return TossResult::Accepted;
}

void TToss::SetUnstoredPacketAside(TPktBase& pkt, bool cut, const std::string& cause) {
  // A known cause is logged when the packet is set aside.
  if (cause.empty())
    MessageProc(-1, "Fehler: PKT " + pkt.Path + " nicht vollstaendig verarbeitet, " + (cut ? "der Rest " : "") +
                        "als .BAD beiseitegelegt",
                2);
  context_.notices.AddSysopReport("PKT " + pkt.Path + " nicht vollstaendig verarbeitet, beiseitegelegt");
  SetPacketAside(pkt, cause);
}

void TToss::SettleTosses() {
  TStoreFailures& failures = failures_;
  if (pending_.Empty()) {
    lostForwards_.PassRoomOn();
    return;
  }
  const size_t inHandFrom = pending_.InHandFrom();
  const std::vector<TPendingTosses::TWaitingPacket> packets = pending_.TakePackets();
  const std::vector<TPendingTosses::Entry> entries = pending_.Take();
  // The entries of each packet: the waiting ones, then the packet in hand.
  std::vector<size_t> starts;
  for (const TPendingTosses::TWaitingPacket& p : packets) starts.push_back(p.firstEntry);
  starts.push_back(inHandFrom);
  auto endOf = [&](size_t p) { return p + 1 < starts.size() ? starts[p + 1] : entries.size(); };
  // Per packet, where its messages not done start: a message that fails
  // stops its own packet, the packets behind it go on.
  std::vector<size_t> stops;
  for (size_t p = 0; p < starts.size(); ++p) stops.push_back(endOf(p));
  // A failure noted on the way is the packet's whose message it was.
  const TStoreFailures::TPacketState inHandState = failures.PacketState();
  failures.RestorePacketState({});
  // Every batch is written before anything of it goes on to the links.
  for (const TPendingTosses::Entry& e : entries)
    if (e.ticket >= 0) e.area->FlushGathered();
  TMemMsg msg(context_.settings.MsgBufSize);
  // Per link, the entries whose forward its packet did not take.
  std::map<TLink*, std::vector<size_t>> lost;
  for (size_t n = 0, p = 0; n < entries.size(); ++n) {
    while (n >= endOf(p)) ++p;
    const TPendingTosses::Entry& e = entries[n];
    const uint32_t failuresBefore = failures.Count();
    if (!msg.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
      failures_.Note("");
    } else if (e.ticket >= 0 && !e.area->GatheredStored(e.ticket)) {
      e.Stored().Into(msg);
      writer_.KeepInTossBuffer(*e.area, msg);
    }
    if (failures.Count() != failuresBefore) {
      stops[p] = n;
      n = endOf(p) - 1;
      continue;
    }
    if (e.forward) {
      e.forwarded.Into(msg);
      for (size_t i = 0; i < e.area->Links.size() && i < e.seenByMarks.size(); ++i)
        e.area->Links[i]->SeenByMark = e.seenByMarks[i];
      context_.forwardMark = static_cast<int64_t>(n);
      std::vector<TLink*> failed;
      context_.linkExport.Write(*e.area, msg, e.from, &failed);
      for (TLink* link : failed) lost[link].push_back(n);
    }
  }
  context_.forwardMark = -1;
  // The forwards waited in the links' buffers: a message is forwarded once
  // they are in the packet files.
  if (context_.links)
    for (const auto& link : context_.links->Items) {
      const TLink::Loss loss = link->FlushPacket();
      context_.counters.exported -= loss.msgs;
      for (const int64_t mark : loss.marks)
        if (mark >= 0) lost[link.get()].push_back(static_cast<size_t>(mark));
    }
  // A forward that cannot be held stops every packet from there.
  if (const size_t held = lost.empty() ? entries.size() : lostForwards_.HoldLostForwards(entries, lost); held < entries.size())
    for (size_t p = 0; p < starts.size(); ++p)
      if (held < endOf(p)) stops[p] = std::min(stops[p], std::max(held, starts[p]));
  lostForwards_.PassRoomOn();
  const std::string cause = failures.Cause();
  failures.RestorePacketState(inHandState);
  TBatchRecord* const record = commit_.Record();
  for (size_t p = 0; p < starts.size(); ++p)
    for (size_t n = starts[p]; n < stops[p]; ++n) {
      const TPendingTosses::Entry& e = entries[n];
      if (!e.tag.empty()) IsDupeKey(e.tag, e.part1, e.part2, true);
      if (record && retossStores_.Retossing()) {
        e.Stored().Into(msg);
        retossStores_.Settling(*e.area, Boards(), msg, *record);
      }
    }
  for (const TPendingTosses::Entry& e : entries) e.area->ForgetLostBatches();
  if (const size_t inHand = packets.size(); stops[inHand] < entries.size()) {
    failures.SetUnstoredAt(entries[stops[inHand]].packetAt);
    failures_.Note(cause);
  }
  // The packets read whole go with the next commit; one with a message not
  // stored keeps that message and all behind it, as the packet in hand does.
  std::vector<std::pair<std::string, int64_t>> unstored;
  for (size_t p = 0; p < packets.size(); ++p) {
    if (stops[p] == endOf(p))
      commit_.AddTossedPacket(packets[p].path);
    else
      unstored.emplace_back(packets[p].path, entries[stops[p]].packetAt);
  }
  if (unstored.empty()) return;
  // What they gave goes to the disk before they lose their done messages.
  buffer_.Flush();
  const bool onDisk = CommitTossedPackets(true);
  for (const auto& [path, restAt] : unstored) {
    TPktBase pkt;
    pkt.SetPath(path);
    SetUnstoredPacketAside(pkt, onDisk && pkt.KeepFrom(restAt), cause);
  }
}

// A gathered bad message or duplicate waits with the tossed echomail; a full
// batch of them is settled at once.
void TToss::MoveToBad(TMemMsg& msg, int64_t packetAt) {
  if (badAndDupe_.MoveToBad(msg, packetAt) == TBadAndDupeAreas::TFiling::Filed && pending_.Full()) SettleTosses();
}

void TToss::MoveToDupe(TMemMsg& msg, int64_t packetAt, bool confirmed) {
  if (badAndDupe_.MoveToDupe(msg, packetAt, confirmed) == TBadAndDupeAreas::TFiling::Filed && pending_.Full()) SettleTosses();
}

TAreaWriter::TResult TToss::WriteToArea(TArea* area, TMemMsg* msg) {
  if (area && msg) return writer_.Write(*area, *msg, false);
  return {writer_.CloseAll() ? TAreaWriter::TResult::Kind::Stored : TAreaWriter::TResult::Kind::Failed};
}

bool TToss::CommitTossedPackets(bool force, const std::optional<TTossProgress::TMark>& inHand) {
  // Everything the batch gathered is written before its sync.
  SettleTosses();
  return commit_.Commit(force, inHand);
}

bool TToss::SettleCommittedBatch() { return commit_.Settle().onDisk; }

void TToss::SetPacketAside(TPktBase& pkt, const std::string& cause) {
  if (!cause.empty()) MessageProc(-1, cause + ": Packet " + pkt.Path + " beiseitegelegt (.BAD)", 4);
  pkt.RenameExt("BAD");
}

void TToss::NoteAreaCloseFailures() { writer_.NoteCloseFailures(); }

bool TToss::BatchFull(TBatchCommit::TAt at) const { return commit_.BatchFull(at, pending_.WaitingPackets()); }

TLink* TToss::FindLink(const TNodeAddr& addr) const {
  return context_.links ? context_.links->FindLink(addr) : nullptr;
}

bool TToss::Flag(uint32_t bit) const { return (context_.settings.ProcessorFlags & bit) != 0; }

BoardDirs TToss::Boards() const { return {context_.settings.HMBPath, context_.settings.EzyMsgBase}; }

void TToss::StartRecord() {
  const std::string stem = context_.homeDir + TBatchRecord::kTossStem;
  retossStores_.Load(TBatchRecord::NotedFile(stem));
  commit_.StartRecord(stem);
}

void TToss::EndRecord() {
  commit_.EndRecord();
  if (!context_.aborted && !platform::AbortRequested())
    retossStores_.Finish(TBatchRecord::NotedFile(context_.homeDir + TBatchRecord::kTossStem));
}

bool TToss::TossInbound() {
  context_.notices.WriteLog(LogKind::Befehl, nullptr, nullptr, "TOSS");
  // Without an own address no packet can be told to be ours: all wait.
  if (context_.settings.AkaList.empty()) {
    MessageProc(-1,
                "keine eigene Adresse (MainAka in " + context_.homeDir +
                    "tavrix.ini [TXRAKA]): Pakete werden nicht getosst",
                4);
    MarkMailLeftWaiting();
    return false;
  }
  context_.counters.exported = context_.counters.imported = context_.counters.netmails = 0;
  context_.counters.dupes = context_.counters.bad = 0;
  context_.tossStart = zndate::SECOFDAY();
  // The toss syncs the outbound with each batch before erasing its packets;
  // the link packets it closes on the way need no fsync each.
  context_.batchedLinkPackets = true;
  const bool crcCheck = Flag(ProcessorFlag::CRCDupeCheck);
  commit_.Progress().Load(context_.homeDir + "txrtoss.pos");
  netmailLedger_.Load(context_.homeDir + "txrtoss.nml");
  StartRecord();
  // Forwards a full outbound could not take go out first, where there is room now.
  lostForwards_.HeldForwards().SendOut(context_.settings.TmpOutBound.empty() ? context_.settings.OutBound : context_.settings.TmpOutBound);
  commit_.ForgetSyncFailure();
  if (crcCheck) {
    if (DebugMode) MessageProc(0, "Load Dupecheck-CRC data", 4);
    // The library keeps its limits per process: hand ours over first.
    txrcrc::SETCRCAGELIMIT(context_.settings.DupeMaxSaveDays);
    txrcrc::SETCRCMAXAREAMSGS(context_.settings.DupeMaxSaveMsgs);
    txrcrc::CRCINIT(context_.homeDir + "txrdupe.txr");
    if (txrcrc::GETCRCSTATUS() != 0) {
      MessageProc(-1, txrcrc::GETCRCSTATUSTEXT(), 1);
      MessageProc(-1, DamagedDupeStoreConsequence(txrcrc::GETCRCSTATUS()), 1);
    }
  }

  // Without an inbound no packet of the links is ever tossed: a misspelt
  // key or section must not pass for a run that found no mail.
  context_.writableDirs.Set("InBound", context_.settings.InBound, context_.homeDir + "tavrix.ini [TXRPATH]", "Pakete der Links werden nicht getosst");
  std::vector<std::string> clashes;
  const std::vector<TInboundPass> passes =
      InboundPasses(context_.settings.LocalInbound, context_.settings.TmpInbound, context_.settings.InBound, context_.settings.UnSecInBound, clashes);
  for (const std::string& other : clashes)
    MessageProc(-1, "LocalInbound ist gleich " + other + ", wird nicht als lokal getosst", 255);
  for (const TInboundPass& pass : passes) {
    std::vector<std::string> list;
    bool configured = false;
    for (const auto& [dir, text, key] : pass.dirs) {
      if (dir.empty()) continue;
      configured = true;
      MessageProc(1, LangText(text), 2);
      if (context_.writableDirs.Present(dir) && context_.writableDirs.Usable(key, dir, kNotTossed))
        AddPackets(dir, list);
    }
    if (!list.empty()) {
      TossPacketList(list, pass.cls);
    } else if (DebugMode) {
      MessageProc(0, configured ? "  No Input Pkt Found" : "  No pkt to toss", 4);
    }
    if (context_.aborted || platform::AbortRequested()) break;
  }
  // A batch's forwards go out after its last area was shown: the screen's
  // counters end where the log's do.
  context_.notices.UpdateStatus(StatusRow::Counters, 0);
  EndRecord();

  if (crcCheck) {
    if (DebugMode) MessageProc(0, "Save Dupecheck-CRC data", 4);
    commit_.CloseDupeStore();
  }
  if (netmailLedger_.Prune() != 0)
    MessageProc(-1, "Fehler: " + context_.homeDir + "txrtoss.nml nicht geschrieben", 2);
  if (context_.counters.dupes > 0)
    context_.notices.AddSysopReport(std::to_string(context_.counters.dupes) + " Dupes aufgetreten");
  int32_t seconds = zndate::SECOFDAY() - context_.tossStart;
  if (seconds < 0) seconds += kSecondsPerDay;  // across midnight
  seconds += 1;
  context_.notices.WriteLog(LogKind::Statistik, nullptr, nullptr,
           "in " + Rate(context_.counters.imported, seconds) + " Msgs/s" + "   out " + Rate(context_.counters.exported, seconds) + " Msgs/s");
  if (!Flag(ProcessorFlag::TwoPassToss)) WriteImportLog();
  if (context_.counters.dupes > 0 && context_.links)
    for (const auto& link : context_.links->Items) {
      if (link->Dupes == 0) continue;
      const std::string addr = znstring::ADDRTOADDRSTR(link->Rec.Address);
      context_.notices.WriteLog(LogKind::Duper, link.get(), nullptr, "");
      context_.notices.AddSysopReport(std::to_string(link->Dupes) + " Dupes von " + addr);
      context_.notices.SayErr(link->Rec.Address, SayErrCode::SendDupes, std::to_string(link->Dupes));
    }
  context_.batchedLinkPackets = false;
  // Echomail a base could not take waits in buffer packets: the TOSSII of
  // this run stores it once the base can be written again, or names what
  // still waits. A two-pass toss leaves its buffer to the TOSSII the sysop
  // runs.
  const bool tossII = !Flag(ProcessorFlag::TwoPassToss) && !ListTossBuffers(context_.settings.WorkPath).empty();
  if (!tossII) writer_.ReportRefusals(context_.settings.WorkPath);
  return tossII;
}

int64_t TToss::StoreBufferMessages(TPktBase& pkt, TMemMsg& msg) {
  failures_.StartPacket();
  for (int64_t at = pkt.StreamPos(); pkt.ReadMsgInto(msg) == 0; at = pkt.StreamPos()) {
    TMsgBase* const netmail = context_.netmailFolder.get();
    std::string tag;
    if (msg.Header.MsgType == MsgType::Netmail && netmail) {
      if (netmail->WriteMsg(&msg) == 0 && netmail->Status == MsgBaseStatus::Ok) {
        commit_.NoteWrittenPath(netmail->Path);
      } else {
        MessageProc(-1, LangText(118), 255);
        failures_.Note("");
      }
    } else if (msg.GetAreaTag(tag); TArea* area = context_.areas ? context_.areas->Find(tag) : nullptr) {
      ++context_.counters.imported;
      writer_.Write(*area, msg, false);
    } else {
      MoveToBad(msg);
    }
    // Those behind it stay too: the packet keeps its rest in order.
    if (failures_.PacketFailed()) return at;
  }
  return -1;
}

void TToss::TossBufferPackets() {
  context_.counters.exported = context_.counters.imported = context_.counters.dupes = context_.counters.bad = 0;
  // What a base refuses now goes to a buffer packet of its own, never into
  // one this task reads and then erases.
  buffer_.Close();
  const std::vector<std::string> list = ListTossBuffers(context_.settings.WorkPath);
  if (list.empty()) {
    writer_.ReportRefusals(context_.settings.WorkPath);
    return;
  }
  context_.notices.WriteLog(LogKind::Befehl, nullptr, nullptr, "TOSSII");
  context_.tossStart = zndate::SECOFDAY();
  writer_.SetStoringTossBuffer(true);
  context_.notices.UpdateStatus(StatusRow::PacketTotal, static_cast<int32_t>(list.size()));
  std::string lastName;
  for (size_t index = 0; index < list.size(); ++index) {
    const std::string& name = list[index];
    context_.notices.UpdateStatus(StatusRow::PacketIndex, static_cast<int32_t>(index));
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
      if (context_.aborted || platform::AbortRequested()) break;
      continue;
    }
    context_.openFiles.Hold(1);
    lastName = name;
    context_.notices.UpdateStatus(StatusRow::PacketName, name);
    TMemMsg msg(context_.settings.MsgBufSize);
    if (!msg.HasBuffer()) {
      pkt->Close();
      MessageProc(-1, LangText(31), 255);
      break;
    }
    const int64_t restAt = StoreBufferMessages(*pkt, msg);
    const uint32_t failuresBefore = failures_.Count();
    writer_.CloseAll();
    context_.openFiles.Release(1);
    // Read to its end or to the message that failed, and its bases closed well.
    const bool whole = !pkt->IsCutShort() && pkt->Status == MsgBaseStatus::Ok && failures_.Count() == failuresBefore;
    bool kept = false;
    if (whole) {
      pkt->Close();
      // What it gave goes to the disk first; then it keeps the messages no
      // base took and stays a buffer packet, which the next TOSSII stores.
      if (restAt < 0) commit_.AddTossedPacket(name);
      else kept = CommitTossedPackets(true) && pkt->KeepFrom(restAt);
    }
    if (!whole || (restAt >= 0 && !kept)) {
      // Damaged, or what it gave is not known: what it holds waits for the
      // sysop.
      MarkMailLeftWaiting();
      SetPacketAside(*pkt, failures_.Cause());
      context_.notices.AddSysopReport("Pufferpaket " + name + " nicht vollstaendig gespeichert, als .BAD beiseitegelegt");
    }
    if (context_.aborted || platform::AbortRequested()) break;
  }
  writer_.SetStoringTossBuffer(false);
  buffer_.Close();
  CommitTossedPackets(true);
  // Mail left in the buffer waits for the sysop to mend what kept it out of
  // its base; each area that refused it says why. An interrupted run leaves
  // the rest to the next one.
  const bool named = writer_.ReportRefusals(context_.settings.WorkPath);
  if (const size_t waiting = ListTossBuffers(context_.settings.WorkPath).size(); waiting > 0) {
    if (!named)
      MessageProc(-1, std::to_string(waiting) + " Pufferpaket(e) in " + context_.settings.WorkPath +
                          " nicht geleert, Echomail wartet auf den naechsten TOSS",
                  2);
    if (!context_.aborted && !platform::AbortRequested()) MarkMailLeftWaiting();
  }
  WriteImportLog();
  context_.notices.UpdateStatus(StatusRow::PacketName, context_.aborted ? std::string() : lastName);
}


bool TToss::RetossBadArea() { return badRetoss_.Run(); }
