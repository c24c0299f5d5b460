// The messages of one open inbound packet: netmail to the netmail folder,
// echomail checked and stored in its area, the refused ones filed as bad or
// duplicate; then the packet is erased, or set aside when anything of it
// could not be read or stored.
#include <algorithm>
#include <map>
#include <utility>

#include "platform/abort_flag.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/engine/toss/dupe_check.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/exit_level.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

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

void TMailEngine::TossPktMessages(std::unique_ptr<TPktBase>& pkt, TLink* link, PktClass pktClass) {
  TStoreFailures& failures = toss_.Failures();
  if (!pkt) return;
  if (!DiskSpaceOk(OutBound) || !DiskSpaceOk(TmpOutBound)) {
    pkt->Close();
    OpenFiles.Release(1);
    pkt.reset();
    return;
  }
  if (!SkipDonePart(pkt)) return;
  if (link && LinkList) {
    TNodeAddr orig{};
    pkt->GetOrig(orig);
    LinkList->UpdateCapability(pkt->PacketKind(), link->Rec.Address);
    LinkList->UpdateLastIn(zndate::TODAY(), link->Rec.Address);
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

  OpenFiles.Release(1);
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
    AddSysopReport(text);
  } else if (failures.PacketFailed() || unreadable) {
    // Something of it is not stored anywhere: keep the packet. Once what it
    // gave is on the disk, it keeps only the messages not done, so putting
    // it back later gives none of them twice.
    bool cut = false;
    if (!unreadable && end.restAt > 0) {
      FlushTossBuffer();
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
    FlushTossBuffer();
    pkt->Close();
    if (CommitTossedPackets(true) && pkt->KeepFrom(end.restAt))
      MessageProc(0, "PKT " + path + " unterbrochen, der Rest bleibt fuer den naechsten Lauf", 4);
    else
      MessageProc(-1, "PKT " + path + " unterbrochen und ganz behalten", 2);
  } else {
    // The toss buffer is flushed with every packet; the packet itself goes
    // with the next commit, once everything it gave is on the disk, or
    // waits for its messages' store first.
    FlushTossBuffer();
    pkt->Close();
    if (toss_.Commit().TakeSyncFailedInHand(path)) {
      SettleTosses();
      KeepUnsyncedPacket(path);
    } else if (toss_.Pending().HasEntriesInHand()) {
      toss_.Pending().AddPacket(path);
    } else {
      toss_.Commit().AddTossedPacket(path);
    }
  }
  pkt.reset();
}

// Damaged messages of a packet wait until a sound one follows, so that a
// packet of garbage sets itself aside whole instead of filling the bad area.
void TMailEngine::FileDamaged(std::vector<TDamagedMsg>& damaged, TPktBase& pkt, TLink* link, int64_t packetAt) {
  for (TDamagedMsg& d : damaged) {
    const std::string text = DamageText(d.status);
    if (!text.empty()) {
      AddSysopReport(text + " in PKT " + pkt.Path);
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
      SayErr(from, SayErrCode::TxtNachEom, FirstTextLine(*d.msg, 40));
    }
    MoveToBad(d.msg.get(), packetAt);
  }
  damaged.clear();
}

void TMailEngine::TossMessagesOf(TPktBase& pkt, TLink* link, PktClass pktClass, TPacketEnd& end) {
  TStoreFailures& failures = toss_.Failures();
  end = TPacketEnd{};
  TMemMsg msg(MsgBufSize);
  // The area's copy of a forwarded echomail (storing cuts lines the links need).
  TMemMsg stored(MsgBufSize);
  if (!msg.HasBuffer() || !stored.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    failures.Note();
    return;
  }
  int netmailsOfPacket = 0;
  TNodeAddr sender{};
  if (link) sender = link->Rec.Address; else pkt.GetOrig(sender);
  BadAndDupeAreas.StartPacket(znstring::ADDRTOADDRSTR(sender));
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
    ++Imported;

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
      if (NetmailDupe(msg, false)) {
        MoveToDupe(&msg, doneUpTo);
        code = TossResult::Dupe;
      } else {
        // Netmail is stored at once, the packet's messages before it only
        // with their batch: that batch is written first, so a packet kept
        // from a message the batch lost holds no netmail stored already.
        if (toss_.Pending().HasEntriesInHand()) {
          SettleTosses();
          if (failures.PacketFailed()) {
            end.restAt = doneUpTo;
            break;
          }
        }
        const uint32_t failuresBefore = failures.Count();
        ProcessNetmail(&msg, link, pktClass);
        // Only a netmail that was saved counts; one that failed stays with
        // its packet and is counted when a later run saves it.
        if (failures.Count() == failuresBefore) {
          NetmailDupe(msg, true);
          ++Netmails;
          UpdateStatus(StatusRow::Netmails, static_cast<int32_t>(Netmails));
        }
        code = TossResult::Netmail;
      }
      if (untrusted && ++netmailsOfPacket > kUntrustedNetmails) {
        AddSysopReport(LangText(107) + " " + pkt.Path + " " + LangText(109));
        end.kind = TPacketEnd::Kind::Untrusted;
      }
    } else if (untrusted) {
      AddSysopReport(LangText(108) + " " + pkt.Path + " " + LangText(109));
      end.kind = TPacketEnd::Kind::Untrusted;
    } else {
      code = TossEchomail(msg, stored, link, pktClass, doneUpTo);
    }

    if (code == TossResult::IsBad) MoveToBad(&msg, doneUpTo);
    if (OpenFiles.Held() >= MaxFilesOpen) CloseLinkPackets(nullptr, 0);
    if (failures.PacketFailed()) end.restAt = doneUpTo;
    else doneUpTo = pkt.StreamPos();
    // A big packet is committed in the middle as well, so a kill costs no
    // more of it than of small ones.
    if (!failures.PacketFailed() && end.kind == TPacketEnd::Kind::Read && BatchFull() && pkt.Found()) {
      SettleTosses();
      NoteAreaCloseFailures();
      if (!failures.PacketFailed()) CommitTossedPackets(false, TTossProgress::MarkOf(pkt.Path, doneUpTo));
    }
  }
  if (end.kind != TPacketEnd::Kind::Damaged) FileDamaged(damaged, pkt, link, doneUpTo);
  if (BadAndDupeAreas.TakeBoundPassed())
    MessageProc(-1, "PKT " + pkt.Path + ": mehr als " + std::to_string(TBadAndDupeAreas::DupesKeptPerSender) +
                        " Dupes von " + znstring::ADDRTOADDRSTR(sender) +
                        " in diesem Lauf, die weiteren nicht in der Dupes-Area gespeichert",
                2);
}

// One echomail: area, admission, duplicates, storing, forwarding. It counts
// as seen only when it is stored and forwarded, in that order: a message
// that fails stays with its packet and is forwarded by the toss that stores
// it. A message its base gathers waits for its batch (SettleTosses).
TossResult TMailEngine::TossEchomail(TMemMsg& msg, TMemMsg& stored, TLink* link, PktClass pktClass,
                                     int64_t packetAt) {
  std::string tag;
  msg.GetAreaTag(tag);
  TArea* area = FindArea(tag);
  if (pktClass <= PktClass::Secure) {
    if (BadMsgCheck(&msg, area, link)) return TossResult::IsBad;
  } else if (!area) {
    area = IsAcceptableAreaTag(tag) ? AutoCreateArea(tag, link) : nullptr;
  }
  if (!area) {
    AddSysopReport(LangText(110) + " (" + tag + ")");
    return TossResult::IsBad;
  }
  const int64_t baseHolds = MaxTextLengthOf(area->Rec.BaseTyp.Type());
  if (static_cast<int64_t>(msg.TextEnd()) > baseHolds) {
    // The base cannot hold it whole; the bad area may.
    const std::string text = "Nachricht von " + std::to_string(msg.TextEnd()) + " Bytes zu gross fuer " +
                             area->Rec.Tag + " (Basetyp " + std::string(1, area->Rec.BaseTyp.Letter()) +
                             ", hoechstens " + std::to_string(baseHolds) + " Bytes), in die Bad-Area";
    MessageProc(-1, "Fehler: " + text, 2);
    AddSysopReport(text);
    return TossResult::IsBad;
  }
  TDupeCheck::TResult dupe;
  if (pktClass <= PktClass::Secure) {
    dupe = DupeCheck(area, &msg, link);
    if (dupe.kind != DupeKind::New) {
      MoveToDupe(&msg, packetAt);
      return TossResult::Dupe;
    }
    TNodeAddr orig{};
    msg.GetOrig(orig);
    if (area->TestFlag(AreaFlag::CheckAka) && link && link->TestFlag(LinkFlag::SendErrMsg) &&
        orig.Zone != 0 && area->Rec.MainAka.Zone != 0 && orig.Zone != area->Rec.MainAka.Zone &&
        FindLink(orig))
      SayErr(orig, SayErrCode::EchoAkaErr, area->Rec.Tag + " benutze Aka " + znstring::ADDRTOADDRSTR(orig));
  }
  // Forward when anyone besides the sender is connected; an uplink may write
  // without being connected, so one connected link can be a receiver.
  bool otherReceiver = pktClass >= PktClass::Local;
  for (const TLink* connected : area->Links)
    if (connected != link) otherReceiver = true;
  TMemMsg* toStore = &msg;
  if (otherReceiver) {
    PrepareForLinks(area, &msg, link);
    stored.CopyFrom(msg);
    toStore = &stored;
  }
  ++area->Rec.Flow;
  ++area->Rec.TodayFlow;
  const TAreaWriter::TResult written = WriteToArea(area, toStore, true);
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
    if (waiting.ticket >= 0) waiting.stored.From(*toStore);
    toss_.Pending().Add(std::move(waiting));
  }
  if (TestFlag(ProcessorFlag::PickAliasMsg) && IsAlias(toStore->GetTo())) {
    CloseLinkPackets(nullptr, 0);
    AliasCopy(toStore, area);
  }
  if (toss_.Pending().Full()) SettleTosses();
  return TossResult::Accepted;
}

void TMailEngine::SetUnstoredPacketAside(TPktBase& pkt, bool cut, const std::string& cause) {
  // A known cause is logged when the packet is set aside.
  if (cause.empty())
    MessageProc(-1, "Fehler: PKT " + pkt.Path + " nicht vollstaendig verarbeitet, " + (cut ? "der Rest " : "") +
                        "als .BAD beiseitegelegt",
                2);
  AddSysopReport("PKT " + pkt.Path + " nicht vollstaendig verarbeitet, beiseitegelegt");
  SetPacketAside(pkt, cause);
}

void TMailEngine::SettleTosses() {
  TStoreFailures& failures = toss_.Failures();
  if (toss_.Pending().Empty()) return;
  const size_t inHandFrom = toss_.Pending().InHandFrom();
  const std::vector<TPendingTosses::TWaitingPacket> packets = toss_.Pending().TakePackets();
  const std::vector<TPendingTosses::Entry> entries = toss_.Pending().Take();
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
  TMemMsg msg(MsgBufSize);
  // Per link, the entries whose forward its packet did not take.
  std::map<TLink*, std::vector<size_t>> lost;
  for (size_t n = 0, p = 0; n < entries.size(); ++n) {
    while (n >= endOf(p)) ++p;
    const TPendingTosses::Entry& e = entries[n];
    const uint32_t failuresBefore = failures.Count();
    if (!msg.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
      NoteStoreFailure();
    } else if (e.ticket >= 0 && !e.area->GatheredStored(e.ticket)) {
      e.stored.Into(msg);
      KeepInTossBuffer(e.area, &msg);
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
      ForwardMark = static_cast<int64_t>(n);
      std::vector<TLink*> failed;
      WriteToLinks(e.area, &msg, e.from, &failed);
      for (TLink* link : failed) lost[link].push_back(n);
    }
  }
  ForwardMark = -1;
  // The forwards waited in the links' buffers: a message is forwarded once
  // they are in the packet files.
  if (LinkList)
    for (const auto& link : LinkList->Items) {
      const TLink::Loss loss = link->FlushPacket();
      Exported -= loss.msgs;
      for (const int64_t mark : loss.marks)
        if (mark >= 0) lost[link.get()].push_back(static_cast<size_t>(mark));
    }
  // A forward that cannot be held stops every packet from there.
  if (const size_t held = lost.empty() ? entries.size() : HoldLostForwards(entries, lost); held < entries.size())
    for (size_t p = 0; p < starts.size(); ++p)
      if (held < endOf(p)) stops[p] = std::min(stops[p], std::max(held, starts[p]));
  const std::string cause = failures.Cause();
  failures.RestorePacketState(inHandState);
  for (size_t p = 0; p < starts.size(); ++p)
    for (size_t n = starts[p]; n < stops[p]; ++n)
      if (!entries[n].tag.empty()) IsDupeKey(entries[n].tag, entries[n].part1, entries[n].part2, true);
  for (const TPendingTosses::Entry& e : entries) e.area->ForgetLostBatches();
  if (const size_t inHand = packets.size(); stops[inHand] < entries.size()) {
    failures.SetUnstoredAt(entries[stops[inHand]].packetAt);
    NoteStoreFailure(cause);
  }
  // The packets read whole go with the next commit; one with a message not
  // stored keeps that message and all behind it, as the packet in hand does.
  std::vector<std::pair<std::string, int64_t>> unstored;
  for (size_t p = 0; p < packets.size(); ++p) {
    if (stops[p] == endOf(p))
      toss_.Commit().AddTossedPacket(packets[p].path);
    else
      unstored.emplace_back(packets[p].path, entries[stops[p]].packetAt);
  }
  if (unstored.empty()) return;
  // What they gave goes to the disk before they lose their done messages.
  FlushTossBuffer();
  const bool onDisk = CommitTossedPackets(true);
  for (const auto& [path, restAt] : unstored) {
    TPktBase pkt;
    pkt.SetPath(path);
    SetUnstoredPacketAside(pkt, onDisk && pkt.KeepFrom(restAt), cause);
  }
}
